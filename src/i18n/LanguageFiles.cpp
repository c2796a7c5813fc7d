/*
 * Finds, lists and loads the language files of a folder. LoadDialogLanguage reads the dialog
 * file's [Info] section into CurLanguageInfo, hands its [Language] section to the text table
 * through SetLanguageStrs, switches Qt's own translations to the file's locale and returns every
 * problem it met. ListLanguages and FindLanguageForCodePage scan the folder's forms files in name
 * order and keep only those whose AppToke matches the given tag. ResolveLanguageFiles picks the
 * dialog and forms file pair either by the system's OEM code page or from the stored option
 * values. CharsetList and CharsetIndex pair font character-set numbers with their names.
 */
#include "LanguageFiles.h"

#include "LanStr.h"
#include "ProfileFile.h"
#include "QtTranslations.h"
#include "support/PathFunc.h"
#include "support/ProductInfo.h"
#include "support/Registry.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The forms files of a folder. The order is that of their names (letter case aside), so that the choice among
// several files is the same on every machine.
QFileInfoList formsFiles(const QString& folder) {
    // Hidden and system files count too.
    return QDir(folder).entryInfoList({QStringLiteral("*.ini")}, QDir::Files | QDir::Hidden | QDir::System,
                                      QDir::Name | QDir::IgnoreCase);
}

QString infoValue(const ProfileFile& file, const char* key, const QString& def = QString()) {
    return file.readString(QStringLiteral("Info"), QLatin1String(key), def);
}

// A locale name as a language file gives it ("zh_CN", "en"); anything else is no locale. The name becomes part of
// file paths (Qt's translations, the guide's folder), which a language file from elsewhere must not steer.
QString localeName(const QString& text) {
    // "zh_CN" and "en" pass; "zh-cn", "EN" or a path give an empty name.
    static const QRegularExpression form(QStringLiteral("^[a-z]{2,3}(_[A-Z]{2})?$"));
    const QString name = text.trimmed();
    return form.match(name).hasMatch() ? name : QString();
}

} // namespace

TLanguageInfo& CurLanguageInfo() {
    static TLanguageInfo info;
    return info;
}

TLanguageInfo LoadLanguageInfo(const QString& dialogFile, const QString& section) {
    const ProfileFile file(dialogFile);
    // Only Problem is set on this result, so none of the defaults read below applies.
    if (!file.isLoaded()) {
        TLanguageInfo none;
        none.Problem = QStringLiteral("Fatal error while loading language file: %1!").arg(dialogFile);
        return none;
    }
    TLanguageInfo info;
    // Absent keys give the defaults shown, e.g. Chinese and code page 936. The name is upper-cased
    // ("English" becomes "ENGLISH"), and MultiByte is true only for a value of exactly "1".
    info.Language = file.readString(section, QStringLiteral("language"), QStringLiteral("Chinese")).toUpper();
    info.MultiByteLanguage = file.readString(section, QStringLiteral("MultiByte"), QStringLiteral("1")) == u'1';
    info.CodePage = file.readInteger(section, QStringLiteral("CodePage"), 936);
    info.DefFontName = file.readString(section, QStringLiteral("DefFontName"), QStringLiteral("Verdana"));
    info.DefFontSize = file.readInteger(section, QStringLiteral("DefFontSize"), 10);
    info.Translator = file.readString(section, QStringLiteral("Translator"), QString());
    info.Version = file.readString(section, QStringLiteral("Version"), QString());
    info.Sample = file.readString(section, QStringLiteral("Sample"), QStringLiteral("sample.qpw"));
    info.Locale = localeName(file.readString(section, QStringLiteral("Locale"), QString()));
    return info;
}

// SetLanguageStrs also runs when the file could not be loaded, with an empty list, so the previous
// language's texts are dropped.
QString LoadLanguageStrings(const QString& dialogFile, const QString& section) {
    const ProfileFile file(dialogFile);
    QList<TLanguageStr> strs;
    for (const QString& key : file.keys(section))
        strs.append({key, key.toLower(), file.readString(section, key, QString())});
    SetLanguageStrs(strs);
    // A file that is there but holds no texts (no language file, empty, or in a form that cannot be read) would
    // silently leave the console in its built-in texts: say which file it is, in the captions now in force. A
    // missing file is told by LoadLanguageInfo.
    if (file.isLoaded() && strs.isEmpty())
        return QStringLiteral("The language file %1 cannot be used: it holds no texts in a [%2] section. The "
                              "built-in texts are shown.")
            .arg(dialogFile, section);
    return QString();
}

