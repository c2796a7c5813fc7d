/*
 * Reads the user's options, language choice, printer settings and connection history from the
 * program's settings key at start, and writes them back at exit. LoadSettings fills the shared
 * UserOptions and GeneralVar: the theme and the run-version check come first and need no open key,
 * then, only when the key opens, the language files are resolved and loaded before the remaining
 * options are read. SaveSettings writes the language paths relative to the language folder
 * together with the program's folder and name, and writes the other options and the printer
 * settings only when SaveSettingsWhenExit is on.
 */
#include "Settings.h"

#include "PrinterFunc.h"
#include "db/DBConnPoolFunc.h"
#include "i18n/LanStr.h"
#include "i18n/LanguageFiles.h"
#include "main.h"
#include "support/Cipher.h"
#include "support/PathFunc.h"
#include "support/ProductInfo.h"
#include "support/RegValues.h"
#include "support/Theme.h"

#include <QFileInfo>

namespace {

// The login password used whenever the stored DefPwd is missing, empty or deciphers to nothing.
const QString DefaultLoginPassword = QStringLiteral("bluefern");

// ResolveLanguageFiles picks the dialog and forms files from the stored choice, the
// AutoSetLanguage flag and the language folder. Only the dialog file is read here: its Info
// section becomes the current language info and its Language section the message texts. The forms
// file is just recorded.
void loadLanguage(Registry& reg, TUserOptions& o) {
    const TLanguageFiles files = ResolveLanguageFiles(AppLanguageTag, reg, o.AutoSetLanguage, AppDirInfo().LanguageDir);
    o.DlgLanFile = files.DialogFile;
    o.VclLanFile = files.FormsFile;
    CurLanguageInfo() = LoadLanguageInfo(o.DlgLanFile, QStringLiteral("Info"));
    LoadLanguageStrings(o.DlgLanFile, QStringLiteral("Language"));
}

// Each value falls back to the default given here. The two ranged values stay within their bounds:
// MaxDBHistoryList within 1..100 with 12 by default, LoginTimeout within 1..600 seconds with 15 by
// default.
void loadOptions(Registry& reg, TUserOptions& o) {
    o.SaveSettingsWhenExit = ReadBoolDef(reg, QStringLiteral("SaveSettingsWhenExit"), true, true);
    o.ShowLogo = ReadBoolDef(reg, QStringLiteral("ShowLogo"), true, true);
    LoadFontFromReg(reg, QStringLiteral("DefFont"), o.DefFont, QString(), -1, false, false, -1);
    o.CharSet = ReadIntDef(reg, QStringLiteral("CHARSET"), 1, true);
    o.CheckAdo = ReadBoolDef(reg, QStringLiteral("CheckAdo"), false, true);
    // The password is kept enciphered like every stored secret; empty means the default.
    o.DefPwd = StrDecrypt(ReadStrDef(reg, QStringLiteral("DefPwd"), QString(), true));
    // Together with the default below, DefPwd is never empty after loading.
    if (o.DefPwd.isEmpty())
        o.DefPwd = DefaultLoginPassword;
    o.ReadOnly = ReadBoolDef(reg, QStringLiteral("ReadOnly"), false, true);
    o.SavePassword = ReadBoolDef(reg, QStringLiteral("SavePassword"), false, true);
    o.MaxDBHistoryList = ReadIntRange(reg, QStringLiteral("MaxDBHistoryList"), 1, 100, 12, true);
    LoadWindowProperty(reg, o.MainWindowProperty);
    // The timeout is not kept in TUserOptions. It goes straight to the connection layer, and
    // saveOptionsWhenAsked reads it back from there.
    SetLoginTimeoutSeconds(ReadIntRange(reg, QStringLiteral("LoginTimeout"), 1, 600, 15, true));
}

// Writes what loadOptions reads, except SaveSettingsWhenExit, which SaveSettings writes in every
// case. Booleans are stored as integers. A default password that was filled in at load time is
// written back enciphered like a typed one.
void saveOptionsWhenAsked(Registry& reg, const TUserOptions& o) {
    reg.writeInteger(QStringLiteral("ShowLogo"), o.ShowLogo);
    reg.writeInteger(QStringLiteral("CHARSET"), o.CharSet);
    SaveFontToReg(reg, QStringLiteral("DefFont"), o.DefFont);
    reg.writeInteger(QStringLiteral("CheckAdo"), o.CheckAdo);
    reg.writeString(QStringLiteral("DefPwd"), StrEncrypt(o.DefPwd));
    reg.writeInteger(QStringLiteral("ReadOnly"), o.ReadOnly);
    reg.writeInteger(QStringLiteral("SavePassword"), o.SavePassword);
    reg.writeInteger(QStringLiteral("MaxDBHistoryList"), o.MaxDBHistoryList);
    SaveWindowProperty(reg, o.MainWindowProperty);
    reg.writeInteger(QStringLiteral("LoginTimeout"), LoginTimeoutSeconds());
}

} // namespace

