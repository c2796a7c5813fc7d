/*
 * Checks the product's schema on live SQLite and MariaDB databases and as SQL Server statement
 * text. SchemaLiveTest builds every table and index from ProductTables() and reads the engine's
 * own catalogue back to compare table names, index names, nullability, string lengths and integer
 * defaults with the declarations. Other tests round-trip texts and numbers, identity and default
 * columns, a unique login name, and the version mark kept in the root folder row. VersionMarkTest
 * decodes plain and enciphered marks with no database at all. The product's tables exist on a live
 * engine only after createAll has run.
 */
#include "common/DbTestEnv.h"
#include "schema/DBSchema.h"
#include "support/Cipher.h"

#include <QRegularExpression>
#include <QSet>

namespace {

// Creates every table and index of the product on the test's engine.
class SchemaLiveTest : public DbTestEnv {
protected:
    void createAll(TConnInfo& c) {
        // Each table is created before its own indexes, because an index statement names a table
        // that must already exist.
        for (const TTableDef& t : ProductTables()) {
            ExecSQLText(c, CreateTableStatement(t, c), false);
            for (const QString& index : t.Indexes)
                ExecSQLText(c, index, false);
        }
    }
    // Column name -> (declared type, nullable, default), read from the engine's catalogue.
    QMap<QString, std::tuple<QString, bool, QString>> columns(TConnInfo& c, const QString& table) {
        // The keys are lower-cased, so a declared column name only matches here if it is lower
        // case too.
        QMap<QString, std::tuple<QString, bool, QString>> out;
        TMyQuery q(*c.Conn);
        // MariaDB's column_type carries the length, e.g. "varchar(50)", and is_nullable holds
        // "YES" or "NO".
        if (isMariaDB()) {
            OpenSQLText(q,
                        "select column_name, column_type, is_nullable, column_default from information_schema.columns "
                        "where table_schema=database() and table_name=?",
                        false, {table});
            for (; !q.eof(); q.next())
                out.insert(q.asString("column_name").toLower(),
                           {q.asString("column_type").toLower(), q.asString("is_nullable") == "YES",
                            q.asString("column_default")});
        } else {
            OpenSQLText(q, "pragma table_info(" + table + ")", false);
            for (; !q.eof(); q.next())
                out.insert(q.asString("name").toLower(),
                           {q.asString("type").toLower(), q.asInteger("notnull") == 0 && q.asInteger("pk") == 0,
                            q.asString("dflt_value")});
        }
        return out;
    }
    QSet<QString> indexes(TConnInfo& c) {
        QSet<QString> out;
        TMyQuery q(*c.Conn);
        // On MariaDB, statistics has one row per column of an index, so distinct keeps one row per
        // name. On SQLite, the sqlite_ names are the engine's automatic indexes, not declared
        // ones.
        if (isMariaDB())
            OpenSQLText(q,
                        "select distinct index_name as name from information_schema.statistics "
                        "where table_schema=database()",
                        false);
        else
            OpenSQLText(q, "select name from sqlite_master where type='index' and name not like 'sqlite_%'", false);
        for (; !q.eof(); q.next())
            out.insert(q.asString("name").toLower());
        return out;
    }
};

TEST_P(SchemaLiveTest, EveryTableAndIndexIsMadeAsDeclared) {
    TConnInfoPtr c = openDatabase();
    ASSERT_TRUE(c->Connected());
    createAll(*c);

    QStringList tables = c->Conn->tableNames();
    for (QString& t : tables)
        t = t.toUpper();
    tables.sort();
    QStringList expected = RoleTableNames();
    expected.sort();
    EXPECT_EQ(tables, expected);

    // Takes the word between "index" and "on", e.g. "create unique index ix_a on t(a)" gives ix_a;
    // a statement that does not match gives an empty name.
    static const QRegularExpression indexName("index (\\w+) on");
    QSet<QString> expectedIndexes;
    for (const TTableDef& t : ProductTables())
        for (const QString& index : t.Indexes)
            expectedIndexes.insert(indexName.match(index).captured(1).toLower());
    const QSet<QString> made = indexes(*c);
    // Containment only: the engine may list indexes nobody declared, such as MariaDB's PRIMARY.
    for (const QString& index : expectedIndexes) {
        EXPECT_TRUE(made.contains(index)) << qPrintable(index);
    }

    for (const TTableDef& t : ProductTables()) {
        const auto cols = columns(*c, t.Name);
        // Equal counts plus every declared name being present means the table has no extra
        // columns.
        ASSERT_EQ(cols.size(), t.Columns.size()) << t.Name;
        for (const TColumnDef& col : t.Columns) {
            ASSERT_TRUE(cols.contains(col.Name)) << t.Name << "." << col.Name;
            const auto& [type, nullable, def] = cols[col.Name];
            const bool shouldBeNullable = col.Kind == TColKind::Null;
            EXPECT_EQ(nullable, shouldBeNullable) << t.Name << "." << col.Name;
            // The length is checked only on MariaDB, where the catalogue reports it in the type.
            if (col.Type == TColType::Str && isMariaDB()) {
                EXPECT_EQ(type, QString("varchar(%1)").arg(col.Length)) << t.Name << "." << col.Name;
            }
            if (col.Kind == TColKind::NotNullDefault) {
                // Quotes are removed so that a default reported as '-1' compares as the number -1.
                EXPECT_EQ(QString(def).remove('\'').toInt(), col.Default) << t.Name << "." << col.Name;
            }
        }
    }
}

TEST_P(SchemaLiveTest, TextsStayTextsAndNumbersNumber) {
    TConnInfoPtr c = openDatabase();
    createAll(*c);
    // The value mixes leading-zero digits, CJK, a four-byte character and single quotes. Storing
    // "0123" and "1e3" must keep their text rather than turn them into 123 or 1000.
    const QString unicode = QString::fromUtf8("0123 奇尔 \xF0\x9F\x93\x81 'quoted'");
    ExecSQLText(*c, "insert into dbinfo(id,vname,vtype,vvalue,vinfo,vreadonly) values(?,?,?,?,?,?)", false,
                {5, "0123", 0, unicode, "1e3", 0});
    TMyQuery query(*c->Conn);
    OpenSQLText(query, "select * from dbinfo where id=5", false);
    EXPECT_EQ(query.asString("vname"), "0123");
    EXPECT_EQ(query.asString("vvalue"), unicode);
    EXPECT_EQ(query.asString("vinfo"), "1e3");

    // The log numbers its rows itself; defaults fill what an insert leaves out.
    ExecSQLText(*c, "insert into wlog(czrq,czsj,czlxbm) values(20160531,93005,110)", false);
    ExecSQLText(*c, "insert into wlog(czrq,czsj,czlxbm) values(20160531,93006,100)", false);
    OpenSQLText(query, "select xh from wlog order by xh", false);
    // The two log rows must get consecutive numbers, e.g. 1 and 2, whatever the first one is.
    ASSERT_EQ(query.recordCount(), 2);
    const int first = query.asInteger("xh");
    query.next();
    EXPECT_EQ(query.asInteger("xh"), first + 1);
    ExecSQLText(*c, "insert into qirimage(imageid,filename) values(1,'x')", false);
    ExecSQLText(*c,
                "insert into attachment(attachmentid,fileid,filename,filesize,createddate,createdtime,"
                "updateddate,updatedtime) values(1,30,'a.txt',3,0,0,0,0)",
                false);
    OpenSQLText(query, "select userid from qirimage", false);
    // userid was left out of the insert, so the declared default -1 fills it.
    EXPECT_EQ(query.asInteger("userid"), -1);
    OpenSQLText(query, "select isfolder, folderid, shortcut from attachment", false);
    // The three defaults together must add up to 0.
    EXPECT_EQ(query.asInteger("isfolder") + query.asInteger("folderid") + query.asInteger("shortcut"), 0);
    // A login name is unique.
    ExecSQLText(*c, "insert into czy(userid,loginname,username,unitid) values(1,'ann','Ann',1)", false);
    EXPECT_THROW(ExecSQLText(*c, "insert into czy(userid,loginname,username,unitid) values(2,'ann','Ann 2',1)", false),
                 EDatabaseError);
}

TEST_P(SchemaLiveTest, TheVersionMarkIsWrittenAndRead) {
    TConnInfoPtr c = openDatabase();
    // Before createAll there is no folders table, and GetDBVer reports 0 instead of failing.
    EXPECT_EQ(GetDBVer(*c), 0); // no folders table
    createAll(*c);
    EXPECT_EQ(GetDBVer(*c), 102000); // no root row: an empty mark counts as 10.2
    ExecSQLText(*c,
                "insert into folders(folderid,flevel,foldername,fatherfolderid,createddate,createdtime,"
                "updateddate,updatedtime,mindex,foldertype,foldervisible,iconid,recycled) "
                "values(0,0,'root',0,0,0,0,0,0,100,1,0,0)",
                false);
    // 8.3 comes last and is lower than 10.31, so the mark is shown to be overwritten, not kept at
    // its highest.
    for (const char* version : {"10.2", "10.25", "10.31", "8.3"}) {
        UpdateDBVer(*c, version);
        TDBVersion expected = 0;
        ASSERT_TRUE(TextToVersion(version, expected));
        EXPECT_EQ(GetDBVer(*c), expected) << version;
    }
    TMyQuery query(*c->Conn);
    OpenSQLText(query, "select folderauthor from folders where folderid=0", false);
    // The mark is stored enciphered with StrEncrypt, not as plain text.
    EXPECT_EQ(query.asString("folderauthor"), StrEncrypt("8.3"));
    c->Close();
    // Once closed, the connection reads as version 0 again.
    EXPECT_EQ(GetDBVer(*c), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, SchemaLiveTest, ::testing::Values(TEngine::SQLite, TEngine::MariaDB), EngineName);

struct MarkCase {
    const char* label;
    QString mark;
    TDBVersion version;
};

class VersionMarkTest : public TestEnv, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(VersionMarkTest, ReadsPlainAndEncipheredMarks) {
    setEnv("QPW_OEM_CODEPAGE", "437");
    EXPECT_EQ(DecodeDBVersionMark(GetParam().mark), GetParam().version);
}

// As the table pins it, "4.26" reads as 42600 and "10.31" as 103100. An empty mark and a plain
// non-number both fall back to 102000, but an enciphered non-number gives 0. "9.1" gives 1000000,
// not 91000.
INSTANTIATE_TEST_SUITE_P(Marks, VersionMarkTest,
                         ::testing::Values(MarkCase{"Empty", "", 102000}, MarkCase{"Plain42", "4.2", 42000},
                                           MarkCase{"Plain426", "4.26", 42600}, MarkCase{"PlainNewer", "9.1", 1000000},
                                           MarkCase{"PlainNotANumber", "abc", 102000},
                                           MarkCase{"Enciphered", StrEncrypt("10.2"), 102000},
                                           MarkCase{"EncipheredNewer", StrEncrypt("10.31"), 103100},
                                           MarkCase{"EncipheredNotANumber", StrEncrypt("xyz"), 0}),
                         [](const ::testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.label); });

// The statements as SQL Server receives them.
TEST(SchemaStatements, SqlServerTexts) {
    // Only DBType is set: the statements are built from the engine's data types and SQL constants,
    // with no connection.
    TDBInfo sqlServer;
    sqlServer.DBType = dbtSQLServer;
    const TDBDataType dt = GetDBDataType(sqlServer);
    const TSQLStrConst sc = GetSQLStrConst(sqlServer);
    EXPECT_EQ(CreateTableStatement(*FindTable("dw"), dt, sc),
              "create table dw   (unitid int PRIMARY KEY ,unit nvarchar(50) not null)");
    EXPECT_EQ(CreateTableStatement(*FindTable("czy"), dt, sc),
              "create table czy  (userid int PRIMARY KEY ,loginname nvarchar(20) UNIQUE Not Null ,"
              "username nvarchar(20) not null,unitid int not null)");
    EXPECT_EQ(
        CreateTableStatement(*FindTable("qirimage"), dt, sc),
        "create table qirimage  (imageid int PRIMARY KEY ,filename nvarchar null,userid int not null  Default -1 )");
    EXPECT_EQ(CreateTableStatement(*FindTable("wlog"), dt, sc),
              "create table wlog  (xh  int PRIMARY KEY Identity  ,czrq int not null,czsj int not null,"
              "ipadd nvarchar(50) null,macadd nvarchar(30) null,czlxbm int not null,bz nvarchar(255) null)");
    EXPECT_EQ(CreateTableStatement(*FindTable("rtable"), dt, sc),
              "create table rtable  (fileid int not null,rdguid nvarchar(18) not null, PRIMARY KEY (fileid,rdguid)) ");
    EXPECT_EQ(CreateTableStatement(*FindTable("filecontent"), dt, sc),
              "create table filecontent  (fileid int PRIMARY KEY ,filecontent image null)");
    // The counts pin the table list and the operation list, so adding an entry to either has to
    // update these tests.
    EXPECT_EQ(ProductTables().size(), 14);
    EXPECT_EQ(OperationTypes().size(), 27);
    EXPECT_EQ(OperationTypes().first(), (std::pair<int, QString>{110, QString::fromUtf16(u"打开文档库")}));
}

} // namespace
