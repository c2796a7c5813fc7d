/*
 * Opens a web address, a document or a program and reports the outcome as a shell error number
 * plus a process id. Addresses and documents go to a replaceable desktop opener, which by default
 * is QDesktopServices. Executable files are started detached, with the parameters split as a
 * command line and the file's folder as working directory.
 */
#include "ShellExec.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace {

bool openWithDesktop(const QUrl& url) { return QDesktopServices::openUrl(url); }

DesktopOpener& opener() {
    // A function-local static holds the opener that both open and SetDesktopOpener use.
    static DesktopOpener current = openWithDesktop;
    return current;
}

// A scheme of two or more characters before the first ":" ("https:", "mailto:"); a drive letter has one.
bool isWebAddress(const QString& file) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(file).hasMatch();
}

// The shell error number of opening the file, 0 when it was opened.
int open(const QString& file, const QString& parameters, qint64& pid) {
    if (isWebAddress(file))
        return opener()(QUrl(file)) ? 0 : ShellError::NoAssociation;
    const QFileInfo info(file);
    // The folder is checked before the file, so a missing folder reports PathNotFound rather than
    // FileNotFound.
    if (!info.absoluteDir().exists())
        return ShellError::PathNotFound;
    if (!info.exists())
        return ShellError::FileNotFound;
    if (info.isFile() && info.isExecutable()) {
        return QProcess::startDetached(info.absoluteFilePath(), QProcess::splitCommand(parameters), info.absolutePath(),
                                       &pid)
                   ? 0
                   : ShellError::BadFormat;
    }
    return opener()(QUrl::fromLocalFile(info.absoluteFilePath())) ? 0 : ShellError::NoAssociation;
}

} // namespace

TShellExecResult ShellExec(const QString& file, const QString& parameters) {
    TShellExecResult result;
    result.Error = open(file, parameters, result.ProcessHandle);
    // The process id is zeroed on failure, so it is non-zero only for a started program.
    if (result.Error != 0)
        result.ProcessHandle = 0;
    return result;
}

DesktopOpener SetDesktopOpener(DesktopOpener next) {
    DesktopOpener previous = opener();
    // Passing nullptr restores the desktop default. The previous opener is returned so that a
    // caller can put it back.
    opener() = next ? std::move(next) : DesktopOpener(openWithDesktop);
    return previous;
}
