#include "db/DBSQLFunc.h"
#include "common/TestEnv.h"

#include <QFile>

namespace {

struct TypeCase {
    const char* label;
    qint8 code;
    bool sqlite;
    QStringList names; // Str, Date, Blob, Int, Byte, Numeric
    QString uniqueNotNull;
};

class DataTypeTest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(DataTypeTest, NamesFollowTheEngine) {
    TDBDataType dt;
    GetDBDataType(dt, GetParam().code, GetParam().sqlite);
    EXPECT_EQ(QStringList({dt.StrType, dt.DateType, dt.BlobType, dt.IntType, dt.ByteType, dt.NumericType}),
              GetParam().names);
    EXPECT_EQ(dt.StrUniqueNotNull, GetParam().uniqueNotNull);
    EXPECT_TRUE(dt.StrTableType.isEmpty());
}

const QStringList SQLiteNames{"nvarchar", "datetime", "blob", "integer", "smallint", "decimal"};

INSTANTIATE_TEST_SUITE_P(
    Engines, DataTypeTest,
    ::testing::Values(
        TypeCase{
            "Access", 0, false, {"string", "datetime", "oleobject", "integer", "smallint", "decimal"}, " PRIMARY KEY,"},
        TypeCase{
            "SqlServer", 1, false, {"nvarchar", "datetime", "image", "int", "smallint", "decimal"}, " PRIMARY KEY,"},
        TypeCase{"MariaDB", 5, false, {"varchar", "datetime", "longblob", "int", "smallint", "decimal"}, ""},
        TypeCase{"SQLite", 6, false, SQLiteNames, ""}, TypeCase{"SQLiteFile", 0, true, SQLiteNames, " PRIMARY KEY,"},
        TypeCase{"Oracle", 2, false, {"", "", "", "", "", ""}, ""}),
    [](const ::testing::TestParamInfo<TypeCase>& info) { return std::string(info.param.label); });

TEST(DBSQLFunc, ClauseFragments) {
    SetSQLStrConst(1, false);
    EXPECT_EQ(SQLStrConst().SCPrimaryKeyIdentity, " int PRIMARY KEY Identity ");
    EXPECT_EQ(SQLStrConst().SCPrimaryKey, " PRIMARY KEY ");
    EXPECT_EQ(SQLStrConst().SCUniqueNotNull, " UNIQUE Not Null ");
    EXPECT_EQ(SQLStrConst().SCNull, " Null ");
    EXPECT_EQ(SQLStrConst().SCNotNull, " Not Null ");
    EXPECT_EQ(SQLStrConst().SCUnique, " UNIQUE ");
    EXPECT_TRUE(SQLStrConst().SCTableType.isEmpty());
    SetSQLStrConst(2, false);
    EXPECT_EQ(SQLStrConst().SCPrimaryKeyIdentity, "  PRIMARY KEY Identity ");
    SetSQLStrConst(0, false);
    EXPECT_EQ(SQLStrConst().SCPrimaryKeyIdentity, " COUNTER PRIMARY KEY ");
    SetSQLStrConst(0, true);
    EXPECT_EQ(SQLStrConst().SCPrimaryKeyIdentity, " Integer PRIMARY KEY ");
    SetSQLStrConst(5, false);
    EXPECT_EQ(SQLStrConst().SCPrimaryKeyIdentity, " int AUTO_INCREMENT PRIMARY KEY ");
}

TEST(DBSQLFunc, NullTests) {
    EXPECT_EQ(IntNullTest(1, false, "acc", 0), " isnull(acc,0)=0 ");
    EXPECT_EQ(IntNullTest(5, false, "acc", 3), " ifnull(acc,3)=3 ");
    EXPECT_EQ(IntNullTest(6, false, "acc", 0), " ifnull(acc,0)=0 ");
    EXPECT_EQ(IntNullTest(0, true, "acc", 0), " (acc is null ) ");
    EXPECT_EQ(IntNullTest(0, false, "acc", 0), " (isnull(acc) ) ");
    EXPECT_EQ(StrNullTest(1, false, "kz1", "x"), " isnull(kz1,'x')='x' ");
    EXPECT_EQ(StrNullTest(1, false, "kz1", "O'Neil"), " isnull(kz1,'O''Neil')='O''Neil' ");
    EXPECT_EQ(StrNullTest(0, true, "kz1", "x"), " (kz1 is null ) ");
    EXPECT_EQ(DefaultClause(false, 1, 5), " ");
    EXPECT_EQ(DefaultClause(true, 1, -1), " Default -1 ");
}

using ConnectionStringTest = TestEnv;

TEST_F(ConnectionStringTest, ConnectionStrings) {
    bool readOnly = true;
    WriteFile(path("db.mdb"), "x");
    EXPECT_EQ(BuildConnectionString(0, "", path("db.mdb"), "", "", 0, readOnly),
              "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path("db.mdb"));
    EXPECT_FALSE(readOnly);
    EXPECT_EQ(BuildConnectionString(-1, "", path("db.mdb"), "", "pw", 0, readOnly),
              "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path("db.mdb") +
                  ";Persist Security Info=False;Jet OLEDB:Database Password=pw");
    EXPECT_TRUE(BuildConnectionString(0, "", path("gone.mdb"), "", "", 0, readOnly)
                    .endsWith(";Mode=Read|Share Deny Read|Share Deny Write"));
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(BuildConnectionString(1, "srv", "docs", "sa", "p%1w", 1433, readOnly),
              "Provider=SQLOLEDB.1;Persist Security Info=False;Password=p%1w;User ID=sa;Initial Catalog=docs;"
              "Data Source=srv;Server Port Address=1433");
    EXPECT_FALSE(readOnly);
    EXPECT_EQ(BuildConnectionString(4, "srv", "docs", "sa", "pw", 1, readOnly), "");
    EXPECT_EQ(BuildConnectionString(5, "srv", "docs", "sa", "pw", 1, readOnly), "");
    EXPECT_EQ(BuildConnectionString(2, "orcl", "", "u", "p", 0, readOnly),
              "Provider=OraOLEDB.Oracle;Password=p;User ID=u;Data Source=orcl;Persist Security Info = True");
}

} // namespace
