/*
 * Checks the typed readers and writers built on Registry: an integer, flag or string read with a
 * default, a bounded integer read, writing or deleting a string, and clearing a key's values. A
 * value of the wrong kind reads as the default and is deleted when the caller asks for that. Each
 * case stores in one Registry, reads in a second and inspects in a third, so each step sees what
 * the previous one saved.
 */
#include "support/RegValues.h"
#include "common/TestEnv.h"

#include <functional>

namespace {

// The manager's settings key, the same one AppRegKey gives.
const QString Key = QStringLiteral("Software\\Qir Paperwell Manager");

using RegValuesTest = TestEnv;

// How the value "V" is stored before the read.
enum class Stored { Absent, Text, EmptyText, Integer, Zero, Binary };

// Zero and Integer are separate because a flag reads 0 as false. Text and Binary supply wrong-kind
// values for the integer readers, and Integer supplies one for the string reader.
void store(Registry& reg, Stored how) {
    switch (how) {
    case Stored::Absent:
        break;
    case Stored::Text:
        reg.writeString("V", "abc");
        break;
    case Stored::EmptyText:
        reg.writeString("V", "");
        break;
    case Stored::Integer:
        reg.writeInteger("V", 42);
        break;
    case Stored::Zero:
        reg.writeInteger("V", 0);
        break;
    case Stored::Binary:
        reg.writeBinary("V", "\x01");
        break;
    }
}

struct ReadCase {
    const char* label;
    Stored stored;
    // What the read lambda passes on as the delete flag; the lambdas repeat it as a literal.
    bool deleteWrongType;
    std::function<QString(Registry&)> read; // the result as text
    QString expected;
    // Whether V must still exist after the read.
    bool stillThere;
};

class TypedReadTest : public TestEnv, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(TypedReadTest, GivesTheValueOrTheDefault) {
    const ReadCase& c = GetParam();
    {
        Registry reg;
        ASSERT_TRUE(reg.openKey(Key, true));
        store(reg, c.stored);
    }
    {
        Registry reg;
        ASSERT_TRUE(reg.openKey(Key, true));
        EXPECT_EQ(c.read(reg), c.expected);
    }
    Registry reg;
    ASSERT_TRUE(reg.openKey(Key, false));
    EXPECT_EQ(reg.valueExists("V"), c.stillThere);
}

// Each helper turns its reader's result into text, so one table can hold integer, flag and string
// reads. The defaults are 7, true and def.
QString intDef(Registry& r, bool del) { return QString::number(ReadIntDef(r, "V", 7, del)); }
QString boolDef(Registry& r, bool del) { return ReadBoolDef(r, "V", true, del) ? "true" : "false"; }
QString strDef(Registry& r, bool del) { return ReadStrDef(r, "V", "def", del); }

// An absent or wrong-kind value gives the default, and a wrong-kind value is removed only when
// deletion is asked for. An empty string also gives the default but is of the right kind, so it is
// kept. A flag is true for any non-zero integer, such as 42.
INSTANTIATE_TEST_SUITE_P(
    Reads, TypedReadTest,
    ::testing::Values(
        ReadCase{"IntAbsent", Stored::Absent, true, [](Registry& r) { return intDef(r, true); }, "7", false},
        ReadCase{"IntStored", Stored::Integer, true, [](Registry& r) { return intDef(r, true); }, "42", true},
        ReadCase{"IntFromTextDeleted", Stored::Text, true, [](Registry& r) { return intDef(r, true); }, "7", false},
        ReadCase{"IntFromTextKept", Stored::Text, false, [](Registry& r) { return intDef(r, false); }, "7", true},
        ReadCase{"IntFromBinaryDeleted", Stored::Binary, true, [](Registry& r) { return intDef(r, true); }, "7", false},
        ReadCase{"BoolZeroIsFalse", Stored::Zero, true, [](Registry& r) { return boolDef(r, true); }, "false", true},
        ReadCase{"BoolNonZeroIsTrue", Stored::Integer, true, [](Registry& r) { return boolDef(r, true); }, "true",
                 true},
        ReadCase{"BoolFromTextDeleted", Stored::Text, true, [](Registry& r) { return boolDef(r, true); }, "true",
                 false},
        ReadCase{"StrStored", Stored::Text, true, [](Registry& r) { return strDef(r, true); }, "abc", true},
        ReadCase{"StrEmptyGivesDefault", Stored::EmptyText, true, [](Registry& r) { return strDef(r, true); }, "def",
                 true},
        ReadCase{"StrFromIntegerDeleted", Stored::Integer, true, [](Registry& r) { return strDef(r, true); }, "def",
                 false},
        ReadCase{"StrFromIntegerKept", Stored::Integer, false, [](Registry& r) { return strDef(r, false); }, "def",
                 true}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.label); });

