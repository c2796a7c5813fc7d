#include "Startup.h"

#include "EditorFunc.h"
#include "db/DBConnPoolFunc.h"
#include "support/Cipher.h"
#include "support/DateTimeFunc.h"
#include "support/PathFunc.h"
#include "support/ProductInfo.h"
#include "support/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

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

Tglobalvar& GlobalVar() {
    static Tglobalvar v;
    return v;
}

TEditorRecordArr& EditorList() {
    static TEditorRecordArr v;
    return v;
}

QString ExecutablePath() { return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(); }

bool IsRemovableDrive(const QString& path) {
    const QStorageInfo storage(path);
    if (!storage.isValid())
        return false;
    // "/dev/sdb1" -> the disk "sdb", whose "removable" flag the kernel keeps.
    QString device = QFileInfo(QString::fromLocal8Bit(storage.device())).fileName();
    for (QString disk = device; !disk.isEmpty(); disk.chop(1)) {
        QFile flag(QStringLiteral("/sys/block/%1/removable").arg(disk));
        if (flag.open(QIODevice::ReadOnly))
            return flag.readAll().trimmed() == "1";
    }
    return false;
}

QString FindDataDir(const QString& appDir) {
    if (QFileInfo(appDir + QStringLiteral("/Language")).isDir())
        return appDir;
    const QString installed = QDir::cleanPath(appDir + QStringLiteral("/" QPW_INSTALLED_DATA_FROM_PROGRAM));
    return QFileInfo(installed).isDir() ? installed : appDir;
}

void InitAppDirInfo(TMyAppDirInfo& info, const QString& executablePath) {
    const QString appDir = ExcludeTrailingSlash(QFileInfo(executablePath).absolutePath());
    auto beside = [&](const char* name) { return appDir + u'/' + QLatin1String(name); };
    info.RemovableDrive = IsRemovableDrive(executablePath);
    info.IconDllFileName = QStringLiteral(":/edition");
    info.AppDir = appDir;
    info.AppIcon = executablePath + QStringLiteral(",101");
    info.DataDir = FindDataDir(appDir);
    // Installed sample databases belong to the system, so the user works on copies of them; those beside the program
    // (the build tree, a program folder of the user's own) are the user's already.
    if (info.DataDir != appDir)
        if (const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); !data.isEmpty())
            info.UserSampleDir = data + QStringLiteral("/qir-paperwell-manager");
    info.ActivexDll = beside("QirIE.dll");
    info.LanguageDir = info.DataDir + QStringLiteral("/Language");
    info.ResDir = beside("Res");
    info.PlugInsDir = beside("PlugIns");
    info.TemplateDir = beside("Templates");
    info.BackImagesDir = beside("qirimages");
    info.SystemDir = GetSystemDir();
    info.TempDir = UniqueDirName(QStringLiteral("PW"), GetTempDir());
    info.DesktopDir = GetDesktopDir();
    ForceDir(info.TempDir);
}

void InitializeAtLoad(const QString& executablePath) {
    InitAppDirInfo(AppDirInfo(), executablePath);
    PinLocalTimeZone();
    LoadCipherKeys();
    InitDBPool();
    UserOptions().DefFont = TFontInfo{};
    EditorList() = LoadEditorList(Registry::CurrentUser, AppRegKey());
}

void FinalizeAtExit() {
    FreeDBPool();
    if (!AppDirInfo().AppDir.isEmpty())
        SaveSQLLog(AppDirInfo().AppDir + QStringLiteral("/QirSQLLog.txt"));
    EditorList().clear();
    if (!AppDirInfo().TempDir.isEmpty())
        DeleteFolderTree(AppDirInfo().TempDir);
}
