#pragma once

#include <QString>
#include <QStringList>

class Registry;

// The language files in the Language folder: a dialog file (".dlg") with the message texts and a forms file
// (".ini") with the windows' texts, of the same base name. A forms file belongs to this console when its
// "AppToke" is the console's tag.

inline const QString AppLanguageTag = QStringLiteral("QirPWPower");

struct TLanguageInfo {
    QString FileName;
    QString Language;
    bool MultiByteLanguage = false;
    qint32 CodePage = 0;
    QString DefFontName;
    qint32 DefFontSize = 0;
    QString Translator;
    QString Version;
    QString Sample;
    QString Locale;  // of Qt's translation for its own texts ("zh_CN"); empty for Qt's English
    QString Problem; // why the file could not be read; empty when it was
};

// The description of the current language.
TLanguageInfo& CurLanguageInfo();

// Reads a dialog file's description. A file that is missing or cannot be read gives an empty record whose Problem
// says "Fatal error while loading language file: <file>!", for the caller to show.
TLanguageInfo LoadLanguageInfo(const QString& dialogFile, const QString& section);
// Loads the text table from the section (keys in file order), then the captions and system folder names. A file
// that cannot be read leaves an empty table, so that every text falls back to its default. Returns, for the caller
// to show, why a file that is there cannot be used: it has no texts in the section (garbage, empty, UTF-16 without a
// byte-order mark); empty otherwise (a missing file is LoadLanguageInfo's to tell).
QString LoadLanguageStrings(const QString& dialogFile, const QString& section);
// Makes a dialog file the current one: its description, its text table and Qt's own texts in its locale. Returns
// what of it could not be used (the texts above), for the caller to show.
QStringList LoadDialogLanguage(const QString& dialogFile);

// The languages of the Language menu: entry i of each list describes the same forms file.
struct TLanguageLists {
    QStringList LanguageFileNames; // file name without folder and extension
    QStringList LanguageNames;     // "Language" of the file, trimmed
    QStringList LanguageCodePages; // "CodePage" of the file, as text
};
TLanguageLists& LanguageLists();

// Fills the lists with the forms files of the folder that carry the tag and name a language, in name order.
void ListLanguages(const QString& tag, const QString& folder);
// The base path (folder and file name without extension) of the first forms file with the tag whose code page
// (437 when absent; anything but 437, 936 and 950 counts as 437) is oemCodePage; folder + "English" (the English files
// as they are named) when none is.
QString FindLanguageForCodePage(const QString& tag, const QString& folder, int oemCodePage);

struct TLanguageFiles {
    QString FormsFile;  // ".ini"
    QString DialogFile; // ".dlg"
};
// The files to use at start: the automatic choice by the OEM code page, or the ones stored in the open options key
// ("DlgLanFile", "VclLanFile"; English when blank), resolved against the language folder.
TLanguageFiles ResolveLanguageFiles(const QString& tag, Registry& optionsKey, bool autoChoice,
                                    const QString& languageDir);

// The Windows character sets with the names the options show for them, in the options' order.
struct TCharsetEntry {
    int Number;
    const char* Name;
};
const QList<TCharsetEntry>& CharsetList();
// The position of a character-set number in CharsetList, or -1.
int CharsetIndex(int charset);
