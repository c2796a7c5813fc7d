/*
 * Checks the per-engine SQL dialect helpers against a table of database codes. The first suite
 * covers the column type names and the key and table fragments; a separate test covers the
 * null-test and default clauses, and the last suite covers the yes/no answers a TDBInfo gives
 * about its engine. Every parameterised case builds its TDBInfo through database() from a numeric
 * type code plus the SQLite flag, so both suites start from the same two inputs. A case with code
 * 0 and the flag set is a SQLite file stored under the Access code, and the expectations treat it
 * like code 6 for types and fragments. Each case's label becomes its test name through the last
 * argument of INSTANTIATE_TEST_SUITE_P.
 */
#include "db/DBSQLFunc.h"

#include <gtest/gtest.h>

namespace {

// Only the type code and the SQLite flag are set. Every other TDBInfo field keeps its default, so
// each expectation can depend on just these two inputs.
TDBInfo database(qint8 code, bool sqliteFormat = false) {
    TDBInfo d;
    d.DBType = code;
    d.SqliteFormat = sqliteFormat;
    return d;
}

// One row of the dialect table. The names list must follow the order in which the test packs the
// TDBDataType fields; swapping that order would make every row fail.
struct TypeCase {
    const char* label;
    qint8 code;
    bool sqlite;
    QStringList names; // Str, Date, Blob, Int, Byte, Numeric
    QString identity;  // the auto-numbered key
    QString tableOptions;
};

class DialectTest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(DialectTest, TypesAndFragmentsFollowTheEngine) {
    const TDBInfo d = database(GetParam().code, GetParam().sqlite);
    const TDBDataType dt = GetDBDataType(d);
    // Packing the six type names into one list makes a mismatch print all six at once, instead of
    // stopping at the first field that differs.
    EXPECT_EQ(QStringList({dt.StrType, dt.DateType, dt.BlobType, dt.IntType, dt.ByteType, dt.NumericType}),
              GetParam().names);
    const TSQLStrConst sc = GetSQLStrConst(d);
    EXPECT_EQ(sc.SCPrimaryKeyIdentity, GetParam().identity);
    EXPECT_EQ(sc.SCTableOptions, GetParam().tableOptions);
    // The same on every engine.
    EXPECT_EQ(sc.SCPrimaryKey, " PRIMARY KEY ");
    EXPECT_EQ(sc.SCUniqueNotNull, " UNIQUE Not Null ");
    EXPECT_EQ(sc.SCNull, " Null ");
    EXPECT_EQ(sc.SCNotNull, " Not Null ");
    EXPECT_EQ(sc.SCUnique, " UNIQUE ");
    // SCTableType is expected to be empty for every engine, MariaDB included, whose charset text
    // is in SCTableOptions instead.
    EXPECT_TRUE(sc.SCTableType.isEmpty());
}

// Shared by the two SQLite rows, so code 6 and code 0 with the SQLite flag must give the very same
// type names.
const QStringList SQLiteNames{"nvarchar", "datetime", "blob", "integer", "smallint", "decimal"};

INSTANTIATE_TEST_SUITE_P(
    Engines, DialectTest,
    ::testing::Values(TypeCase{"Access",
                               0,
                               false,
                               {"string", "datetime", "oleobject", "integer", "smallint", "decimal"},
                               " COUNTER PRIMARY KEY ",
                               ""},
                      TypeCase{"SqlServer",
                               1,
                               false,
                               {"nvarchar", "datetime", "image", "int", "smallint", "decimal"},
                               " int PRIMARY KEY Identity ",
                               ""},
                      TypeCase{"MariaDB",
                               5,
                               false,
                               {"varchar", "datetime", "longblob", "int", "smallint", "decimal"},
                               " int AUTO_INCREMENT PRIMARY KEY ",
                               " DEFAULT CHARSET=utf8mb4"},
                      TypeCase{"SQLite", 6, false, SQLiteNames, " Integer PRIMARY KEY ", ""},
                      TypeCase{"SQLiteFile", 0, true, SQLiteNames, " Integer PRIMARY KEY ", ""},
                      TypeCase{"Oracle", 2, false, {"", "", "", "", "", ""}, "  PRIMARY KEY Identity ", ""}),
    [](const ::testing::TestParamInfo<TypeCase>& info) { return std::string(info.param.label); });

// Null tests differ by dialect. SQL Server uses isnull with a fallback, while MariaDB and SQLite
// by code use ifnull. A SQLite file gets a plain "is null", and an Access file gets a one-argument
// isnull. The last two forms leave the fallback value out of the result.
TEST(DBSQLFunc, NullTests) {
    EXPECT_EQ(IntNullTest(database(1), "acc", 0), " isnull(acc,0)=0 ");
    // The fallback appears on both sides of the comparison: with 3 the text is ifnull(acc,3)=3. A
    // null therefore tests true, and so does a stored 3.
    EXPECT_EQ(IntNullTest(database(5), "acc", 3), " ifnull(acc,3)=3 ");
    EXPECT_EQ(IntNullTest(database(6), "acc", 0), " ifnull(acc,0)=0 ");
    EXPECT_EQ(IntNullTest(database(0, true), "acc", 0), " (acc is null ) ");
    EXPECT_EQ(IntNullTest(database(0), "acc", 0), " (isnull(acc) ) ");
    EXPECT_EQ(StrNullTest(database(1), "kz1", "x"), " isnull(kz1,'x')='x' ");
    // A quote inside the value is doubled at both places, so O'Neil is written as 'O''Neil' and
    // the literal stays well formed.
    EXPECT_EQ(StrNullTest(database(1), "kz1", "O'Neil"), " isnull(kz1,'O''Neil')='O''Neil' ");
    EXPECT_EQ(StrNullTest(database(0, true), "kz1", "x"), " (kz1 is null ) ");
    // Without a default only one space comes back, so callers can splice the result in either way.
    // With a default, the number is written as it is, minus sign included.
    EXPECT_EQ(DefaultClause(false, 5), " ");
    EXPECT_EQ(DefaultClause(true, -1), " Default -1 ");
}

struct EngineCase {
    const char* label;
    qint8 code;
    bool sqlite;
    TDbEngine engine;
    // Expected answers of the engine predicates, in the order in which the test checks them.
    bool isFile, hasLogins, keepsPermissions, tableStatementsCommit;
};

class EngineTest : public ::testing::TestWithParam<EngineCase> {};

// Every question about the engine has one answer per database.
TEST_P(EngineTest, OneAnswerPerDatabase) {
    const EngineCase& e = GetParam();
    const TDBInfo d = database(e.code, e.sqlite);
    EXPECT_EQ(d.engine(), e.engine);
    EXPECT_EQ(d.isFile(), e.isFile);
    EXPECT_EQ(d.hasLogins(), e.hasLogins);
    EXPECT_EQ(d.keepsPermissions(), e.keepsPermissions);
    EXPECT_EQ(d.tableStatementsCommit(), e.tableStatementsCommit);
}

// Code 0 alone is an Access file, but the SQLite flag turns the same code into the Sqlite engine.
// The two SQLite rows differ only in keepsPermissions: true by code 6, false for the flagged file.
// MariaDB is the only row whose table statements commit.
INSTANTIATE_TEST_SUITE_P(
    Engines, EngineTest,
    ::testing::Values(EngineCase{"Access", 0, false, TDbEngine::AccessFile, true, false, false, false},
                      EngineCase{"SQLiteFileOfTypeZero", 0, true, TDbEngine::Sqlite, true, false, false, false},
                      EngineCase{"SqlServer", 1, false, TDbEngine::SqlServer, false, true, true, false},
                      EngineCase{"MariaDB", 5, false, TDbEngine::MySql, false, true, true, true},
                      EngineCase{"SQLite", 6, false, TDbEngine::Sqlite, true, false, true, false},
                      EngineCase{"Oracle", 2, false, TDbEngine::Unsupported, false, false, true, false}),
    [](const ::testing::TestParamInfo<EngineCase>& info) { return std::string(info.param.label); });

} // namespace
