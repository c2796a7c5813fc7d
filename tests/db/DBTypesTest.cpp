/*
 * Covers the plain helpers for database types: version text converted to a scaled number and back,
 * the comma-separated line form of a settings variable, telling a SQLite file by its first bytes,
 * the usual port of each server type, and provider names. Round trips are checked in both
 * directions, so a change to either side shows up at once. Only the file test needs the TestEnv
 * fixture, for its temporary paths and WriteFile.
 */
#include "db/DBTypes.h"
#include "common/TestEnv.h"

namespace {

struct VersionCase {
    const char* text;
    bool ok;
    TDBVersion value;
};

TEST(DBTypes, VersionsAreDecimalsWithFourPlaces) {
    // A version is a decimal scaled by 10000: "10.25" gives 102500 and "8.3" gives 83000. A comma
    // also counts as the decimal point, and surrounding blanks are ignored. Extra places are
    // rounded, so "1.23456" becomes 12346. A second point, a lone sign or text without digits
    // fails.
    const VersionCase cases[] = {{"10.2", true, 102000},   {"10.25", true, 102500}, {"10.3", true, 103000},
                                 {" 8.3 ", true, 83000},   {"8.22", true, 82200},   {"7,05", true, 70500},
                                 {"4.26", true, 42600},    {"100", true, 1000000},  {".5", true, 5000},
                                 {"1.23456", true, 12346}, {"abc", false, 0},       {"", false, 0},
                                 {"1.2.3", false, 0},      {"-", false, 0}};
    for (const VersionCase& c : cases) {
        // Reset for each case. The value is compared only when the conversion is expected to
        // succeed.
        TDBVersion v = 0;
        EXPECT_EQ(TextToVersion(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    TDBVersion a = 0, b = 0;
    ASSERT_TRUE(TextToVersion("8.3", a) && TextToVersion("8.22", b));
    // As scaled integers, 83000 is greater than 82200, so 8.3 ranks above 8.22 even though 22 is
    // more than 3.
    EXPECT_GT(a, b);
    // Converting back drops trailing zeros: 102000 prints as "10.2", and 1000000 prints as "100"
    // without a point.
    EXPECT_EQ(VersionToText(102000), "10.2");
    EXPECT_EQ(VersionToText(102500), "10.25");
    EXPECT_EQ(VersionToText(1000000), "100");
}

TEST(DBTypes, VariableLinesKeepEveryText) {
    // The cases stress the line format with commas and backslashes inside the texts, empty texts
    // with a negative ID, and non-ASCII names. Each must come back unchanged after VarInfoToLine
    // and then LineToVarInfo.
    const TVarInfo cases[] = {
        {1, 0, "MaxFileSize", "0", "Max file size(M)", false, false},
        {7, 3, "a,b", "1,000", "back\\slash, and comma", true, true},
        {-2, 255, "", "", "", false, true},
        {9, 1, QString::fromUtf16(u"名称"), "x\\,y", ",", true, false},
    };
    for (const TVarInfo& v : cases) {
        const QString line = VarInfoToLine(v);
        EXPECT_EQ(LineToVarInfo(line), v) << qPrintable(line);
    }
    // Fields are written in declaration order, and the two flags are written as 0 or 1.
    EXPECT_EQ(VarInfoToLine({1, 0, "MaxFileSize", "0", "Max file size(M)", false, false}),
              "1,0,MaxFileSize,0,Max file size(M),0,0");
    // Reading trims every field. A field that is not a number reads as 0, and a flag reads as true
    // for any nonzero number, such as 5 here.
    const TVarInfo read = LineToVarInfo(" x , 2 , name , value , info , 5 , 0 ");
    EXPECT_EQ(read.ID, 0); // not a number
    EXPECT_EQ(read.VType, 2);
    EXPECT_EQ(read.VName, "name");
    EXPECT_EQ(read.VValue, "value");
    EXPECT_TRUE(read.ReadOnly);
    EXPECT_FALSE(read.Changed);
}

using DBTypesFileTest = TestEnv;

// Only the header text is compared, and letter case does not matter. A non-empty file too short to
// hold the header fails, while an empty or missing file is reported as SQLite.
TEST_F(DBTypesFileTest, SQLiteFilesAreToldByTheirFirstBytes) {
    WriteFile(path("real.qpw"), QByteArray("SQLite format 3\0", 16) + QByteArray(100, '\0'));
    WriteFile(path("lower.qpw"), "sqlite FORMAT 3");
    WriteFile(path("access.mdb"), QByteArray("\0\1\0\0Standard Jet DB", 19));
    WriteFile(path("short.qpw"), "SQL");
    WriteFile(path("empty.qpw"), ""); // an empty database, or one whose first write was cut off
    EXPECT_TRUE(IsSQLiteFile(path("real.qpw")));
    EXPECT_TRUE(IsSQLiteFile(path("empty.qpw")));
    EXPECT_TRUE(IsSQLiteFile(path("lower.qpw")));
    EXPECT_TRUE(IsSQLiteFile(path("missing.qpw")));
    EXPECT_FALSE(IsSQLiteFile(path("access.mdb")));
    EXPECT_FALSE(IsSQLiteFile(path("short.qpw")));
}

TEST(DBTypes, EachServerTypeHasItsUsualPort) {
    // Only the three server types have a usual port; the file types and Oracle give 0.
    const std::pair<qint8, qint32> ports[] = {{dbtSQLServer, 1433}, {dbtMySQL, 3306}, {dbtASE, 5000},
                                              {dbtAccess, 0},       {dbtSQLite, 0},   {dbtOracle, 0}};
    for (const auto& [type, port] : ports)
        EXPECT_EQ(DefaultPort(type), port) << int(type);
}

TEST(DBTypes, ProvidersAndServerTypes) {
    TDBInfo d;
    d.DBType = dbtSQLServer;
    EXPECT_EQ(GetProviderName(d), "SQL Server");
    d.DBType = dbtMySQL;
    EXPECT_EQ(GetProviderName(d), "MySQL");
    d.DBType = dbtAccess;
    EXPECT_EQ(GetProviderName(d), "Access");
    // The SQLite flag overrides the Access code in the provider name.
    d.SqliteFormat = true;
    EXPECT_EQ(GetProviderName(d), "SQLite");
    // With the second argument true, codes 1 to 5 are server types and codes 0 and 6 are not. With
    // it false, code 1 is not reported as a server either.
    for (qint8 code : {1, 2, 3, 4, 5})
        EXPECT_TRUE(IsServerType(code, true)) << int(code);
    EXPECT_FALSE(IsServerType(0, true));
    EXPECT_FALSE(IsServerType(6, true));
    EXPECT_FALSE(IsServerType(1, false));
}

} // namespace
