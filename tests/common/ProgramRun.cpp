/*
 * Runs an external program to its end with the given environment, input and folder. It returns the
 * exit code and both output streams decoded as UTF-8, and reports a failed start or finish as a
 * non-fatal test failure.
 */
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <QProcess>

RunResult RunProgram(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                     const QByteArray& input, const QString& folder) {
    QProcess p;
    p.setProcessEnvironment(env);
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    p.start(program, args);
    EXPECT_TRUE(p.waitForStarted()) << qPrintable(program);
    p.write(input);
    // Closing standard input lets a program that reads to the end of its input stop waiting.
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(120000)) << qPrintable(program);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}