QStringList LoadDialogLanguage(const QString& dialogFile) {
    // The file's [Info] section gives the language's details and its [Language] section the texts;
    // both problems can be reported together.
    CurLanguageInfo() = LoadLanguageInfo(dialogFile, QStringLiteral("Info"));
    QStringList problems;
    if (!CurLanguageInfo().Problem.isEmpty())
        problems.append(CurLanguageInfo().Problem);
    if (const QString problem = LoadLanguageStrings(dialogFile, QStringLiteral("Language")); !problem.isEmpty())
        problems.append(problem);
    // Runs even when the locale is empty or loading failed.
    UseQtTranslations(CurLanguageInfo().Locale);
    return problems;
}

TLanguageLists& LanguageLists() {
    static TLanguageLists lists;
    return lists;
}

void ListLanguages(const QString& tag, const QString& folder) {
    TLanguageLists& lists = LanguageLists();
    // Reset first, so a folder without matching files leaves all three lists empty. The lists stay
    // parallel: index i of each describes the same file.
    lists = {};
    for (const QFileInfo& info : formsFiles(folder)) {
        const ProfileFile file(info.absoluteFilePath());
        const QString language = infoValue(file, "Language");
        // Only the tag is trimmed, so an AppToke value with surrounding spaces never matches.
        if (language.isEmpty() || infoValue(file, "AppToke") != tag.trimmed())
            continue;
        lists.LanguageFileNames.append(info.completeBaseName());
        lists.LanguageNames.append(language);
        lists.LanguageCodePages.append(
            QString::number(file.readInteger(QStringLiteral("Info"), QStringLiteral("CodePage"), 936)));
    }
}

// The first matching file in name order wins. Code pages other than 437, 936 and 950 count as 437:
// a file giving 1252 is found on a system whose OEM code page is 437. Without a match the result
// is the folder's "English".
QString FindLanguageForCodePage(const QString& tag, const QString& folder, int oemCodePage) {
    for (const QFileInfo& info : formsFiles(folder)) {
        const ProfileFile file(info.absoluteFilePath());
        int codePage = file.readInteger(QStringLiteral("Info"), QStringLiteral("CodePage"), 437);
        if (codePage != 437 && codePage != 936 && codePage != 950)
            codePage = 437;
        if (codePage == oemCodePage && infoValue(file, "AppToke") == tag.trimmed())
            return IncludeTrailingSlash(folder) + info.completeBaseName();
    }
    return IncludeTrailingSlash(folder) + QStringLiteral("English");
}

TLanguageFiles ResolveLanguageFiles(const QString& tag, Registry& optionsKey, bool autoChoice,
                                    const QString& languageDir) {
    TLanguageFiles files;
    // The base path has no extension; the dialog file gets ".dlg" and the forms file ".ini".
    if (autoChoice) {
        const QString base = FindLanguageForCodePage(tag, languageDir, GetOEMCodePage());
        files.DialogFile = base + QStringLiteral(".dlg");
        files.FormsFile = base + QStringLiteral(".ini");
    } else {
        auto stored = [&](const char* name, const char* english) {
            const QString value = optionsKey.readString(QLatin1String(name)).value_or(QString());
            // A stored value that is absent or blank falls back to the English file in the
            // language folder.
            return value.trimmed().isEmpty() ? IncludeTrailingSlash(languageDir) + QLatin1String(english) : value;
        };
        files.DialogFile = stored("DlgLanFile", "English.dlg");
        files.FormsFile = stored("VclLanFile", "English.ini");
    }
    // Both paths, chosen or stored, go through ResolveRelativePath with the language folder as the
    // base.
    files.DialogFile = ResolveRelativePath(languageDir, files.DialogFile);
    files.FormsFile = ResolveRelativePath(languageDir, files.FormsFile);
    return files;
}

// Font character-set numbers with their names, in ascending number order.
const QList<TCharsetEntry>& CharsetList() {
    static const QList<TCharsetEntry> list = {
        {0, "ANSI_CHARSET"},      {1, "DEFAULT_CHARSET"},    {2, "SYMBOL_CHARSET"},
        {77, "MAC_CHARSET"},      {128, "SHIFTJIS_CHARSET"}, {129, "HANGEUL_CHARSET"},
        {130, "JOHAB_CHARSET"},   {134, "GB2312_CHARSET"},   {136, "CHINESEBIG5_CHARSET"},
        {161, "GREEK_CHARSET"},   {162, "TURKISH_CHARSET"},  {163, "VIETNAMESE_CHARSET"},
        {177, "HEBREW_CHARSET"},  {178, "ARABIC_CHARSET"},   {186, "BALTIC_CHARSET"},
        {204, "RUSSIAN_CHARSET"}, {222, "THAI_CHARSET"},     {238, "EASTEUROPE_CHARSET"},
        {255, "OEM_CHARSET"},
    };
    return list;
}

// The position in CharsetList, for example 134 gives 7; -1 when the number is not listed.
int CharsetIndex(int charset) {
    const QList<TCharsetEntry>& list = CharsetList();
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].Number == charset)
            return int(i);
    return -1;
}
