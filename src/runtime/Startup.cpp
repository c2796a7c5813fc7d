/*
 * Holds the console's three global records as function-local statics and brings the program up and
 * down. InitializeAtLoad fills the folders, pins the time zone, loads the cipher keys and sets up
 * the connection pool. FinalizeAtExit frees the pool, writes the SQL log and removes this run's
 * temporary folder.
 */
#include "Startup.h"

#include "db/DBConnPoolFunc.h"
#include "support/Cipher.h"
#include "support/DateTimeFunc.h"
#include "support/PathFunc.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

TGeneralVar& GeneralVar() {
    static TGeneralVar v;
    return v;
}

TMyAppDirInfo& AppDirInfo() {
    static TMyAppDirInfo v;
    return v;
}

TUserOptions& UserOptions() {
    static TUserOptions v;
    return v;
}

// Linux-specific: the path is the target of the /proc symbolic link, and is empty where that link
// cannot be read.
QString ExecutablePath() { return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(); }

QString FindDataDir(const QString& appDir) {
    if (QFileInfo(appDir + QStringLiteral("/Language")).isDir())
        return appDir;
    const QString installed = QDir::cleanPath(appDir + QStringLiteral("/" QPW_INSTALLED_DATA_FROM_PROGRAM));
    return QFileInfo(installed).isDir() ? installed : appDir;
}

void InitAppDirInfo(TMyAppDirInfo& info, const QString& executablePath) {
    const QString appDir = ExcludeTrailingSlash(QFileInfo(executablePath).absolutePath());
    info.AppDir = appDir;
    // When the data folder is not appDir, UserSampleDir is set under the writable generic data
    // location; it stays empty otherwise, or when no such location is known.
    info.DataDir = FindDataDir(appDir);
    // Installed sample databases belong to the system, so the user works on copies of them; those beside the program
    // (the build tree, a program folder of the user's own) are the user's already.
    if (info.DataDir != appDir)
        if (const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); !data.isEmpty())
            info.UserSampleDir = data + QStringLiteral("/qir-paperwell-manager");
    info.LanguageDir = info.DataDir + QStringLiteral("/Language");
    info.TempDir = UniqueDirName(QStringLiteral("PW"), GetTempDir());
    ForceDir(info.TempDir);
}

void InitializeAtLoad(const QString& executablePath) {
    InitAppDirInfo(AppDirInfo(), executablePath);
    PinLocalTimeZone();
    LoadCipherKeys();
    InitDBPool();
    UserOptions().DefFont = TFontInfo{};
}

void FinalizeAtExit() {
    FreeDBPool();
    // Without this guard an empty AppDir would write the log as /QirSQLLog.txt at the file
    // system's root.
    if (!AppDirInfo().AppDir.isEmpty())
        SaveSQLLog(AppDirInfo().AppDir + QStringLiteral("/QirSQLLog.txt"));
    if (!AppDirInfo().TempDir.isEmpty())
        DeleteFolderTree(AppDirInfo().TempDir);
}
