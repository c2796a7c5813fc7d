#include "runtime/Settings.h"
#include "common/DbTestEnv.h"
#include "common/MsgRecorder.h"
#include "common/TestEnv.h"
#include "db/DBConnPoolFunc.h"
#include "i18n/LanStr.h"
#include "runtime/Startup.h"
#include "support/Cipher.h"
#include "support/ProductInfo.h"
#include "support/RegValues.h"
#include "support/Theme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <string_view>
#include <tuple>

void PrintTo(const OptionRow& row, std::ostream* os) { *os << row.key; }

namespace {

const QString Key = QStringLiteral("Software\\Qir Paperwell Manager");

// A console installed in the test's folder with an English and a Chinese language.
class SettingsTest : public TestEnv {
protected:
    void SetUp() override {
        TestEnv::SetUp();
        setEnv("QPW_OEM_CODEPAGE", "437");
        setEnv("TEMP", path("tmp"));
        WriteFile(path("app/Language/English.ini"), "[Info]\nAppToke=QirPWPower\nLanguage=English\nCodePage=437\n");
        WriteFile(path("app/Language/English.dlg"), "[Info]\nlanguage=English\n[Language]\nDlgError=Error!\n");
        WriteFile(path("app/Language/Zh.ini"), "[Info]\nAppToke=QirPWPower\nLanguage=Zh\nCodePage=936\n");
        WriteFile(path("app/Language/Zh.dlg"), "[Info]\nlanguage=Zh\n[Language]\nDlgError=Cuowu\n");
        InitAppDirInfo(AppDirInfo(), path("app/paperwell-manager"));
        UserOptions() = TUserOptions{};
        GeneralVar() = TGeneralVar{};
        FLoginTimeout = LoginTimeoutSeconds();
        FQueryTimeout = QueryTimeoutSeconds();
    }
    void TearDown() override {
        SetLoginTimeoutSeconds(FLoginTimeout); // the database layer keeps them for every later test
        SetQueryTimeoutSeconds(FQueryTimeout);
        FinalizeAtExit(); // the pool goes too
        SetLanguageStrs({});
        TestEnv::TearDown();
    }
    void store(const std::function<void(Registry&)>& write) {
        Registry reg;
        ASSERT_TRUE(reg.openKey(Key, true));
        write(reg);
    }
    // A language chosen by hand, stored as the options dialog stores it: the files' names in the language folder.
    void storeLanguageChoice(const QString& name) {
        store([&name](Registry& reg) {
            reg.writeInteger("AutoSetLanguage", 0);
            reg.writeString("DlgLanFile", name + ".dlg");
            reg.writeString("VclLanFile", name + ".ini");
        });
    }

private:
    int FLoginTimeout = 0;
    int FQueryTimeout = 0;
};

TEST_F(SettingsTest, FirstStartGivesTheDefaults) {
    MsgRecorder boxes;
    LoadSettings();
    const TUserOptions& o = UserOptions();
    EXPECT_TRUE(o.SaveSettingsWhenExit);
    EXPECT_TRUE(o.ShowLogo);
    EXPECT_TRUE(o.AutoSetLanguage);
    EXPECT_EQ(o.CharSet, 1);
    EXPECT_FALSE(o.CheckAdo);
    EXPECT_FALSE(o.ReadOnly);
    EXPECT_FALSE(o.SavePassword);
    EXPECT_FALSE(o.AutoDetectPrinter);
    EXPECT_EQ(o.DefPwd, "bluefern");
    EXPECT_EQ(o.MaxDBHistoryList, 12);
    EXPECT_EQ(o.ZipLevel, 6);
    EXPECT_TRUE(o.MainWindowProperty.Maximized);
    EXPECT_EQ(o.MainWindowProperty.Left, 25);
    EXPECT_EQ(o.MainWindowProperty.Top, 25);
    EXPECT_EQ(o.MainWindowProperty.Width, 750);
    EXPECT_EQ(o.MainWindowProperty.Height, 550);
    EXPECT_EQ(o.DefFont.FaceName, "Verdana");
    EXPECT_EQ(o.DefFont.pointSize(), 9);
    EXPECT_EQ(o.DefFont.CharSet, 1);
    EXPECT_EQ(GeneralVar().Caption, "Qir Paperwell Manager2016 10.3");
    EXPECT_TRUE(GeneralVar().RunFirstTime);
    EXPECT_TRUE(GeneralVar().RunNewVerFirstTime);
    // The language chosen for this system is loaded.
    EXPECT_EQ(o.DlgLanFile, path("app/Language/English.dlg"));
    EXPECT_EQ(o.VclLanFile, path("app/Language/English.ini"));
    EXPECT_EQ(LanCaptions().DlgError, "Error!");
    EXPECT_TRUE(boxes.boxes().isEmpty());

    Registry reg;
    EXPECT_TRUE(reg.openKeyReadOnly(Key)); // the key exists now
    EXPECT_FALSE(reg.valueExists("Version"));
}

TEST_F(SettingsTest, ValuesOfTheWrongKindOrRangeGiveTheirDefaults) {
    store([](Registry& reg) {
        reg.writeString("CHARSET", "134");
        reg.writeInteger("MaxDBHistoryList", 101);
        reg.writeString("ShowLogo", "no");
        reg.writeString("DefPwd", "");
        reg.writeBinary("DefFont", QByteArray(95, '\1'));
        reg.writeString("WindowProperty.Width", "wide");
    });
    LoadSettings();
    const TUserOptions& o = UserOptions();
    EXPECT_EQ(o.CharSet, 1);
    EXPECT_EQ(o.MaxDBHistoryList, 12);
    EXPECT_TRUE(o.ShowLogo);
    EXPECT_EQ(o.DefPwd, "bluefern");
    EXPECT_EQ(o.DefFont.FaceName, "Verdana");
    EXPECT_EQ(o.MainWindowProperty.Width, 750);
    Registry reg;
    ASSERT_TRUE(reg.openKeyReadOnly(Key));
    for (const char* deleted : {"CHARSET", "ShowLogo", "WindowProperty.Width"}) {
        EXPECT_FALSE(reg.valueExists(deleted)) << deleted;
    }
}

TEST_F(SettingsTest, HistoryLengthsAtTheirBoundsAreAccepted) {
    for (auto [stored, expected] : {std::pair{0, 12}, {1, 1}, {100, 100}, {101, 12}}) {
        store([stored = stored](Registry& reg) { reg.writeInteger("MaxDBHistoryList", stored); });
        LoadSettings();
        EXPECT_EQ(UserOptions().MaxDBHistoryList, expected) << stored;
    }
}

TEST_F(SettingsTest, OptionsSurviveOnlyWhenSavedAtExit) {
    LoadSettings();
    UserOptions().ShowLogo = false;
    UserOptions().CharSet = 204;
    UserOptions().DefPwd = "n3w secret";
    UserOptions().SaveSettingsWhenExit = true;
    SaveSettings();
    LoadSettings();
    EXPECT_FALSE(UserOptions().ShowLogo);
    EXPECT_EQ(UserOptions().CharSet, 204);
    EXPECT_EQ(UserOptions().DefPwd, "n3w secret");
    // The password is not stored as it was typed.
    EXPECT_FALSE(ReadFile(registryFile()).contains("n3w secret"));

    UserOptions().ShowLogo = true;
    UserOptions().SaveSettingsWhenExit = false;
    SaveSettings();
    LoadSettings();
    EXPECT_FALSE(UserOptions().ShowLogo);             // the change is lost...
    EXPECT_FALSE(UserOptions().SaveSettingsWhenExit); // ...but the choice not to save is kept
}

TEST_F(SettingsTest, TheLanguageChoiceIsAlwaysSavedRelativeToTheLanguageFolder) {
    LoadSettings();
    TUserOptions& o = UserOptions();
    o.SaveSettingsWhenExit = false;
    o.AutoSetLanguage = false;
    o.DlgLanFile = path("app/Language/Zh.dlg");
    o.VclLanFile = path("app/Language/Zh.ini");
    SaveSettings();
    {
        Registry reg;
        ASSERT_TRUE(reg.openKeyReadOnly(Key));
        EXPECT_EQ(reg.readString("DlgLanFile"), QString("Zh.dlg"));
        EXPECT_EQ(reg.readInteger("AutoSetLanguage"), 0);
        EXPECT_EQ(reg.readString("Path"), AppDirInfo().AppDir);
        EXPECT_TRUE(reg.valueExists("Name"));
    }
    LoadSettings();
    EXPECT_EQ(o.DlgLanFile, path("app/Language/Zh.dlg"));
    EXPECT_EQ(LanCaptions().DlgError, "Cuowu");
}

TEST_F(SettingsTest, TheHistoryAndTheLoginTimeoutComeBackAtTheNextStart) {
    LoadSettings();
    EXPECT_EQ(CountConnInfo(false), 3); // seeded: two sample files and the local server
    EXPECT_EQ(LoginTimeoutSeconds(), 15);
    TDBInfo d;
    d.DBType = dbtMySQL;
    d.ServerName = "db1";
    d.DBName = "docs";
    AddServerHistory(d, true);
    SetLoginTimeoutSeconds(4);
    SaveSettings();
    FreeDBPool();
    SetLoginTimeoutSeconds(15);
    LoadSettings();
    EXPECT_TRUE(HistoryEntryOfType(dbtMySQL));
    EXPECT_EQ(LoginTimeoutSeconds(), 4);
    SetLoginTimeoutSeconds(15);
}

// The command line reads the two time-outs and nothing else of the options.
TEST_F(SettingsTest, TheConnectionSettingsAreTheTimeOutsAlone) {
    const bool shown = UserOptions().ShowLogo;
    store([shown](Registry& reg) {
        reg.writeInteger("LoginTimeout", 7);
        reg.writeInteger("QueryTimeout", 9);
        reg.writeInteger("ShowLogo", shown ? 0 : 1);
    });
    LoadConnectionSettings();
    EXPECT_EQ(LoginTimeoutSeconds(), 7);
    EXPECT_EQ(QueryTimeoutSeconds(), 9);
    EXPECT_EQ(UserOptions().ShowLogo, shown);
}

// The console installed: the programs in usr/bin, their language files in usr/share/qir-paperwell-manager.
class InstalledSettingsTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        for (const char* file : {"English.ini", "English.dlg", "Zh.ini", "Zh.dlg"})
            WriteFile(data + "/Language/" + file, ReadFile(path("app/Language/") + file));
        for (const char* sample : {"esample.qpw", "sample.qpw"}) {
            WriteFile(data + '/' + sample, QByteArray("installed ") + sample);
            QFile::setPermissions(data + '/' + sample, QFileDevice::ReadOwner | QFileDevice::ReadOther);
        }
        setEnv("XDG_DATA_HOME", path("home/data"));
        ASSERT_TRUE(QDir().mkpath(path("usr/bin")));
        InitAppDirInfo(AppDirInfo(), path("usr/bin/paperwell-manager"));
    }
    const QString data = path("usr/share/qir-paperwell-manager");
    const QString copies = path("home/data/qir-paperwell-manager"); // the user's own samples
};

