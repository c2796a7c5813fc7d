/*
 * Exercises the connection layer on each engine. ConnInfoLiveTest runs every case once on SQLite
 * and once on MariaDB. It opens the test database, creates three product tables with
 * addProductTables, and then opens a second connection through AddConnInfo and OpenDB to check the
 * user lookup, the loaded variables, transactions, streamed rows, pool membership and error texts.
 * withUser accounts for the one engine difference: a file has no login, so only there does the
 * test's name become the looked-up user. SQLiteFileTest uses the plain TestEnv, sets up and frees
 * the pool itself, and checks which file names and formats OpenDB accepts.
 */
#include "common/DbTestEnv.h"
#include "db/Transaction.h"
#include "schema/DBSchema.h"

#include <QDir>

namespace {

class ConnInfoLiveTest : public DbTestEnv {
protected:
    // The user and variable tables with a few rows.
    void addProductTables(TConnInfo& c) {
        // Creates each table with the engine's own create statement for that table's schema
        // definition.
        for (const char* table : {"czy", "dbinfo", "folders"})
            ExecSQLText(c, CreateTableStatement(*FindTable(table), c), false);
        // User 7 gets the connection's user name as its login, or "qpwtest" when that is empty,
        // which is the name withUser("qpwtest") looks up.
        ExecSQLText(c, "insert into czy(userid,loginname,username,unitid) values(7,?,'Test user',1)", false,
                    {dbInfo().UserName.isEmpty() ? QString("qpwtest") : dbInfo().UserName});
        // Two variable rows, so VarList holds two lines; row 0 is read-only and carries the info
        // "System".
        ExecSQLText(c, "insert into dbinfo(id,vname,vtype,vvalue,vinfo,vreadonly) values(0,'0',0,'1','System',1)",
                    false);
        ExecSQLText(c,
                    "insert into dbinfo(id,vname,vtype,vvalue,vinfo,vreadonly) "
                    "values(1,'MaxFileSize',0,'12','Max file size(M)',0)",
                    false);
    }
    TDBInfo withUser(const QString& user) const {
        TDBInfo d = dbInfo();
        // On MariaDB the user name stays the server login, so the lookup finds user 7 under the
        // name the test server uses.
        if (!isMariaDB())
            d.UserName = user; // a file has no login: the name only serves the lookup
        return d;
    }
};

TEST_P(ConnInfoLiveTest, OpeningReadsTheUserAndTheVariables) {
    TConnInfoPtr setup = openDatabase();
    addProductTables(*setup);
    setup->Close();

    TDBInfo d = withUser("qpwtest");
    TConnInfoPtr c = AddConnInfo(d, true);
    QString error;
    // RecordHistory makes OpenDB look up the user and read dbinfo. The second OpenDB, without it,
    // resets UserID to -1 and leaves VarList untouched.
    ASSERT_TRUE(OpenDB(c, d, {.RecordHistory = true}, error)) << qPrintable(error);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(c->Connected());
    EXPECT_EQ(c->DBInfo.UserID, 7);
    EXPECT_EQ(c->VarList.size(), 2);
    // Variable names are matched without regard to case; a missing name gives "" or the default
    // passed in.
    EXPECT_EQ(c->GetVarInfoVStr("maxfilesize"), "12");
    EXPECT_EQ(c->GetVarInfoVInt("MAXFILESIZE", -1), 12);
    EXPECT_EQ(c->GetVarInfoVStr("Nothing"), "");
    EXPECT_EQ(c->GetVarInfoVInt("Nothing", 42), 42);
    EXPECT_EQ(LineToVarInfo(c->VarList[0]).VInfo, "System");
    EXPECT_TRUE(LineToVarInfo(c->VarList[0]).ReadOnly);

    // The Test buttons: no lookups, the variables stay as they were.
    c->VarList = QStringList{"kept"};
    ASSERT_TRUE(OpenDB(c, d, {}, error));
    EXPECT_EQ(c->VarList, QStringList{"kept"});
    EXPECT_EQ(c->DBInfo.UserID, -1);
}

TEST_P(ConnInfoLiveTest, ADatabaseWithoutUserTableOpensWithUnknownUser) {
    TDBInfo d = withUser("ann");
    TConnInfoPtr c = AddConnInfo(d, false);
    QString error;
    // MustExist false lets a fresh database open. With no czy or dbinfo table there, the user
    // stays -1 and VarList stays empty.
    EXPECT_TRUE(OpenDB(c, d, {.RecordHistory = true, .MustExist = false}, error)) << qPrintable(error);
    EXPECT_EQ(c->DBInfo.UserID, -1);
    EXPECT_TRUE(c->VarList.isEmpty());
}

TEST_P(ConnInfoLiveTest, HostileLoginNamesOnlyFindThemselves) {
    TConnInfoPtr setup = openDatabase();
    addProductTables(*setup);
    // Quotes, SQL fragments, wide characters, a backslash and a 300-character name must each match
    // no login. Afterwards czy must still exist and still hold its one row.
    const QStringList names = {"x' or '1'='1", "a'; drop table czy; --", QString(20, QChar(u'名')), "\\'",
                               "ann\"",        QString(300, 'z')};
    for (const QString& name : names) {
        TDBInfo d = withUser(name);
        TConnInfoPtr c = AddConnInfo(d, true);
        QString error;
        OpenDB(c, d, {.RecordHistory = true}, error);
        // On MariaDB withUser keeps the server login, so the name is not looked up and only the
        // table check below applies.
        if (!isMariaDB()) {
            EXPECT_EQ(c->DBInfo.UserID, -1) << qPrintable(name);
        }
        RemoveConnInfo(c);
    }
    // CheckTable gives 0 for a table that exists, as the case-insensitivity test below also shows.
    EXPECT_EQ(CheckTable(*setup, "czy"), 0);
    TMyQuery query(*setup->Conn);
    OpenSQLText(query, "select count(*) as n from czy", false);
    EXPECT_EQ(query.asInteger("n"), 1);
}

TEST_P(ConnInfoLiveTest, TransactionsRollBackUnlessCommitted) {
    TConnInfoPtr c = openDatabase();
    addProductTables(*c);
    // Work that throws is rolled back whole, and its error goes on to the caller.
    EXPECT_THROW(RunInTransaction(*c,
                                  [&] {
                                      ExecSQLText(*c,
                                                  "insert into czy(userid,loginname,username,unitid) "
                                                  "values(8,'bob','Bob',1)",
                                                  false);
                                      // The missing table throws after user 8 was inserted, so
                                      // that insert must be undone.
                                      ExecSQLText(*c, "insert into nowhere values(1)", false);
                                  }),
                 EDatabaseError);
    EXPECT_FALSE(c->Conn->inTransaction());
    RunInTransaction(*c, [&] {
        ExecSQLText(*c, "insert into czy(userid,loginname,username,unitid) values(9,'eve','Eve',1)", false);
    });
    EXPECT_FALSE(c->Conn->inTransaction());
    StartTrans(*c);
    ExecSQLText(*c, "insert into czy(userid,loginname,username,unitid) values(10,'joe','Joe',1)", false);
    // The second StartTrans rolls back user 10, so the commit that follows has nothing to commit.
    // Only users 7 and 9 remain.
    StartTrans(*c); // the open transaction is rolled back first
    c->CommitTrans();
    RollbackTrans(*c); // nothing open: nothing happens
    TMyQuery query(*c->Conn);
    OpenSQLText(query, "select userid from czy order by userid", false);
    QList<int> ids;
    for (; !query.eof(); query.next())
        ids.append(query.asInteger("userid"));
    EXPECT_EQ(ids, (QList<int>{7, 9}));
    // Each call has a query of its own: one opened while another is read leaves the other's rows and place alone.
    TMyQuery outer = OpenQuery(*c, "select userid from czy order by userid");
    // The query starts on user 7, and next moves it to 9. The inner query opened afterwards must
    // not move it or change its rows.
    outer.next();
    const TMyQuery inner = OpenQuery(*c, "select count(*) as n from czy");
    EXPECT_EQ(inner.asInteger("n"), 2);
    EXPECT_EQ(outer.asInteger("userid"), 9);
}

// Rows handed on as they are read are the rows a held result gives, values and all; a statement the engine refuses
// fails the same way.
TEST_P(ConnInfoLiveTest, RowsReadOneByOneAreTheHeldRows) {
    TConnInfoPtr c = openDatabase();
    addProductTables(*c);
    // The name goes in as a parameter with quotes and a wide character, and userid>=7 then selects
    // rows 7 and 8.
    ExecSQLText(*c, "insert into czy(userid,loginname,username,unitid) values(8,'bo',?,2)", false,
                {QString::fromUtf8("博 'x'")});
    const QString sql = "select userid,username,unitid from czy where userid>=? order by userid";
    const TDbResult held = c->Conn->exec(sql, {7});
    QList<QVariantList> streamed;
    QStringList columns;
    c->Conn->execEach(sql, {7}, [&](const TDbRow& row) {
        columns = row.Columns;
        streamed.append(row.Values);
        // The column is found without regard to case: USERNAME is index 1 in
        // "userid,username,unitid".
        EXPECT_EQ(row.column("USERNAME"), 1);
    });
    ASSERT_EQ(held.Rows.size(), 2);
    EXPECT_EQ(streamed, held.Rows);
    EXPECT_EQ(columns, held.Columns);
    int rows = 0;
    c->Conn->execEach("select * from czy where userid<0", {}, [&rows](const TDbRow&) { ++rows; });
    EXPECT_EQ(rows, 0);
    // A statement the engine refuses and an unknown column inside the callback both surface as
    // EDatabaseError from execEach.
    EXPECT_THROW(c->Conn->execEach("select nothing from nowhere", {}, [](const TDbRow&) {}), EDatabaseError);
    EXPECT_THROW(c->Conn->execEach(sql, {7}, [](const TDbRow& row) { row.column("missing"); }), EDatabaseError);
}

TEST_P(ConnInfoLiveTest, TablesAreFoundWithoutRegardToCase) {
    TConnInfoPtr c = openDatabase();
    addProductTables(*c);
    EXPECT_EQ(CheckTable(*c, "FOLDERS"), 0);
    EXPECT_EQ(CheckTable(*c, "documents"), 1);
    c->Close();
    // On a closed connection a table that exists also gives 1, the same as a missing one.
    EXPECT_EQ(CheckTable(*c, "folders"), 1);
}

TEST_P(ConnInfoLiveTest, TheServerClockIsNearTheLocalOne) {
    TConnInfoPtr c = openDatabase();
    // Allows up to two minutes of difference either way between the server's date and the local
    // clock.
    EXPECT_LE(qAbs(c->GetSysDate().secsTo(QDateTime::currentDateTime())), 120);
}

TEST_P(ConnInfoLiveTest, AFailedOpenLeavesARememberedEntryInThePool) {
    TDBInfo d = dbInfo();
    // The failure comes from a wrong password on MariaDB, and from a file in a folder that does
    // not exist on SQLite.
    if (isMariaDB())
        d.UserPassword = "wrong";
    else
        d.DBName = path("missing/none.qpw"); // a file that cannot be made
    // A remembered entry made with AddServerHistory stays in the pool after the failure, but is
    // not marked to be active at exit.
    TConnInfoPtr c = AddServerHistory(d, true);
    QString error;
    EXPECT_FALSE(OpenDB(c, d, {.RecordHistory = true, .MustExist = false}, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(IsInDBPool(c.get()));
    EXPECT_FALSE(c->ActiveWhenExit);
    // The sentence names the database; the engine's text follows on a line of its own.
    const QStringList lines = error.split(u'\n');
    // Line one must quote the database name; line two is the engine's text, required to be longer
    // than five characters.
    ASSERT_EQ(lines.size(), 2) << qPrintable(error);
    EXPECT_TRUE(lines[0].contains("\"" + d.DBName + "\"")) << qPrintable(error);
    EXPECT_GT(lines[1].size(), 5) << qPrintable(error);
    if (isMariaDB()) {
        EXPECT_TRUE(lines[1].contains("Access denied")) << qPrintable(error);
    }
}

TEST_P(ConnInfoLiveTest, AFailedUnrememberedObjectLeavesThePoolButStaysUsable) {
    TDBInfo d = dbInfo();
    d.UserPassword = "wrong";
    d.DBName = isMariaDB() ? d.DBName : path("dir/that/is/missing/x.qpw");
    TConnInfoPtr c = AddConnInfo(d, true);
    QString error;
    // An entry from AddConnInfo that was never remembered is taken out of the pool when opening
    // fails. The caller's shared pointer still holds it, so Close stays callable.
    EXPECT_FALSE(OpenDB(c, d, {.MustExist = false}, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(IsInDBPool(c.get()));
    EXPECT_FALSE(c->Connected()); // the caller's reference still works
    c->Close();
}

TEST_P(ConnInfoLiveTest, TheSqlLogKeepsThreeLinesPerStatement) {
    TConnInfoPtr c = openDatabase();
    SQLLog().clear();
    ExecSQLText(*c, "create table t1 (a int)", true);
    ExecSQLText(*c, "insert into t1 values(1)", false);
    // Only the statement run with true as the last argument is logged: an empty line, a line in
    // between and the statement itself. The insert adds nothing.
    ASSERT_EQ(SQLLog().size(), 3);
    EXPECT_EQ(SQLLog()[0], "");
    EXPECT_EQ(SQLLog()[2], "create table t1 (a int)");
    SaveSQLLog(path("QirSQLLog.txt"));
    EXPECT_TRUE(ReadFile(path("QirSQLLog.txt")).contains("create table t1 (a int)"));
    SQLLog().clear();
    SaveSQLLog(path("empty.txt"));
    // An empty log writes no file at all.
    EXPECT_FALSE(QFile::exists(path("empty.txt")));
}

INSTANTIATE_TEST_SUITE_P(Engines, ConnInfoLiveTest, ::testing::Values(TEngine::SQLite, TEngine::MariaDB), EngineName);

using SQLiteFileTest = TestEnv;

TEST_F(SQLiteFileTest, AMissingFileIsMadeOnlyWhenItNeedNotExist) {
    setEnv("QPW_OEM_CODEPAGE", "437");
    InitDBPool();
    TDBInfo d;
    d.DBType = dbtAccess;
    d.SqliteFormat = true;
    // An Access-type entry marked as SQLite format names a file that does not exist yet.
    d.DBName = path("new.qpw");
    d.UserPassword = "ignored";
    TConnInfoPtr c = AddConnInfo(d, false);
    QString error;
    EXPECT_FALSE(OpenDB(c, d, {.RecordHistory = true}, error));
    // By default a missing file is refused with exactly this sentence, and no file is created;
    // with MustExist false the same open creates it.
    EXPECT_EQ(error, "The file \"" + path("new.qpw") + "\" was not found.");
    EXPECT_FALSE(QFile::exists(path("new.qpw")));
    EXPECT_TRUE(OpenDB(c, d, {.RecordHistory = true, .MustExist = false}, error)) << qPrintable(error);
    // OpenDB takes d by reference and clears its password for a file.
    EXPECT_TRUE(d.UserPassword.isEmpty()); // a file has no password
    ExecSQLText(*c, "create table t (a int)", false);
    EXPECT_TRUE(IsSQLiteFile(path("new.qpw")));
    FreeDBPool();
}

// A file name is a file's name: SQLite's database in memory and the empty name are refused, and a name that starts
// with ":" (a resource for Qt's file classes, a special name for SQLite) is a file in the current folder.
TEST_F(SQLiteFileTest, NamesAreFilesOnly) {
    setEnv("QPW_OEM_CODEPAGE", "437");
    InitDBPool();
    struct TFolderBack {
        QString previous = QDir::currentPath();
        // The destructor restores the folder on any return from the test, including one from a
        // failed ASSERT.
        ~TFolderBack() { QDir::setCurrent(previous); }
    } folderBack;
    ASSERT_TRUE(QDir::setCurrent(path(".")));
    // An absolute path keeps the reads below from taking ":notes.qpw" as a Qt resource.
    const QString here = QDir::currentPath() + u'/'; // Qt reads a path that begins with ":" as a resource
    TDBInfo d;
    d.DBType = dbtSQLite;
    // ":memory:" and the empty name are both refused: the message starts with the quoted name and
    // goes on with more than five characters of reason.
    for (const QString& name : {QString(":memory:"), QString()}) {
        d.DBName = name;
        TConnInfoPtr c = AddConnInfo(d, true);
        QString error;
        EXPECT_FALSE(OpenDB(c, d, {.MustExist = false}, error)) << qPrintable(name);
        EXPECT_TRUE(error.startsWith("Cannot open the database file \"" + name + "\": ")) << qPrintable(error);
        EXPECT_GT(error.size(), QString("Cannot open the database file \"" + name + "\": ").size() + 5);
    }

    // Both names become ordinary files with exactly these names in the current folder, start with
    // SQLite's header and open again with MustExist on.
    for (const QString& name : {QString(":notes.qpw"), QString("file:kept.qpw?mode=memory")}) {
        d.DBName = name;
        TConnInfoPtr c = AddConnInfo(d, true);
        QString error;
        ASSERT_TRUE(OpenDB(c, d, {.MustExist = false}, error)) << qPrintable(error);
        ExecSQLText(*c, "create table t (a int)", false);
        c->Close();
        EXPECT_TRUE(ReadFile(here + name).startsWith("SQLite format 3")) << qPrintable(name);
        EXPECT_TRUE(OpenDB(c, d, {}, error)) << qPrintable(error);
        c->Close();
    }

    WriteFile(here + ":old.mdb", QByteArray("\0\1\0\0Standard Jet DB", 19));
    // IsSQLiteFile gets the bare ":" name and must read it as a file in the current folder, not as
    // a resource, and must see that it is not SQLite.
    EXPECT_FALSE(IsSQLiteFile(":old.mdb"));
    FreeDBPool();
}

TEST_F(SQLiteFileTest, UnsupportedDatabasesSayWhy) {
    setEnv("QPW_OEM_CODEPAGE", "437");
    InitDBPool();
    // The same non-SQLite bytes under an Access type without the SQLite mark, and an Oracle entry,
    // must each be refused with a reason.
    WriteFile(path("old.mdb"), QByteArray("\0\1\0\0Standard Jet DB", 19));
    TDBInfo access;
    access.DBType = dbtAccess;
    access.DBName = path("old.mdb");
    TDBInfo oracle;
    oracle.DBType = dbtOracle;
    oracle.ServerName = "orcl";
    oracle.DBName = "docs";
    for (TDBInfo d : {access, oracle}) {
        TConnInfoPtr c = AddConnInfo(d, false);
        QString error;
        EXPECT_FALSE(OpenDB(c, d, {.RecordHistory = true}, error));
        EXPECT_TRUE(error.contains("not supported") || error.contains("not an SQLite database file"))
            << qPrintable(error);
    }
    FreeDBPool();
}

} // namespace
