#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// What a run of a program left: its exit code and its two streams.
struct RunResult {
    int code = -1;
    QString out;
    QString err;
};

// Runs the program with the words, in the environment, with what it reads on standard input, in the working folder
// when one is given; a failure of the test when it does not start or does not end within two minutes.
RunResult RunProgram(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                     const QByteArray& input = {}, const QString& folder = QString());