TEST_F(InstalledSettingsTest, TheLanguageSkinsAndSamplesComeFromTheDataFolder) {
    setEnv("QPW_OEM_CODEPAGE", "936");
    LoadSettings();
    EXPECT_EQ(UserOptions().DlgLanFile, data + "/Language/Zh.dlg");
    EXPECT_EQ(LanCaptions().DlgError, "Cuowu");
    EXPECT_EQ(CurTheme().ThemeDir, data + "/Skins");
    EXPECT_TRUE(FindFileConnInfo(copies + "/esample.qpw"));
    EXPECT_TRUE(FindFileConnInfo(copies + "/sample.qpw"));
    SaveSettings();
    Registry reg;
    ASSERT_TRUE(reg.openKeyReadOnly(Key));
    EXPECT_EQ(reg.readString("DlgLanFile"), QString("Zh.dlg"));
    EXPECT_EQ(reg.readString("Path"), path("usr/bin"));
}

// The installed samples cannot be changed by their user: the history starts with the user's own copies, which the
// user may change and which are never made again over a change.
TEST_F(InstalledSettingsTest, TheHistoryStartsWithTheUsersOwnCopiesOfTheSamples) {
    WriteFile(copies + "/esample.qpw", "changed by the user");
    LoadSettings();
    EXPECT_EQ(ReadFile(copies + "/esample.qpw"), "changed by the user");
    EXPECT_EQ(ReadFile(copies + "/sample.qpw"), "installed sample.qpw");
    EXPECT_TRUE(QFileInfo(copies + "/sample.qpw").permissions().testFlag(QFileDevice::WriteOwner));
    EXPECT_TRUE(FindFileConnInfo(copies + "/sample.qpw"));
    EXPECT_FALSE(FindFileConnInfo(data + "/sample.qpw"));
}

