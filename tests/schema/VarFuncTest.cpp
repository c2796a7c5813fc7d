/*
 * Tests the variable helpers: value checks by type, type names and editors, the date format across
 * locales, the count of changed lines, and the live save on SQLite and MariaDB. Each save test
 * builds the dbinfo table with MakeVarTable in SetUp and edits lines with WithValue, which also
 * marks them changed. It then calls SaveVarList or SetDatabaseVar and compares the stored row, the
 * connection's VarList and a fresh reload. A refused save must leave the rows and VarList as they
 * were, and no save may leave a transaction open.
 */
#include "schema/VarFunc.h"
#include "VarTestData.h"

#include <QLocale>

namespace {

// ---------------------------------------------------------------------------------------------------------------
// The checks of the value types

struct CheckCase {
    // Also the gtest parameter name, so each case needs a distinct name made of letters, digits
    // and underscores.
    const char* name;
    // Code 7 has no named type; its case expects every value to pass.
    quint8 vtype;
    const char* value;
    bool valid;
};

class VarCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(VarCheckTest, ValueAgainstItsType) {
    const CheckCase& c = GetParam();
    EXPECT_EQ(CheckVarValue(c.vtype, QString::fromUtf8(c.value)), c.valid);
}

// The integer rule these cases pin: an optional sign, ASCII digits only, within 32 bits. So
// 2147483647 and -2147483648 pass, 2147483648 fails, and blanks, decimals, hex and full-width
// digits fail. Other types accept anything, even "someday" as a date, although SetDatabaseVar
// refuses such a date.
INSTANTIATE_TEST_SUITE_P(
    Types, VarCheckTest,
    ::testing::Values(
        CheckCase{"IntegerPlain", vtInteger, "12", true}, CheckCase{"IntegerNegative", vtInteger, "-5", true},
        CheckCase{"IntegerPlusSign", vtInteger, "+7", true}, CheckCase{"IntegerLargest", vtInteger, "2147483647", true},
        CheckCase{"IntegerSmallest", vtInteger, "-2147483648", true},
        CheckCase{"IntegerTooLarge", vtInteger, "2147483648", false},
        CheckCase{"IntegerWithLetter", vtInteger, "12a", false}, CheckCase{"IntegerEmpty", vtInteger, "", false},
        CheckCase{"IntegerLeadingBlank", vtInteger, " 12", false},
        CheckCase{"IntegerTrailingBlank", vtInteger, "12 ", false},
        CheckCase{"IntegerDecimal", vtInteger, "1.5", false}, CheckCase{"IntegerHex", vtInteger, "0x10", false},
        CheckCase{"IntegerFullWidthDigits", vtInteger, "１２", false},
        CheckCase{"IntegerListPlain", vtIntegerList, "3", true},
        CheckCase{"IntegerListWithLetter", vtIntegerList, "x3", false},
        CheckCase{"StringAnything", vtString, "12a", true}, CheckCase{"StringEmpty", vtString, "", true},
        CheckCase{"StringListAnything", vtStringList, "Win32 or not", true},
        CheckCase{"MemoAnything", vtMemo, "a, b; 'c'", true}, CheckCase{"DateNotADate", vtDate, "someday", true},
        CheckCase{"NoneAnything", vtNone, "x", true}, CheckCase{"UnknownCode", 7, "12a", true}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------------------
// Names and editors of the types

struct TypeCase {
    const char* name;
    quint8 vtype;
    const char* english;
    const char* chinese;
    TVarEditorKind editor;
    // Codes 11 and 2 expect the current value first; code 11 adds three fixed entries.
    QStringList items; // for the value "v"
};

class VarTypeTest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(VarTypeTest, NameAndEditor) {
    const TypeCase& c = GetParam();
    // Code pages 437 and 950 both expect the English name; only 936 expects the Chinese one.
    EXPECT_EQ(VarTypeName(c.vtype, 437), QString::fromUtf8(c.english));
    EXPECT_EQ(VarTypeName(c.vtype, 950), QString::fromUtf8(c.english));
    EXPECT_EQ(VarTypeName(c.vtype, 936), QString::fromUtf8(c.chinese));
    EXPECT_EQ(VarEditorKind(c.vtype), c.editor);
    EXPECT_EQ(VarEditorItems(c.vtype, "v"), c.items);
}

// Codes 10 and 11 share the names of 0 and 1 but expect a combo box; codes 4 and 12 expect no name
// and no editor.
INSTANTIATE_TEST_SUITE_P(Types, VarTypeTest,
                         ::testing::Values(TypeCase{"Integer", 0, "Integer", "整数", TVarEditorKind::LineEdit, {}},
                                           TypeCase{"IntegerList", 10, "Integer", "整数", TVarEditorKind::ComboBox, {}},
                                           TypeCase{"String", 1, "String", "字符串", TVarEditorKind::LineEdit, {}},
                                           TypeCase{"StringList",
                                                    11,
                                                    "String",
                                                    "字符串",
                                                    TVarEditorKind::ComboBox,
                                                    {"v", "Standard", "Additional", "Win32"}},
                                           TypeCase{"Memo", 2, "Memo", "备注", TVarEditorKind::ComboBox, {"v"}},
                                           TypeCase{"Date", 3, "Date", "日期", TVarEditorKind::DatePicker, {}},
                                           TypeCase{"None", 255, "None", "未知", TVarEditorKind::None, {}},
                                           TypeCase{"Code4", 4, "", "", TVarEditorKind::None, {}},
                                           TypeCase{"Code12", 12, "", "", TVarEditorKind::None, {}}),
                         [](const ::testing::TestParamInfo<TypeCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------------------
// Dates and counting

class VarDateFormatTest : public ::testing::TestWithParam<const char*> {
protected:
    // Restores the default locale so that later tests do not run under the locale set here.
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

TEST_P(VarDateFormatTest, KeepsTheCenturyOfEveryDate) {
    QLocale::setDefault(QLocale(QString::fromLatin1(GetParam())));
    const QString format = VarDateFormat();
    // 1931 and 2031 differ only in the century, so a format with a two-digit year cannot
    // round-trip both.
    for (const QDate date : {QDate(1999, 12, 31), QDate(2031, 1, 2), QDate(1931, 6, 15)}) {
        const QString text = date.toString(format);
        EXPECT_EQ(QDate::fromString(text, format), date) << qPrintable(format) << " " << qPrintable(text);
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, VarDateFormatTest, ::testing::Values("en_US", "de_DE", "zh_CN", "C"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST(VarListTest, CountsTheLinesMarkedChanged) {
    // The last field is the changed mark: a and c set it and the count is 2; counting by the sixth
    // field would give 1.
    TVarInfo a{1, 0, "MaxFileSize", "12", "Max file size(M)", false, true};
    // Commas in the name, value and info must survive the line form for VarInfosOf to return b
    // unchanged.
    TVarInfo b{2, 1, "Title, long", "a,b", "has, commas", false, false};
    TVarInfo c{3, 1, "Other", "x", "", true, true};
    const QStringList list{VarInfoToLine(a), VarInfoToLine(b), VarInfoToLine(c)};
    EXPECT_EQ(CountChangedVars(list), 2);
    EXPECT_EQ(CountChangedVars({VarInfoToLine(b)}), 0);
    EXPECT_EQ(VarInfosOf(list), (QList<TVarInfo>{a, b, c}));
}

// ---------------------------------------------------------------------------------------------------------------
// The save, live on each engine

class VarSaveTest : public DbTestEnv {
protected:
    void SetUp() override {
        DbTestEnv::SetUp();
        // A skipped or failed base setup returns before any database is opened.
        if (IsSkipped() || HasFatalFailure())
            return;
        c = openDatabase();
        ASSERT_TRUE(c && c->Connected());
        // MakeVarTable asserts, so a failure there ends SetUp with a fatal failure.
        MakeVarTable(*c);
    }
    void TearDown() override {
        // The connection is released before the base class tears down the test environment.
        c.reset();
        DbTestEnv::TearDown();
    }
    // The list as the database holds it now.
    QStringList reloaded() {
        TConnInfo& conn = *c;
        const QStringList kept = conn.VarList;
        // ReloadVarList replaces conn.VarList, so the list is saved before the reload and put back
        // afterwards. The test's later checks then still see the list the save left.
        ReloadVarList(conn);
        QStringList fresh = conn.VarList;
        conn.VarList = kept;
        return fresh;
    }
    // Reloaded lines carry no changed mark, so edited lines are compared only after their marks
    // are cleared.
    static QStringList withoutMarks(QStringList list) {
        for (QString& line : list) {
            TVarInfo v = LineToVarInfo(line);
            v.Changed = false;
            line = VarInfoToLine(v);
        }
        return list;
    }

    TConnInfoPtr c;
};

TEST_P(VarSaveTest, ValuesAreStoredAsTyped) {
    // Covers quotes, SQL text, a comma and backslash, a null string and exactly 30 characters. The
    // last value is 2 plus 28 characters, 30 in all, but 58 UTF-16 units because each astral
    // character takes two.
    const QStringList values{"12",
                             "O'Brien's \"quoted\" value",
                             "'; drop table dbinfo; --",
                             "a,b\\c",
                             QString(),
                             QString(30, u'x'),
                             QString::fromUtf8("奇尔") + QString::fromUcs4(U"\U0001F4C1").repeated(28)};
    for (const QString& value : values) {
        SCOPED_TRACE(value.toStdString());
        // Each edit starts from the list the previous save left on the connection.
        const QStringList edited = WithValue(c->VarList, "Title", value);
        SaveVarList(*c, edited);
        // Row 2 is Title in MakeVarTable.
        EXPECT_EQ(StoredValue(*c, 2), value);
        // The connection keeps the edited lines, marks included; the database holds the same values.
        EXPECT_EQ(c->VarList, edited);
        EXPECT_EQ(reloaded(), withoutMarks(edited));
        EXPECT_FALSE(c->Conn->inTransaction());
    }
}

TEST_P(VarSaveTest, OnlyLinesMarkedChangedAreWritten) {
    // Another program changes both values after the list was read; the list marks only Title as changed.
    StoreValue(*c, 1, "7");
    StoreValue(*c, 2, "Theirs");
    QStringList list = WithValue(c->VarList, "Title", "Mine");
    SaveVarList(*c, list);
    // MaxFileSize is not marked, so the other program's 7 survives; row 0 keeps "1".
    EXPECT_EQ(StoredValue(*c, 1), "7");
    EXPECT_EQ(StoredValue(*c, 2), "Mine");
    EXPECT_EQ(StoredValue(*c, 0), "1");
    // VarList keeps the passed lines, including MaxFileSize's old "0", rather than the 7 held in
    // the database.
    EXPECT_EQ(c->VarList, list);

    // A list without marks writes nothing at all.
    StoreValue(*c, 2, "Theirs again");
    // Without marks, Title keeps the other program's value.
    SaveVarList(*c, withoutMarks(list));
    EXPECT_EQ(StoredValue(*c, 2), "Theirs again");
}

TEST_P(VarSaveTest, TooLongValueIsRefusedAndNothingIsWritten) {
    const QStringList before = c->VarList;
    // The first change fits; the second is one character too long for the 30 of vvalue.
    const QStringList edited = WithValue(WithValue(before, "MaxFileSize", "12"), "Title", QString(31, u'y'));
    try {
        SaveVarList(*c, edited);
        FAIL() << "a value of 31 characters was accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains("Data too long for column 'vvalue'")) << e.what();
    }
    // The fitting MaxFileSize change is not written either: the save succeeds entirely or not at
    // all.
    EXPECT_EQ(StoredValue(*c, 1), "0");
    EXPECT_EQ(StoredValue(*c, 2), "Old");
    EXPECT_EQ(c->VarList, before);
    EXPECT_FALSE(c->Conn->inTransaction());

    // Counted in characters, not in UTF-16 units: 31 characters of which some lie outside the basic plane.
    const QString astral = QString::fromUcs4(U"\U0001F4C1").repeated(31);
    EXPECT_THROW(SaveVarList(*c, WithValue(before, "Title", astral)), EDatabaseError);
    EXPECT_EQ(StoredValue(*c, 2), "Old");
}

// Session modes are MariaDB's.
class VarSaveMariaDbTest : public VarSaveTest {};

TEST_P(VarSaveMariaDbTest, LaxSessionStillRefusesTooLongValues) {
    const QString lax = "NO_BACKSLASH_ESCAPES";
    // This mode drops strict mode, under which MariaDB would otherwise truncate a long value with
    // a warning instead of failing.
    ExecSQLText(*c, "SET SESSION sql_mode = '" + lax + "'", false);
    auto sessionMode = [this] {
        TMyQuery queryB(*c->Conn);
        OpenSQLText(queryB, "select @@SESSION.sql_mode as m", false);
        return queryB.asString("m");
    };
    const QStringList before = c->VarList;
    EXPECT_THROW(SaveVarList(*c, WithValue(before, "Title", QString(31, u'z'))), EDatabaseError);
    EXPECT_EQ(StoredValue(*c, 2), "Old");
    EXPECT_EQ(c->VarList, before);
    // The failed save leaves the session's mode as the test set it.
    EXPECT_EQ(sessionMode(), lax);

    SaveVarList(*c, WithValue(before, "Title", "Fits"));
    EXPECT_EQ(StoredValue(*c, 2), "Fits");
    EXPECT_EQ(sessionMode(), lax);
}

TEST_P(VarSaveTest, SetOneVariableWithTheEditorsRules) {
    // Due dates are written in the editor's own format, so a valid date must round-trip through
    // VarDateFormat.
    const QString firstDue = QDate(2026, 1, 2).toString(VarDateFormat());
    const QString laterDue = QDate(2027, 11, 30).toString(VarDateFormat());
    // Row 4 has type 3, a date; the reload adds it to VarList so SetDatabaseVar can find it.
    ExecSQLText(*c, "insert into dbinfo(id,vname,vtype,vvalue,vinfo,vreadonly) values(4,'Due',3,?,'A date',0)", false,
                {firstDue});
    ReloadVarList(*c);
    struct Case {
        const char* name;
        QString value;
        TSetVarResult result;
        int id;
        QString stored; // the row's value afterwards
    };
    // The cases show that names match regardless of case, that a repeated value returns Unchanged,
    // and that row 0 is read-only. They also show that type 255 cannot be edited and that refused
    // values leave the earlier value in place.
    const QList<Case> cases{
        {"maxfilesize", "25", TSetVarResult::Saved, 1, "25"},
        {"MaxFileSize", "25", TSetVarResult::Unchanged, 1, "25"},
        {"MaxFileSize", "12a", TSetVarResult::InvalidValue, 1, "25"},
        {"0", "0", TSetVarResult::ReadOnly, 0, "1"},
        {"Hidden", "y", TSetVarResult::NotEditable, 3, "x"},
        {"Nothing", "1", TSetVarResult::NotFound, 1, "25"},
        {"Title", "It's mine", TSetVarResult::Saved, 2, "It's mine"},
        // A date is a date in the editor's date format, or it is refused.
        {"Due", "not a date", TSetVarResult::InvalidValue, 4, firstDue},
        {"Due", "", TSetVarResult::InvalidValue, 4, firstDue},
        {"Due", laterDue, TSetVarResult::Saved, 4, laterDue},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.name) + " = " + k.value.toStdString());
        EXPECT_EQ(SetDatabaseVar(*c, k.name, k.value), k.result);
        EXPECT_EQ(StoredValue(*c, k.id), k.stored);
        // The connection's value must follow the stored row; an unknown name yields an empty
        // string.
        EXPECT_EQ(c->GetVarInfoVStr(QString::fromUtf8(k.name)),
                  k.result == TSetVarResult::NotFound ? QString() : k.stored);
    }
    // A value too long for the column throws instead of returning a result code, and the cached
    // value stays unchanged.
    EXPECT_THROW(SetDatabaseVar(*c, "Title", QString(31, u'q')), EDatabaseError);
    EXPECT_EQ(c->GetVarInfoVStr("Title"), "It's mine");
}

// The MariaDB-only suite holds the session-mode test, which has no SQLite equivalent.
INSTANTIATE_TEST_SUITE_P(Engines, VarSaveTest, ::testing::Values(TEngine::SQLite, TEngine::MariaDB), EngineName);
INSTANTIATE_TEST_SUITE_P(Engines, VarSaveMariaDbTest, ::testing::Values(TEngine::MariaDB), EngineName);

} // namespace