// Defaults: maximised, at 25,25, 750 by 550.
void LoadWindowProperty(Registry& reg, TMainWindowProperty& p) {
    p.Maximized = ReadBoolDef(reg, QStringLiteral("WindowProperty.Maximized"), true, true);
    p.Left = ReadIntDef(reg, QStringLiteral("WindowProperty.Left"), 25, true);
    p.Top = ReadIntDef(reg, QStringLiteral("WindowProperty.Top"), 25, true);
    p.Width = ReadIntDef(reg, QStringLiteral("WindowProperty.Width"), 750, true);
    p.Height = ReadIntDef(reg, QStringLiteral("WindowProperty.Height"), 550, true);
}

void SaveWindowProperty(Registry& reg, const TMainWindowProperty& p) {
    reg.writeInteger(QStringLiteral("WindowProperty.Maximized"), p.Maximized);
    reg.writeInteger(QStringLiteral("WindowProperty.Left"), p.Left);
    reg.writeInteger(QStringLiteral("WindowProperty.Top"), p.Top);
    reg.writeInteger(QStringLiteral("WindowProperty.Width"), p.Width);
    reg.writeInteger(QStringLiteral("WindowProperty.Height"), p.Height);
}

QString LanguageFileForStorage(const QString& file, const QString& languageDir) {
    return MakeRelativePath(languageDir, file);
}

// The options are filled in place. When the key cannot be opened they keep whatever values they
// held, and no language or printer settings are loaded. The connection history is still loaded.
void LoadSettings() {
    TUserOptions& o = UserOptions();
    GeneralVar().Caption = GetTitleText();
    LoadTheme(CurTheme(), AppRegKey(), AppDirInfo().AppDir);
    const TVersionCheck version = CheckVersionInRegistry();
    GeneralVar().RunFirstTime = version.RunFirstTime;
    GeneralVar().RunNewVerFirstTime = version.RunNewVerFirstTime;

    Registry reg;
    if (reg.openKey(AppRegKey(), true)) {
        o.AutoSetLanguage = ReadBoolDef(reg, QStringLiteral("AutoSetLanguage"), true, true);
        loadLanguage(reg, o);
        loadOptions(reg, o);
        // The printer settings live in the "\Printer" subkey and are read by path, not through
        // reg.
        LoadPrintSettings(AppRegKey() + QStringLiteral("\\Printer"), PrintSettings(), true);
        reg.closeKey();
    }
    // Fixed on every start. It is neither read from the key nor written to it.
    o.ZipLevel = 6;
    LoadDBPool(AppRegKey(), AppDirInfo().AppDir);
}

void SaveSettings() {
    const TUserOptions& o = UserOptions();
    SaveTheme(CurTheme(), AppRegKey());

    Registry reg;
    // If the key cannot be opened, nothing more is saved, including the connection history. The
    // theme has already been written at this point.
    if (!reg.openKey(AppRegKey(), true))
        return;
    const QString languageDir = AppDirInfo().LanguageDir;
    reg.writeInteger(QStringLiteral("AutoSetLanguage"), o.AutoSetLanguage);
    reg.writeString(QStringLiteral("DlgLanFile"), LanguageFileForStorage(o.DlgLanFile, languageDir));
    reg.writeString(QStringLiteral("VclLanFile"), LanguageFileForStorage(o.VclLanFile, languageDir));
    // Path and Name record where the program ran from. LoadSettings does not read them back.
    reg.writeString(QStringLiteral("Path"), ExcludeTrailingSlash(AppDirInfo().AppDir));
    reg.writeString(QStringLiteral("Name"), QFileInfo(ExecutablePath()).fileName());
    reg.writeInteger(QStringLiteral("SaveSettingsWhenExit"), o.SaveSettingsWhenExit);
    if (o.SaveSettingsWhenExit) {
        saveOptionsWhenAsked(reg, o);
        SavePrintSettings(AppRegKey() + QStringLiteral("\\Printer"), PrintSettings());
    }
    reg.closeKey();
    // Runs after the key is closed. SavePassword and MaxDBHistoryList are passed on so that the
    // pool decides whether to keep passwords and how many entries to keep.
    SaveDBPool(AppRegKey(), o.SavePassword, o.MaxDBHistoryList);
}