// Beside the program the samples are the user's already: no copies.
TEST_F(SettingsTest, SamplesBesideTheProgramAreUsedInPlace) {
    setEnv("XDG_DATA_HOME", path("home/data"));
    InitAppDirInfo(AppDirInfo(), path("app/paperwell-manager"));
    LoadSettings();
    EXPECT_TRUE(FindFileConnInfo(path("app/esample.qpw")));
    EXPECT_FALSE(QFileInfo::exists(path("home/data/qir-paperwell-manager")));
}

// A language chosen by hand in an earlier run keeps its stored name, relative to whichever language folder is used.
TEST_F(InstalledSettingsTest, AStoredLanguageChoiceIsFoundInTheDataFolder) {
    storeLanguageChoice("Zh");
    EXPECT_TRUE(LoadSettings().isEmpty());
    EXPECT_EQ(UserOptions().VclLanFile, data + "/Language/Zh.ini");
    EXPECT_EQ(LanCaptions().DlgError, "Cuowu");
}

TEST_F(SettingsTest, StoredLanguagePaths) {
    const QString dir = path("app/Language");
    EXPECT_EQ(LanguageFileForStorage(dir + "/English.dlg", dir), "English.dlg");
    EXPECT_EQ(LanguageFileForStorage(path("app/Other/x.dlg"), dir), "../Other/x.dlg");
    EXPECT_EQ(LanguageFileForStorage(path("app"), dir), path("app"));
    EXPECT_EQ(LanguageFileForStorage(dir, dir), "");
}

