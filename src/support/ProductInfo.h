#pragma once

#include <QString>
#include <QStringList>

// How the console names itself and the product family, which version it declares, where its settings live and
// which edition it runs as.

// The console's version text and the year that its title carries.
inline const QString AppVersion = QStringLiteral("10.3");
inline const QString AppYear = QStringLiteral("2016 ");
// The English name under which the settings live, whatever the language or edition.
inline const QString AppRegName = QStringLiteral("Qir Paperwell Manager");

enum ProgramNumber { PrgSingleUser = 0, PrgNetwork = 1, PrgManager = 2 };

// The OEM code page that the system's language stands for: 936 for zh_CN and zh_SG, 950 for zh_TW and zh_HK,
// otherwise 437, from the character-type locale (LC_ALL, LC_CTYPE, LANG). QPW_OEM_CODEPAGE overrides it.
int GetOEMCodePage();

// The name of a program of the family, in English or in the language of the OEM code page. An edition with a name
// of its own replaces it for every program number; numbers outside 0..2 otherwise give an empty text.
QString GetProductName(int program, bool englishOnly);
// This console's name in the language of the OEM code page.
QString GetAppName();
// "Software\" followed by the program name.
QString GetAppRegKey(const QString& programName);
// The console's own settings key path, "Software\Qir Paperwell Manager".
QString AppRegKey();
// The console's name, directly followed by "2016 " and the version.
QString GetTitleText();

// What the run-version check found in the settings.
struct TVersionCheck {
    bool RunFirstTime = false;       // no "Version" value at all
    bool RunNewVerFirstTime = false; // no value, or one that differed from this version
};
// Brings an existing "Version" value up to this version; an absent one stays absent.
TVersionCheck CheckVersionInRegistry();

// The running edition. The console always runs as the standard edition (ID 0).
struct TSpecialEditionInfo {
    qint32 ID = 0;
    QString SoftwareName;
    QString HomePage;
    QString FAQUrl;
    qint32 AppIcon = 1;
    qint32 LogoIcon = 2;
    qint32 FloatWinIco = 3;
    bool ShowCopyRight = false;
    QString EditionMark;
    QString CopyRight;
    bool ShowHelpMenu = true;
    bool ShowHomePage = false;
    QString HelpFileName;
    QString ManagerHelpFileName;
    bool DblClickOpenFile = false;
    bool EnableAttachmentFolderSupport = true;
};

TSpecialEditionInfo& SpecialEditionInfo();
// Fills the edition record for the standard edition.
void InitEdition();

// The help file's names, relative to the program's folder, in the order to try them: the edition's own, or the user's
// guide's first page (see GuidePageNames).
QStringList GetHelpFileNames(const QString& languageLocale);
// The user's guide lies beside the program as HTML pages, one folder per language ("Guide/en", "Guide/zh_CN"). The
// names of one page, relative to the program's folder, in the order to try them: in the console's language
// (languageLocale, that of its language file; empty when unknown), then in the language of the help-file choice
// ("zh_CN" for code page 936, "en" otherwise), then in English, which every installation has.
QStringList GuidePageNames(const QString& page, const QString& languageLocale);
// The web pages of the Help menu; empty when there is no page to open.
QString GetHomePageUrl();
QString GetFAQUrl();
