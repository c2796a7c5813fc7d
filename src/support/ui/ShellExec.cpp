#include "ShellExec.h"

#include "i18n/LanStr.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace {

bool openWithDesktop(const QUrl& url) { return QDesktopServices::openUrl(url); }

DesktopOpener& opener() {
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

QString ShellErrorText(int errorNumber, const QString& file) {
    QString text;
    switch (errorNumber) {
    case 0:
    case ShellError::OutOfMemory:
        text = LookupLanStr(QStringLiteral("OutOfMemory"), QString(), QStringLiteral("Out of memory."));
        break;
    case ShellError::FileNotFound:
        text = LookupLanStr(QStringLiteral("FileNotFound"), QString(), QStringLiteral("File does not exists"));
        break;
    case ShellError::PathNotFound:
        text = LookupLanStr(QStringLiteral("FolderNotFound"), QString(), QStringLiteral("Folder does not exists"));
        break;
    case ShellError::BadFormat:
        text = LookupLanStr(QStringLiteral("WrongFormatEXE"), QString(), QStringLiteral("Wrong format in EXE"));
        break;
    default:
        return QStringLiteral("ShellExecute Error No: ") + QString::number(errorNumber);
    }
    return text.replace(QLatin1String("%s"), file);
}

TShellExecResult ShellExec(const QString& file, const QString& parameters) {
    TShellExecResult result;
    const int error = open(file, parameters, result.ProcessHandle);
    if (error != 0) {
        result.ProcessHandle = 0;
        result.ErrorText = ShellErrorText(error, file);
    }
    return result;
}

DesktopOpener SetDesktopOpener(DesktopOpener next) {
    DesktopOpener previous = opener();
    opener() = next ? std::move(next) : DesktopOpener(openWithDesktop);
    return previous;
}