TEST_F(SettingsTest, AStoredLanguageThatIsGoneFallsBackToTheDefaults) {
    storeLanguageChoice("Removed");
    MsgRecorder boxes;
    const QStringList problems = LoadSettings();
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].startsWith("Fatal error while loading language file: "));
    EXPECT_TRUE(boxes.boxes().isEmpty());       // the start-up shows it
    EXPECT_EQ(LanCaptions().DlgError, "Error"); // the built-in default
    EXPECT_EQ(GetLanStr("AddUserSuccess", "fallback"), "fallback");
}

TEST_F(SettingsTest, TheFontIsStoredInNinetySixBytes) {
    LoadSettings();
    TFontInfo& font = UserOptions().DefFont;
    SetDefaultFont(font, QString::fromUtf16(u"宋体"), 12, true, true, 0x0000FF);
    SaveSettings();
    {
        Registry reg;
        ASSERT_TRUE(reg.openKeyReadOnly(Key));
        const QByteArray bytes = reg.readBinary("DefFont").value_or(QByteArray());
        ASSERT_EQ(bytes.size(), 96);
        EXPECT_EQ(bytes.mid(92), QByteArray("\xff\x00\x00\x00", 4));    // the colour, little-endian
        EXPECT_EQ(bytes.mid(16, 4), QByteArray("\xbc\x02\x00\x00", 4)); // weight 700
    }
    const TFontInfo saved = font;
    LoadSettings();
    EXPECT_EQ(UserOptions().DefFont, saved);
    EXPECT_EQ(UserOptions().DefFont.pointSize(), 12);
}

TEST(FontInfo, DefaultFontRules) {
    TFontInfo f;
    SetDefaultFont(f, "", -1, false, false, -1);
    EXPECT_EQ(f.FaceName, "Verdana");
    EXPECT_EQ(f.pointSize(), 9);
    EXPECT_EQ(f.Height, -12);
    EXPECT_EQ(f.Weight, 400);
    EXPECT_EQ(f.Color, 0);
    EXPECT_EQ(f.CharSet, 1);
    SetDefaultFont(f, "Arial", 10, false, true, 0x123456);
    EXPECT_EQ(f.FaceName, "Arial");
    EXPECT_TRUE(f.Italic);
    EXPECT_EQ(f.Color, 0x123456);
    TFontInfo back;
    EXPECT_FALSE(TFontInfo::fromBytes(QByteArray(92, 0), back));
    ASSERT_TRUE(TFontInfo::fromBytes(f.toBytes(), back));
    EXPECT_EQ(back, f);
}

// ---------------------------------------------------------------------------------------------------------------
// The option table

// A value of the row's type that is not its default; numbers move by step, so that rows given different steps
// hold different values and a row bound to another row's field shows.
OptionValue changedValue(const OptionRow& row, qint32 step) {
    if (row.kind == OptionKind::Bool)
        return !std::get<bool>(row.def);
    if (row.kind == OptionKind::Secret)
        return std::get<QString>(row.def) + QStringLiteral("-changed");
    const qint32 def = std::get<qint32>(row.def);
    return def <= row.highest - step ? def + step : def - step;
}

