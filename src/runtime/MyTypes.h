#pragma once

#include "support/FontInfo.h"

#include <QString>

// The records that the whole console shares: run-time flags, the program's folders, the user's options.

struct TGeneralVar {
    QString Caption;                 // the main window's caption: product name, "2016 ", version
    bool RunNewVerFirstTime = false; // this version runs for the first time under the user's settings
    bool RunFirstTime = false;       // the settings had no "Version" at all
    bool SystemReady = false;        // the main window has finished its first showing
    bool DialogCanceled = false;     // outcome of the connection dialog
};

// The program's folders, from the executable's location. Only TempDir is ever created.
struct TMyAppDirInfo {
    QString AppDir;        // the executable's folder, no trailing separator
    QString DataDir;       // the language files, skins and sample databases (see FindDataDir)
    QString UserSampleDir; // the user's copies of installed sample databases; empty when they lie beside us
    QString LanguageDir;   // the language files: DataDir/Language
    QString TempDir;       // this run's own temporary folder, removed at exit
};

struct TMainWindowProperty {
    bool Maximized = false;
    qint32 Left = 0;
    qint32 Top = 0;
    qint32 Width = 0;
    qint32 Height = 0;
};

struct TUserOptions {
    QString ConfigVersion;
    bool AutoSetLanguage = false;
    TFontInfo DefFont;
    qint32 CharSet = 0;
    QString DlgLanFile; // full path of the dialog language file
    QString VclLanFile; // full path of the forms language file
    bool SaveSettingsWhenExit = false;
    bool ShowLogo = false;
    bool CheckAdo = false;
    bool AutoDetectPrinter = false; // edited in the options, never stored
    QString DefPwd;                 // password of logins that the user manager recreates
    TMainWindowProperty MainWindowProperty;
    bool SavePassword = false;
    qint32 MaxDBHistory = 0;
    qint32 MaxDBHistoryList = 0; // how many file and how many server databases the history keeps
    bool ReadOnly = false;
    qint16 ZipLevel = 0;
};
