/*
 * Tests database creation on SQLite and MariaDB, and on a SQL Server connection whose statements
 * are only recorded. The fixture installs the language strings that creation reads: the folder
 * names, the default unit and the result texts. Each test runs CreateTables and then
 * CreateTablesForNet, or CreateProductDatabase, which reports through a progress sink. The tests
 * then check the tables, rows, messages and progress events, and whether a failed run leaves the
 * database unchanged. The last test feeds version marks to CheckProductDatabase and checks how
 * each one is classified.
 */
#include "schema/DBCreate.h"
#include "common/DbTestEnv.h"
#include "common/MsgRecorder.h"
#include "i18n/LanStr.h"
#include "schema/DBSchema.h"
#include "schema/ProductCheck.h"
#include "security/SecurityFunc.h"
#include "support/Cipher.h"
#include "support/Progress.h"

#include <QRegularExpression>

namespace {

class DBCreateTest : public DbTestEnv {
protected:
    // Installs 21 folder names, 0 to 20: name 3 is empty and name 20 is the recycle bin. The
    // default unit holds apostrophes, and the dw row must keep them intact.
    void SetUp() override {
        DbTestEnv::SetUp();
        QList<TLanguageStr> strs;
        for (int n = 0; n <= 20; ++n)
            strs.append({QString("SysFolderName%1").arg(n), QString("sysfoldername%1").arg(n),
                         n == 3    ? QString()
                         : n == 20 ? QString("Recycle Bin")
                                   : QString("Folder %1").arg(n)});
        strs.append({"DefUnit", "defunit", "O'Brien's group"});
        strs.append({"DBCreateFail", "dbcreatefail", "Creation failed."});
        strs.append({"DBCreateSuccess", "dbcreatesuccess", "Created."});
        strs.append({"DBExists", "dbexists", "There already."});
        SetLanguageStrs(strs);
    }
    void TearDown() override {
        // Clears the strings so that no later test reads this fixture's texts.
        SetLanguageStrs({});
        DbTestEnv::TearDown();
    }
    // The argument follows the "from", so it can be a table with a where clause, e.g. "filecontent
    // where filecontent is null".
    int count(TConnInfo& c, const QString& sql) {
        TMyQuery queryB(*c.Conn);
        OpenSQLText(queryB, "select count(*) as n from " + sql, false);
        return queryB.asInteger("n");
    }
    // Names are lower-cased and sorted so that comparisons do not depend on how each engine cases
    // or orders them.
    QStringList tables(TConnInfo& c) {
        QStringList names = c.Conn->tableNames();
        for (QString& n : names)
            n = n.toLower();
        names.sort();
        return names;
    }
};

TEST_P(DBCreateTest, BothHalvesMakeTheWholeDatabase) {
    TConnInfoPtr c = openDatabase();
    MsgRecorder boxes;
    // The first half reports nothing; only the second half adds the single "Created." notice.
    const TCommandResult first = CreateTables(*c);
    ASSERT_TRUE(first.done());
    EXPECT_TRUE(first.Messages.isEmpty());
    const TCommandResult second = CreateTablesForNet(*c);
    ASSERT_TRUE(second.done());
    ASSERT_EQ(second.Messages.size(), 1);
    EXPECT_EQ(second.Messages[0].Kind, TMessageKind::Notice);
    EXPECT_EQ(second.Messages[0].Text, "Created.");
    // Results travel in the returned messages, so no message box may appear.
    EXPECT_TRUE(boxes.boxes().isEmpty());

    QStringList expected = RoleTableNames();
    for (QString& n : expected)
        n = n.toLower();
    expected.sort();
    EXPECT_EQ(tables(*c), expected);
    // 102000 is the fixed-point form of version 10.2.
    EXPECT_EQ(GetDBVer(*c), 102000);

    TMyQuery q = OpenQuery(*c, "select * from folders order by folderid");
    ASSERT_EQ(q.recordCount(), 21);
    for (int n = 0; !q.eof(); q.next(), ++n) {
        EXPECT_EQ(q.asInteger("folderid"), n);
        // Folder 3's empty name is stored as a single space.
        EXPECT_EQ(q.asString("foldername"), n == 3 ? " " : n == 20 ? "Recycle Bin" : QString("Folder %1").arg(n));
        EXPECT_EQ(q.asInteger("mindex"), n);
        EXPECT_EQ(q.asInteger("foldertype"), 100);
        EXPECT_EQ(q.asInteger("flevel"), 0);
        // Folders 1 to 18 are hidden; folders 0, 19 and 20 stay visible.
        EXPECT_EQ(q.asInteger("foldervisible"), (n >= 1 && n <= 18) ? 0 : 1) << n;
        EXPECT_EQ(q.asInteger("recycled"), 0);
        EXPECT_GT(q.asInteger("createddate"), 20260000);
    }
    EXPECT_EQ(count(*c, "filecontent where filecontent is null"), 21);
    // One row for each of the 27 operation types.
    EXPECT_EQ(count(*c, "bm_czlx"), 27);
    // Every text keeps every character, whatever the server's default character set is.
    EXPECT_EQ(OpenQuery(*c, "select czlx from bm_czlx where czlxbm=110").asString("czlx"),
              QString::fromUtf16(u"打开文档库"));
    // Only the server has collations; no table may fall back to a non-utf8mb4 collation.
    if (isMariaDB()) {
        EXPECT_EQ(OpenQuery(*c,
                            "select count(*) as n from information_schema.TABLES "
                            "where TABLE_SCHEMA=? and TABLE_COLLATION not like 'utf8mb4%'",
                            {dbInfo().DBName})
                      .asInteger("n"),
                  0);
    }
    TMyQuery query(*c->Conn);
    OpenSQLText(query, "select * from dbinfo order by id", false);
    ASSERT_EQ(query.recordCount(), 2);
    // Id 0 is "1" on both engines here because CreateTablesForNet sets it.
    EXPECT_EQ(query.asString("vvalue"), "1"); // a server database
    query.next();
    EXPECT_EQ(query.asString("vname"), "MaxFileSize");
    OpenSQLText(query, "select * from dw", false);
    ASSERT_EQ(query.recordCount(), 1);
    EXPECT_EQ(query.asInteger("unitid"), 1);
    EXPECT_EQ(query.asString("unit"), "O'Brien's group");
}

TEST_P(DBCreateTest, ASecondRunFailsAndChangesNothing) {
    TConnInfoPtr c = openDatabase();
    MsgRecorder boxes;
    ASSERT_TRUE(CreateTables(*c).done());
    // An extra document lets the test see that the failed second run deleted no rows.
    ExecSQLText(*c,
                "insert into documents(fileid,dguid,filename,folderid,createddate,createdtime,updateddate,"
                "updatedtime,viewcount,filetype,mindex,acc,imageid,iconid,recycled) "
                "values(21,'G12345678901234567','doc',0,0,0,0,0,0,0,0,0,0,0,0)",
                false);
    const TCommandResult again = CreateTables(*c);
    EXPECT_EQ(again.Status, TCommandResult::Failed);
    EXPECT_FALSE(again.EngineMessage.isEmpty());
    ASSERT_EQ(again.Messages.size(), 1);
    EXPECT_EQ(again.Messages[0].Kind, TMessageKind::Error);
    // The failure text, then CRLF, then the engine's own message.
    EXPECT_EQ(again.Messages[0].Text, "Creation failed.\r\n" + again.EngineMessage);
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_FALSE(c->Connected()); // a failed half closes the connection

    TConnInfoPtr check = openDatabase();
    // 11 tables are the first half alone: folders through rtable, without qx, czy and dw.
    EXPECT_EQ(tables(*check).size(), 11);
    EXPECT_EQ(count(*check, "documents"), 1);
    EXPECT_EQ(count(*check, "folders"), 21);
}

TEST_P(DBCreateTest, AFailedFirstHalfLeavesNoTableBehind) {
    TConnInfoPtr c = openDatabase();
    // The existing rtable makes the half's last create fail. Every table made before it must be
    // gone afterwards, leaving only this one.
    ExecSQLText(*c, "create table rtable (x int)", false); // the last table of the half
    EXPECT_FALSE(CreateTables(*c).done());
    TConnInfoPtr check = openDatabase();
    EXPECT_EQ(tables(*check), QStringList{"rtable"});
}

TEST_P(DBCreateTest, AnExistingPermissionTableOnlyGetsItsCompanions) {
    TConnInfoPtr c = openDatabase();
    // qx is created in advance with a row, so the second half must add only czy and dw around it.
    ExecSQLText(*c, CreateTableStatement(*FindTable("qx"), *c), false);
    ExecSQLText(*c, "insert into qx(userid,folderid,qx) values(5,21,3)", false);
    MsgRecorder boxes;
    ASSERT_TRUE(CreateTables(*c).done());
    ASSERT_TRUE(CreateTablesForNet(*c).done());
    EXPECT_TRUE(tables(*c).contains("czy"));
    EXPECT_EQ(count(*c, "dw"), 1);
    EXPECT_EQ(count(*c, "qx"), 1); // kept as it was
    TMyQuery query(*c->Conn);
    OpenSQLText(query, "select vvalue from dbinfo where id=0", false);
    EXPECT_EQ(query.asString("vvalue"), "1");

    // With all three tables present, the run succeeds but reports DBExists and adds no second dw
    // row.
    const TCommandResult again = CreateTablesForNet(*c); // all three there now
    ASSERT_TRUE(again.done());
    EXPECT_EQ(again.texts(), QStringList{GetLanStr("DBExists")}); // and not "DBCreateSuccess"
    EXPECT_EQ(count(*c, "dw"), 1);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// What a creation reports to its progress sink.
class RecordingProgress : public TProgressSink {
public:
    // QString::arg on a bool goes through the integer overload, so canAbort shows as "0" or "1".
    void start(int total, bool canAbort) override { events.append(QString("start %1 %2").arg(total).arg(canAbort)); }
    void setPosition(int position) override { events.append(QString::number(position)); }
    void setHint(const QString& text) override { events.append("hint " + text); }
    bool aborted() const override { return false; }
    void finish() override { events.append("finish"); }
    QStringList events;
};

// Both ends are included: Steps(1, 14) gives "1" to "14".
QStringList Steps(int from, int to) {
    QStringList steps;
    for (int n = from; n <= to; ++n)
        steps.append(QString::number(n));
    return steps;
}

TEST_P(DBCreateTest, AWholeProductDatabaseWithItsRoleInOneReport) {
    TConnInfoPtr c = openDatabase();
    MsgRecorder boxes;
    RecordingProgress progress;
    const TCommandResult created = CreateProductDatabase(*c, &progress);
    ASSERT_TRUE(created.done());
    // One position for each of the 14 tables, between start and finish.
    EXPECT_EQ(progress.events, QStringList{"start 14 0"} + Steps(1, 14) + QStringList{"finish"});
    EXPECT_EQ(created.texts(), QStringList{GetLanStr("DBCreateSuccess")});
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_EQ(tables(*c).size(), 14);
    EXPECT_EQ(CheckProductDatabase(*c).State, TProductState::Usable);
    if (!isMariaDB())
        return; // a file has no roles
    TMyQuery query(*c->Conn);
    OpenSQLText(query,
                "select count(distinct TABLE_NAME) as n from information_schema.TABLE_PRIVILEGES "
                "where GRANTEE=? and TABLE_SCHEMA=? and PRIVILEGE_TYPE='DELETE'",
                false, {"'" + databaseRole() + "'@''", dbInfo().DBName});
    // The role, written as 'role'@'', must hold DELETE on each of the 14 tables.
    EXPECT_EQ(query.asInteger("n"), 14);
}

TEST_P(DBCreateTest, ACreationThatFailsStopsThereAndEndsItsReport) {
    TConnInfoPtr c = openDatabase();
    // The failure falls on the 11th table, so positions stop at 10. finish is still sent, and no
    // table remains but rtable.
    ExecSQLText(*c, "create table rtable (x int)", false); // the last table of the first half
    MsgRecorder boxes;
    RecordingProgress progress;
    const TCommandResult result = CreateProductDatabase(*c, &progress);
    EXPECT_EQ(result.Status, TCommandResult::Failed);
    EXPECT_FALSE(result.EngineMessage.isEmpty());
    EXPECT_EQ(progress.events, QStringList{"start 14 0"} + Steps(1, 10) + QStringList{"finish"});
    EXPECT_EQ(result.texts(), QStringList{"Creation failed.\r\n" + result.EngineMessage});
    EXPECT_TRUE(boxes.boxes().isEmpty());
    TConnInfoPtr check = openDatabase();
    EXPECT_EQ(tables(*check), QStringList{"rtable"});
}

// Each TEST_P runs once per engine; EngineName names the instances.
INSTANTIATE_TEST_SUITE_P(Engines, DBCreateTest, ::testing::Values(TEngine::SQLite, TEngine::MariaDB), EngineName);

using DBCreateSqlServerTest = PoolTestEnv;

// The statements SQL Server receives, in their order.
TEST_F(DBCreateSqlServerTest, StatementsRunInTheirOrder) {
    // Statements go into scope.log instead of to a server, so the test can check their text and
    // order.
    TRecordingScope scope;
    TDBInfo d;
    d.DBType = dbtSQLServer;
    d.ServerName = "sql01";
    d.DBName = "paperwell";
    TConnInfoPtr c = AddConnInfo(d, false);
    QString error;
    ASSERT_TRUE(OpenDB(c, d, {.SkipLookups = true}, error));
    ASSERT_TRUE(CreateTables(*c).done());
    // From here the recorded server reports a folders table, as the first half would leave it for
    // the second.
    scope.log->tables = {"folders"};
    ASSERT_TRUE(CreateTablesForNet(*c).done());

    QStringList created, sequence;
    for (const auto& call : scope.log->calls) {
        if (call.sql.startsWith("create table"))
            created.append(call.sql.section(' ', 2, 2));
        sequence.append(call.sql);
    }
    EXPECT_EQ(created,
              QStringList({"folders", "documents", "qirimage", "filecontent", "attachment", "attachmentcontent",
                           "dbinfo", "dmemo", "wlog", "bm_czlx", "rtable", "qx", "czy", "dw"}));
    const qsizetype wlog = sequence.indexOf(QRegularExpression("create table wlog .*"));
    EXPECT_EQ(sequence[wlog + 1], "create index idx_wlog_czrq on wlog(czrq,czsj)");
    EXPECT_EQ(sequence[wlog + 2], "create index idx_wlog_czlxbm on wlog(czlxbm)");
    EXPECT_EQ(sequence[wlog + 4], "delete from bm_czlx");
    EXPECT_EQ(sequence.filter("insert into bm_czlx(czlxbm,czlx) values(?,?)").size(), 27);
    EXPECT_EQ(sequence.filter("insert into folders(").size(), 21);
    EXPECT_TRUE(sequence.contains("update folders set foldervisible=0 where folderid =18 "));
    EXPECT_TRUE(sequence.contains("create index qxuseridindex on qx(userid)"));
    // One commit ends the first half, just after the version mark is written into folderauthor.
    // The other ends the second half, after dbinfo is marked as a server database.
    EXPECT_EQ(sequence.count("<commit>"), 2);
    const qsizetype mark = sequence.indexOf(QRegularExpression("update folders set folderauthor=.*"));
    EXPECT_EQ(sequence[mark + 1], "<commit>");
    EXPECT_EQ(sequence.last(), "<commit>");
    EXPECT_EQ(sequence[sequence.size() - 2], "update dbinfo set vvalue=1 where id=0");
}

struct VersionCase {
    const char* label;
    // With no mark, the recorded server reports no folders table at all.
    const char* mark; // nullptr: no folders table
    bool enciphered;  // as the product writes it
    TProductState state;
    TDBVersion version;
};

TEST_F(DBCreateSqlServerTest, TheProductCheckTellsEveryVersionApart) {
    // An unreadable mark gives version 0 and counts as too old; an empty mark counts as the
    // current version. 10.3 is the newest usable version, and 10.31 is too new.
    const VersionCase cases[] = {
        {"NoFoldersTable", nullptr, false, TProductState::NotProduct, 0},
        {"UnreadableMark", "#####", false, TProductState::TooOld, 0},
        {"EmptyMarkIsTheCurrentVersion", "", false, TProductState::Usable, 102000},
        {"Older", "10.19", true, TProductState::TooOld, 101900},
        {"Current", "10.2", true, TProductState::Usable, 102000},
        {"Between", "10.25", true, TProductState::Usable, 102500},
        {"NewestAccepted", "10.3", true, TProductState::Usable, 103000},
        {"Newer", "10.31", true, TProductState::TooNew, 103100},
    };
    for (const VersionCase& v : cases) {
        TRecordingScope scope;
        if (v.mark) {
            scope.log->tables = {"folders"};
            TDbResult root;
            root.Columns = QStringList{"folderauthor"};
            // An enciphered mark is passed through StrEncrypt, so the check must decipher it. Any
            // query that contains the rule's text gets this row back.
            root.Rows.append(QVariantList{v.enciphered ? StrEncrypt(v.mark) : QString(v.mark)});
            scope.log->rules = {{"from folders where folderid=0", root}};
        }
        TDBInfo d;
        d.DBType = dbtSQLServer;
        d.ServerName = "sql01";
        d.DBName = "paperwell";
        TConnInfoPtr c = AddConnInfo(d, true);
        QString error;
        ASSERT_TRUE(OpenDB(c, d, {.SkipLookups = true}, error)) << qPrintable(error);
        const TProductCheck check = CheckProductDatabase(*c);
        EXPECT_EQ(check.State, v.state) << v.label;
        EXPECT_EQ(check.Version, v.version) << v.label;
        // Only a usable database gets an empty state message.
        EXPECT_EQ(ProductStateMessage(check.State).isEmpty(), v.state == TProductState::Usable) << v.label;
        // Removing the connection gives each case a fresh connection with its own recorded log.
        RemoveConnInfo(c);
    }
}

} // namespace
