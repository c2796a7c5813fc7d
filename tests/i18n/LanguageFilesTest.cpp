/*
 * Checks the reading of language files: a dialog file's [Info] description and text table, the
 * list of forms files belonging to this console, the choice of files by code page or registry, and
 * the charset table. Loaders report problems to their caller as returned text rather than showing
 * boxes, which MsgRecorder confirms by staying empty. The text table is emptied after each test so
 * the next one sees the built-in texts.
 */
#include "i18n/LanguageFiles.h"
#include "common/MsgRecorder.h"
#include "common/TestEnv.h"
#include "i18n/LanStr.h"
#include "support/Registry.h"

namespace {

// Every byte comes from the same formula, so a failing run repeats exactly.
QByteArray garbageBytes() {
    QByteArray garbage;
    for (int i = 0; i < 4096; ++i)
        garbage.append(char((i * 7919) % 251));
    return garbage;
}

class LanguageFilesTest : public TestEnv {
protected:
    void TearDown() override {
        SetLanguageStrs({});
        TestEnv::TearDown();
    }
    QString lang() const { return path("Language"); }
    // Writes a forms file into the Language folder, with info as its [Info] section.
    void formsFile(const QString& name, const QByteArray& info) { WriteFile(lang() + "/" + name, "[Info]\n" + info); }
};

TEST_F(LanguageFilesTest, LoadsTheDescriptionWithItsDefaults) {
    WriteFile(path("full.dlg"), "[Info]\nlanguage=English\nMultiByte=0\nCodePage=437\nDefFontName=Arial\n"
                                "DefFontSize=9\nTranslator=Ann\nVersion=10.3\nSample=esample.qpw\n");
    WriteFile(path("bare.dlg"), "[Info]\nMultiByte=yes\n");
    const TLanguageInfo full = LoadLanguageInfo(path("full.dlg"), "Info");
    // The language name comes back in upper case.
    EXPECT_EQ(full.Language, "ENGLISH");
    EXPECT_FALSE(full.MultiByteLanguage);
    EXPECT_EQ(full.CodePage, 437);
    EXPECT_EQ(full.DefFontName, "Arial");
    EXPECT_EQ(full.DefFontSize, 9);
    EXPECT_EQ(full.Translator, "Ann");
    EXPECT_EQ(full.Version, "10.3");
    EXPECT_EQ(full.Sample, "esample.qpw");
    EXPECT_TRUE(full.FileName.isEmpty());

    // A file holding only MultiByte gives the defaults for every other field.
    const TLanguageInfo bare = LoadLanguageInfo(path("bare.dlg"), "Info");
    EXPECT_EQ(bare.Language, "CHINESE");
    EXPECT_FALSE(bare.MultiByteLanguage); // only "1" is true
    EXPECT_EQ(bare.CodePage, 936);
    EXPECT_EQ(bare.DefFontName, "Verdana");
    EXPECT_EQ(bare.DefFontSize, 10);
    EXPECT_EQ(bare.Sample, "sample.qpw");
}

// The locale names Qt's translation and the guide's folder: only the form of a locale name is taken from a file.
TEST_F(LanguageFilesTest, TakesOnlyALocaleNameAsTheLanguagesLocale) {
    // After trimming, lower-case letters with an optional underscore and upper-case region are
    // accepted. Path parts, a dash, a mixed-case name and an encoding suffix all give an empty
    // locale.
    const std::pair<const char*, const char*> cases[] = {
        {"zh_CN", "zh_CN"}, {" en ", "en"}, {"fil", "fil"}, {"", ""},      {"../zh_CN", ""},
        {"zh_CN/..", ""},   {"/etc", ""},   {"zh-CN", ""},  {"ZH_cn", ""}, {"en_US.UTF-8", ""},
    };
    for (const auto& [written, taken] : cases) {
        WriteFile(path("l.dlg"), QStringLiteral("[Info]\nLocale=%1\n").arg(QString::fromUtf8(written)).toUtf8());
        EXPECT_EQ(LoadLanguageInfo(path("l.dlg"), "Info").Locale, QString::fromUtf8(taken)) << written;
    }
}

// The loader shows nothing: it tells its caller, which shows it.
TEST_F(LanguageFilesTest, AMissingDialogFileIsToldOnceAndGivesTheDefaults) {
    // The fallback captions depend on the code page, so it is fixed here.
    setEnv("QPW_OEM_CODEPAGE", "437");
    MsgRecorder boxes;
    const TLanguageInfo info = LoadLanguageInfo(path("gone.dlg"), "Info");
    // Loading the table from a missing file returns an empty string and leaves the table empty.
    EXPECT_EQ(LoadLanguageStrings(path("gone.dlg"), "Language"), "");
    EXPECT_TRUE(info.Language.isEmpty());
    EXPECT_EQ(info.Problem, "Fatal error while loading language file: " + path("gone.dlg") + "!");
    // LoadDialogLanguage returns the same problem text as its only entry.
    EXPECT_EQ(LoadDialogLanguage(path("gone.dlg")), QStringList{info.Problem});
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_TRUE(LanguageStrs().isEmpty());
    EXPECT_EQ(LanCaptions().DlgError, "Error");
    EXPECT_EQ(GetLanStr("AddUserSuccess", "def"), "def");
}

TEST_F(LanguageFilesTest, LoadsTheTextTableInFileOrder) {
    // "language" finds [Language] despite the case. [Info] and [Other] are not loaded into the
    // table, so only three entries come in.
    WriteFile(path("t.dlg"), "[Info]\nlanguage=X\n[Language]\nB=2\nA= # one # \nDlgInfo=Note\n[Other]\nC=3\n");
    LoadLanguageStrings(path("t.dlg"), "language");
    ASSERT_EQ(LanguageStrs().size(), 3);
    EXPECT_EQ(LanguageStrs()[0].StrName, "B");
    EXPECT_EQ(LanguageStrs()[1].StrValue, "# one #"); // raw, decoded on lookup
    // Each entry keeps a lower-cased name for lookups.
    EXPECT_EQ(LanguageStrs()[2].LcStrName, "dlginfo");
    // "a" finds "A", and the # delimiters fall away only on lookup.
    EXPECT_EQ(GetLanStr("a"), " one ");
    // Captions follow the table as soon as it is loaded.
    EXPECT_EQ(LanCaptions().DlgInfo, "Note");
}

TEST_F(LanguageFilesTest, ListsOnlyThisConsolesNamedLanguages) {
    // Values such as the tag and the language name are trimmed, and so is the tag passed in.
    formsFile("b.ini", "AppToke= QirPWPower \nLanguage= Deutsch \nCodePage=437\n");
    formsFile("A.ini", "AppToke=QirPWPower\nLanguage=Alpha\n");
    formsFile("c.ini", "AppToke=OtherProgram\nLanguage=Other\n");
    formsFile("d.ini", "AppToke=QirPWPower\nLanguage=\n");
    formsFile("e.INI", "AppToke=QirPWPower\nLanguage=Upper\nCodePage=950\n");
    WriteFile(lang() + "/f.dlg", "[Info]\nAppToke=QirPWPower\nLanguage=NotAForm\n");
    ListLanguages(" QirPWPower", lang());
    // Files appear by name without extension, in name order. A different tag, an empty Language or
    // a .dlg extension keeps a file out, while .INI counts.
    EXPECT_EQ(LanguageLists().LanguageFileNames, QStringList({"A", "b", "e"}));
    EXPECT_EQ(LanguageLists().LanguageNames, QStringList({"Alpha", "Deutsch", "Upper"}));
    // A file without CodePage is listed as 936.
    EXPECT_EQ(LanguageLists().LanguageCodePages, QStringList({"936", "437", "950"}));
    // A folder that does not exist empties the lists.
    ListLanguages("QirPWPower", path("nowhere"));
    EXPECT_TRUE(LanguageLists().LanguageNames.isEmpty());
}

TEST_F(LanguageFilesTest, AutomaticChoiceFollowsTheCodePage) {
    formsFile("a.ini", "AppToke=Other\nCodePage=437\n");
    formsFile("b.ini", "AppToke=QirPWPower\nCodePage=936\n");
    formsFile("c.ini", "AppToke=QirPWPower\nCodePage=1252\n"); // counts as 437
    formsFile("d.ini", "AppToke=QirPWPower\n");                // 437 when absent
    // c and d both count as 437, and c is the one returned.
    EXPECT_EQ(FindLanguageForCodePage("QirPWPower", lang(), 437), lang() + "/c");
    EXPECT_EQ(FindLanguageForCodePage("QirPWPower", lang(), 936), lang() + "/b");
    // When no file matches, the English files in the folder are named.
    EXPECT_EQ(FindLanguageForCodePage("QirPWPower", lang(), 950), lang() + "/English");
    EXPECT_EQ(FindLanguageForCodePage("QirPWPower", lang(), 850), lang() + "/English"); // no file can match
}

// With no language for the code page the automatic choice takes the English files by their real names, which
// differ from other spellings on a case-sensitive file system; so does the box when even they are missing.
TEST_F(LanguageFilesTest, TheAutomaticChoiceFallsBackToTheEnglishFilesAsNamed) {
    // Code page 950 matches no file in this folder.
    setEnv("QPW_OEM_CODEPAGE", "950");
    Registry reg;
    // true picks the files by code page; false, below, takes them from the registry.
    TLanguageFiles f = ResolveLanguageFiles("QirPWPower", reg, true, lang());
    // Even with no English files present, the problem names English.dlg under its exact spelling.
    EXPECT_EQ(LoadLanguageInfo(f.DialogFile, "Info").Problem,
              "Fatal error while loading language file: " + lang() + "/English.dlg!");

    formsFile("English.ini", "AppToke=QirPWPower\nLanguage=English\nCodePage=437\n");
    WriteFile(lang() + "/English.dlg", "[Info]\nlanguage=English\n[Language]\nDlgError=Oops\n");
    f = ResolveLanguageFiles("QirPWPower", reg, true, lang());
    EXPECT_EQ(f.FormsFile, lang() + "/English.ini");
    // Once the English files exist, they are chosen and load without a problem.
    const TLanguageInfo info = LoadLanguageInfo(f.DialogFile, "Info");
    EXPECT_EQ(info.Language, "ENGLISH");
    EXPECT_EQ(info.Problem, "");
    EXPECT_EQ(LoadLanguageStrings(f.DialogFile, "Language"), "");
    EXPECT_EQ(LanCaptions().DlgError, "Oops");
}

TEST_F(LanguageFilesTest, ResolvesTheFilesToUse) {
    formsFile("Zh.ini", "AppToke=QirPWPower\nCodePage=936\n");
    Registry reg;
    // The key must open for the stored-name cases below.
    ASSERT_TRUE(reg.openKey("Software\\Qir Paperwell Manager", true));

    setEnv("QPW_OEM_CODEPAGE", "936");
    TLanguageFiles f = ResolveLanguageFiles("QirPWPower", reg, true, lang());
    // The dialog file shares the forms file's base name.
    EXPECT_EQ(f.DialogFile, lang() + "/Zh.dlg");
    EXPECT_EQ(f.FormsFile, lang() + "/Zh.ini");

    // Nothing is stored in the registry yet, so the English files are used.
    f = ResolveLanguageFiles("QirPWPower", reg, false, lang()); // nothing stored: English
    EXPECT_EQ(f.DialogFile, lang() + "/English.dlg");
    EXPECT_EQ(f.FormsFile, lang() + "/English.ini");

    reg.writeString("DlgLanFile", "../Other/x.dlg");
    reg.writeString("VclLanFile", "/srv/lang/x.ini");
    f = ResolveLanguageFiles("QirPWPower", reg, false, lang());
    // A relative stored name is resolved against the Language folder; an absolute one is used as
    // it is.
    EXPECT_EQ(f.DialogFile, path("Other/x.dlg"));
    EXPECT_EQ(f.FormsFile, "/srv/lang/x.ini");
    // A stored name made only of spaces counts as absent.
    reg.writeString("DlgLanFile", "  ");
    EXPECT_EQ(ResolveLanguageFiles("QirPWPower", reg, false, lang()).DialogFile, lang() + "/English.dlg");
}

TEST_F(LanguageFilesTest, DamagedFilesDoNotStopTheConsole) {
    const QByteArray garbage = garbageBytes();
    WriteFile(path("bad.dlg"), garbage);
    WriteFile(lang() + "/bad.ini", garbage);
    // A header without its closing bracket and a line without a key follow a good entry, which
    // must still load.
    WriteFile(path("half.dlg"), "[Language]\nGood=yes\n[Language\nBroken line without end\n=\n");
    MsgRecorder boxes;
    LoadLanguageInfo(path("bad.dlg"), "Info");
    LoadLanguageStrings(path("bad.dlg"), "Language");
    ListLanguages("QirPWPower", lang());
    EXPECT_TRUE(LanguageLists().LanguageNames.isEmpty());
    LoadLanguageStrings(path("half.dlg"), "Language");
    EXPECT_EQ(GetLanStr("Good", "no"), "yes");
}

// A dialog file that is there but cannot serve as one.
struct UnusableCase {
    const char* label;
    QByteArray content;
};

// Raw UTF-16 code units without a byte order mark, in the host's byte order.
QByteArray utf16WithoutByteOrderMark(const QString& text) {
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

class UnusableDialogFileTest : public LanguageFilesTest, public ::testing::WithParamInterface<UnusableCase> {};

// Such a file says which file could not be used, once, and the console goes on with its built-in texts in place of
// those of the language it had.
TEST_P(UnusableDialogFileTest, SaysSoOnceAndFallsBackToTheBuiltInTexts) {
    setEnv("QPW_OEM_CODEPAGE", "437");
    // A table is loaded first so the test can see it dropped rather than kept.
    UseTestTexts({{"DlgError", "Fehler"}, {"AddUserSuccess", "Angelegt"}});
    WriteFile(path("x.dlg"), GetParam().content);
    MsgRecorder boxes;
    const QStringList problems = LoadDialogLanguage(path("x.dlg"));
    // Exactly one problem, which names the file and says it cannot be used.
    ASSERT_EQ(problems.size(), 1) << qPrintable(problems.join(" | "));
    EXPECT_TRUE(problems[0].contains(path("x.dlg"))) << qPrintable(problems[0]);
    EXPECT_TRUE(problems[0].contains("cannot be used")) << qPrintable(problems[0]);
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_TRUE(LanguageStrs().isEmpty());
    // With the old table gone, lookups give their defaults.
    EXPECT_EQ(GetLanStr("AddUserSuccess", "def"), "def");
}

// Each case is a file that exists: junk bytes, no bytes, UTF-16 without a mark, no [Language]
// section, and a [Language] section holding only a comment.
INSTANTIATE_TEST_SUITE_P(
    Files, UnusableDialogFileTest,
    ::testing::Values(UnusableCase{"Garbage", garbageBytes()}, UnusableCase{"Empty", QByteArray()},
                      UnusableCase{"Utf16WithoutByteOrderMark",
                                   utf16WithoutByteOrderMark("[Info]\r\nlanguage=English\r\n[Language]\r\nA=1\r\n")},
                      UnusableCase{"NoLanguageSection", "[Info]\nlanguage=English\n[Other]\nA=1\n"},
                      UnusableCase{"EmptyLanguageSection", "[Info]\nlanguage=English\n[Language]\n; nothing\n"}),
    [](const ::testing::TestParamInfo<UnusableCase>& info) { return std::string(info.param.label); });

TEST(CharsetList, NumbersAndNamesInTheirOrder) {
    ASSERT_EQ(CharsetList().size(), 19);
    EXPECT_EQ(CharsetIndex(204), 15);
    // A number missing from the list gives -1.
    EXPECT_EQ(CharsetIndex(100), -1);
    EXPECT_EQ(CharsetIndex(0), 0);
    EXPECT_EQ(CharsetIndex(255), 18);
    EXPECT_STREQ(CharsetList()[1].Name, "DEFAULT_CHARSET");
    EXPECT_STREQ(CharsetList()[7].Name, "GB2312_CHARSET");
}

} // namespace