// Values from 1 to 100 inclusive are returned as stored. Values outside that range, such as 0, 101
// or -5, give the default 12.
TEST_F(RegValuesTest, ReadIntRangeAcceptsItsBoundsOnly) {
    const std::pair<qint32, qint32> cases[] = {{0, 12}, {1, 1}, {100, 100}, {101, 12}, {-5, 12}, {55, 55}};
    for (auto [stored, expected] : cases) {
        Registry reg;
        ASSERT_TRUE(reg.openKey(Key, true));
        reg.writeInteger("MaxDBHistoryList", stored);
        EXPECT_EQ(ReadIntRange(reg, "MaxDBHistoryList", 1, 100, 12, true), expected) << stored;
    }
}

// A number written as text is not converted, even a valid one such as 20. It is of the wrong kind,
// so it is deleted and the default 12 is returned.
TEST_F(RegValuesTest, AHistoryLengthStoredAsTextIsDeletedAndReadAsItsDefault) {
    {
        Registry reg;
        ASSERT_TRUE(reg.openKey(Key, true));
        reg.writeString("MaxDBHistoryList", "20");
    }
    {
        Registry reg;
        ASSERT_TRUE(reg.openKey(Key, true));
        EXPECT_EQ(ReadIntRange(reg, "MaxDBHistoryList", 1, 100, 12, true), 12);
    }
    Registry reg;
    ASSERT_TRUE(reg.openKey(Key, false));
    EXPECT_FALSE(reg.valueExists("MaxDBHistoryList"));
}

// An empty string is written as it is unless the last argument allows deletion, while a non-empty
// string is written either way.
TEST_F(RegValuesTest, WriteStrOrDeleteDeletesOnlyWhenAskedAndEmpty) {
    Registry reg;
    ASSERT_TRUE(reg.openKey(Key, true));
    reg.writeString("Pwd", "x");
    WriteStrOrDelete(reg, "Pwd", "", false);
    EXPECT_EQ(reg.readString("Pwd"), QString(""));
    WriteStrOrDelete(reg, "Pwd", "y", true);
    EXPECT_EQ(reg.readString("Pwd"), QString("y"));
    WriteStrOrDelete(reg, "Pwd", "", true);
    EXPECT_FALSE(reg.valueExists("Pwd"));
}

// Only the values of the given key go. The subkey Entry and its own values survive.
TEST_F(RegValuesTest, ClearKeyValuesEmptiesTheKeyButKeepsSubkeys) {
    {
        Registry reg;
        ASSERT_TRUE(reg.openKey(Key + "\\DBPool\\Entry", true));
        reg.writeString("Server", "s");
        // A leading backslash starts the path from the root instead of from the key that is open.
        ASSERT_TRUE(reg.openKey("\\" + Key + "\\DBPool", true));
        reg.writeString("A", "1");
        reg.writeInteger("B", 2);
    }
    EXPECT_TRUE(ClearKeyValues(Registry::CurrentUser, Key + "\\DBPool"));
    Registry reg;
    ASSERT_TRUE(reg.openKey(Key + "\\DBPool", false));
    EXPECT_TRUE(reg.valueNames().isEmpty());
    EXPECT_EQ(reg.keyNames(), QStringList{"Entry"});
    ASSERT_TRUE(reg.openKey("Entry", false));
    EXPECT_EQ(reg.readString("Server"), QString("s"));
}

// For a missing key, ClearKeyValues fails and creates neither that key nor its parents.
TEST_F(RegValuesTest, ClearKeyValuesDoesNotCreateAMissingKey) {
    EXPECT_FALSE(ClearKeyValues(Registry::CurrentUser, Key + "\\DBPool"));
    Registry reg;
    EXPECT_FALSE(reg.keyExists(Key));
}

} // namespace