// Gives every row's field its changed value, the SaveSettingsWhenExit row the value asked for; returns the values
// in the order of the rows.
QList<OptionValue> changeEveryOption(bool saveWhenExit) {
    const QList<OptionRow>& rows = OptionTable();
    QList<OptionValue> values;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const bool savingRow = std::string_view(rows[i].key) == "SaveSettingsWhenExit";
        values << (savingRow ? OptionValue(saveWhenExit) : changedValue(rows[i], qint32(i + 1)));
        rows[i].field.set(UserOptions(), values.last());
    }
    return values;
}

class OptionRowTest : public SettingsTest, public ::testing::WithParamInterface<OptionRow> {
protected:
    // Loads the settings with the row's field holding something other than expected, so that a skipped row shows.
    OptionValue loadRow(const OptionValue& expected) {
        const OptionRow& row = GetParam();
        row.field.set(UserOptions(), expected == row.def ? changedValue(row, 1) : row.def);
        LoadSettings();
        return row.field.get(UserOptions());
    }
};

TEST_P(OptionRowTest, AValueOfTheWrongKindIsDeletedAndReadsAsTheDefault) {
    const OptionRow& row = GetParam();
    store([&row](Registry& reg) {
        if (row.kind == OptionKind::Secret)
            reg.writeInteger(row.key, 7);
        else
            reg.writeString(row.key, "7");
    });
    EXPECT_EQ(loadRow(row.def), row.def);
    Registry reg;
    ASSERT_TRUE(reg.openKeyReadOnly(Key));
    EXPECT_FALSE(reg.valueExists(row.key));
}

std::string rowName(const ::testing::TestParamInfo<OptionRow>& info) {
    std::string name = info.param.key;
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Rows, OptionRowTest, ::testing::ValuesIn(OptionTable()), rowName);

using NumberRowTest = OptionRowTest;

// The bounds themselves are accepted; one past either bound reads as the default. A row without a range accepts
// every integer.
TEST_P(NumberRowTest, NumbersOutsideTheRangeReadAsTheDefault) {
    const OptionRow& row = GetParam();
    QList<std::pair<qint32, OptionValue>> cases = {{row.lowest, row.lowest}, {row.highest, row.highest}};
    if (row.lowest > std::numeric_limits<qint32>::min())
        cases.append({row.lowest - 1, row.def});
    if (row.highest < std::numeric_limits<qint32>::max())
        cases.append({row.highest + 1, row.def});
    for (const auto& [stored, expected] : cases) {
        SCOPED_TRACE(stored);
        store([&row, stored = stored](Registry& reg) { reg.writeInteger(row.key, stored); });
        EXPECT_EQ(loadRow(expected), expected);
    }
}

QList<OptionRow> numberRows() {
    QList<OptionRow> rows;
    std::copy_if(OptionTable().begin(), OptionTable().end(), std::back_inserter(rows),
                 [](const OptionRow& row) { return row.kind == OptionKind::Int; });
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Rows, NumberRowTest, ::testing::ValuesIn(numberRows()), rowName);

// The values are compared with those given, not read back through the rows, so that two rows sharing one field
// show.
TEST_F(SettingsTest, EveryOptionComesBackAfterASave) {
    LoadSettings();
    const QList<OptionValue> changed = changeEveryOption(true);
    SaveSettings();
    UserOptions() = TUserOptions{};
    SetLoginTimeoutSeconds(1);
    SetQueryTimeoutSeconds(1);
    LoadSettings();
    const QList<OptionRow>& rows = OptionTable();
    for (qsizetype i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].field.get(UserOptions()), changed[i]) << rows[i].key;
}

TEST_F(SettingsTest, WithSavingAtExitOffOnlyTheOptionsSavedAlwaysAreWritten) {
    LoadSettings();
    const QList<OptionValue> changed = changeEveryOption(false);
    SaveSettings();
    UserOptions() = TUserOptions{};
    LoadSettings();
    // An option either comes back as it was changed or was not written and reads as its default.
    QStringList written;
    const QList<OptionRow>& rows = OptionTable();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const OptionValue loaded = rows[i].field.get(UserOptions());
        if (loaded == rows[i].def)
            continue;
        EXPECT_EQ(loaded, changed[i]) << rows[i].key;
        written << rows[i].key;
    }
    EXPECT_EQ(written, (QStringList{"AutoSetLanguage", "SaveSettingsWhenExit"}));
}

} // namespace
