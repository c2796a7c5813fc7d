/*
 * Works out the product's display name, its settings key, the version check, the edition record
 * and the help page lists. The name comes from a fixed table of three names per program, chosen by
 * the code page that GetOEMCodePage derives from the environment. An edition set up in
 * SpecialEditionInfo with its own name replaces the table. That record is one process-wide object
 * which InitEdition resets and the name, help and web page functions read.
 */
#include "ProductInfo.h"

#include "Registry.h"

namespace {

struct ProductNames {
    const char16_t* english;
    const char16_t* simplified;  // code page 936
    const char16_t* traditional; // code page 950
};

// Rows are indexed by the program value itself, so their order must follow the program constants
// from PrgSingleUser to PrgManager.
constexpr ProductNames Names[] = {
    {u"Qir Paperwell", u"奇尔文档管家", u"奇爾文件管家"},
    {u"Qir Paperwell for Network", u"奇尔文档管家网络版", u"奇爾文件管家網路版"},
    {u"Qir Paperwell Manager", u"奇尔文档管家管理器", u"奇爾文件管家管理器"},
};

// The maker's web pages. The console ships without them: the Help menu's page commands then have nothing to open.
const QString MakerHomePage;
const QString MakerFAQPage;
const QString MakerWebName = QStringLiteral("Qir Software");

bool editionHasOwnName() {
    const TSpecialEditionInfo& e = SpecialEditionInfo();
    return e.ID != 0 && !e.SoftwareName.isEmpty();
}

} // namespace

int GetOEMCodePage() {
    bool ok = false;
    // A set integer value is used as it stands, even one other than 936 or 950, and then gives the
    // English names.
    const int overridden = qEnvironmentVariableIntValue("QPW_OEM_CODEPAGE", &ok);
    if (ok)
        return overridden;
    QString locale;
    // The first non-empty variable in this order is used. "zh_CN.UTF-8" gives 936 and "zh_HK"
    // gives 950; "zh" alone, or no variable set, gives 437.
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        locale = qEnvironmentVariable(var);
        if (!locale.isEmpty())
            break;
    }
    for (const char* prefix : {"zh_CN", "zh_SG"})
        if (locale.startsWith(QLatin1String(prefix)))
            return 936;
    for (const char* prefix : {"zh_TW", "zh_HK"})
        if (locale.startsWith(QLatin1String(prefix)))
            return 950;
    return 437;
}

QString GetProductName(int program, bool englishOnly) {
    // An edition's own name replaces the name of every program and ignores englishOnly.
    if (editionHasOwnName())
        return SpecialEditionInfo().SoftwareName;
    if (program < PrgSingleUser || program > PrgManager)
        return {};
    const ProductNames& n = Names[program];
    if (!englishOnly) {
        switch (GetOEMCodePage()) {
        case 936:
            return QString::fromUtf16(n.simplified);
        case 950:
            return QString::fromUtf16(n.traditional);
        }
    }
    return QString::fromUtf16(n.english);
}

QString GetAppName() { return GetProductName(PrgManager, false); }

QString GetAppRegKey(const QString& programName) { return QStringLiteral("Software\\") + programName; }

QString AppRegKey() { return GetAppRegKey(AppRegName); }

QString GetTitleText() { return GetAppName() + AppYear + AppVersion; }

TVersionCheck CheckVersionInRegistry() {
    TVersionCheck result;
    Registry reg;
    // When the key cannot be opened, both flags stay false.
    if (!reg.openKey(AppRegKey(), true))
        return result;
    // Both flags are set and nothing is written in this branch.
    if (!reg.valueExists(QStringLiteral("Version"))) {
        result.RunFirstTime = true;
        result.RunNewVerFirstTime = true;
        return result;
    }
    // A "Version" that is not text cannot name this version either: it is rewritten like an older one.
    const auto stored = reg.readString(QStringLiteral("Version"));
    // Surrounding blanks are ignored, so a stored " 5.0 " matches "5.0".
    if (!stored || stored->trimmed() != AppVersion) {
        result.RunNewVerFirstTime = true;
        reg.writeString(QStringLiteral("Version"), AppVersion);
    }
    return result;
}

TSpecialEditionInfo& SpecialEditionInfo() {
    static TSpecialEditionInfo info;
    return info;
}

void InitEdition() {
    TSpecialEditionInfo& e = SpecialEditionInfo();
    e = TSpecialEditionInfo{};
    e.ID = 0;
    e.HomePage = MakerHomePage;
    e.FAQUrl = MakerHomePage;
    // With ID 0 the icons are 1, 2 and 3, and each edition's icons fall in its own block of a
    // hundred.
    e.AppIcon = e.ID * 100 + 1;
    e.LogoIcon = e.ID * 100 + 2;
    e.FloatWinIco = e.ID * 100 + 3;
    e.CopyRight = MakerWebName;
    e.HelpFileName = QStringLiteral("Help.chm");
    e.ManagerHelpFileName = QStringLiteral("pHelp.chm");
}

QStringList GetHelpFileNames(const QString& languageLocale) {
    const TSpecialEditionInfo& e = SpecialEditionInfo();
    if (e.ID != 0 && !e.HelpFileName.isEmpty())
        return {e.ManagerHelpFileName};
    return GuidePageNames(QStringLiteral("index.html"), languageLocale);
}

QStringList GuidePageNames(const QString& page, const QString& languageLocale) {
    QStringList languages;
    if (!languageLocale.isEmpty())
        languages.append(languageLocale);
    // Locale "de" with code page 437 gives Guide/de/index.html, then Guide/en/index.html, since
    // the second "en" is removed. Code page 950 also falls back to English.
    languages.append(GetOEMCodePage() == 936 ? QStringLiteral("zh_CN") : QStringLiteral("en"));
    languages.append(QStringLiteral("en"));
    languages.removeDuplicates();
    QStringList names;
    for (const QString& language : languages)
        names.append(QStringLiteral("Guide/%1/%2").arg(language, page));
    return names;
}

// Any edition with a non-zero ID uses its own page rather than the maker's.
QString GetHomePageUrl() { return SpecialEditionInfo().ID != 0 ? SpecialEditionInfo().HomePage : MakerHomePage; }

QString GetFAQUrl() { return SpecialEditionInfo().ID != 0 ? SpecialEditionInfo().FAQUrl : MakerFAQPage; }
