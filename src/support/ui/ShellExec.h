#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Opening a file, a program or a web address the way the desktop does.
//  - A web address (anything with a scheme, "https://...", "mailto:...") and a document go to the desktop's
//    opener; the parameters are not passed on.
//  - An executable file is started in its own folder with the parameters (split as a command line does).

struct TShellExecResult {
    qint64 ProcessHandle = 0; // the started program's process id; 0 when the desktop's opener took the file
    int Error = 0;            // the shell error number (ShellError) when it could not be opened; 0 on success
};

// Shell error numbers; the caller words them (i18n/ui/ErrorTexts.h).
namespace ShellError {
constexpr int OutOfMemory = 8;
constexpr int FileNotFound = 2;
constexpr int PathNotFound = 3;
constexpr int BadFormat = 11;
constexpr int NoAssociation = 31;
} // namespace ShellError

// Errors come back in the result; the caller words and shows them.
TShellExecResult ShellExec(const QString& file, const QString& parameters);

// The desktop's opener; tests install one that records what it is given. An empty one restores the desktop's.
using DesktopOpener = std::function<bool(const QUrl&)>;
DesktopOpener SetDesktopOpener(DesktopOpener opener);
