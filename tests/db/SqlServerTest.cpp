// SQL Server: the statements it receives are pinned through the recording stand-in; the real driver is checked to
// fail cleanly where no server answers.
#include "common/DbTestEnv.h"
#include "db/QtSqlBackend.h"
#include "schema/DBSchema.h"

#include <QTcpServer>

namespace {

class SqlServerTest : public PoolTestEnv {
protected:
    static TDBInfo database() {
        TDBInfo d;
        d.DBType = dbtSQLServer;
        d.ServerName = "sql01";
        d.Port = 1433;
        d.DBName = "paperwell";
        d.UserName = "ann' or 1=1 --";
        d.UserPassword = "pw";
        return d;
    }
};

TEST_F(SqlServerTest, TheLoginLookupBindsTheName) {
    TRecordingScope scope;
    scope.log->tables = {"czy", "dbinfo", "folders"};
    TDbResult user;
    user.Columns = {"userid", "loginname"};
    user.Rows = {{12, "x"}};
    scope.log->rules = {{"from czy", user}};
    TDBInfo d = database();
    TConnInfoPtr c = AddConnInfo(d, QString(), false);
    QString error;
    ASSERT_TRUE(OpenDB(c, d, {.RecordHistory = true}, error)) << qPrintable(error);
    EXPECT_EQ(c->DBInfo.UserID, 12);
    ASSERT_GE(scope.log->calls.size(), 3);
    EXPECT_EQ(scope.log->calls[1].sql, "select * from czy where loginname=?");
    EXPECT_EQ(scope.log->calls[1].params, QVariantList{"ann' or 1=1 --"});
    EXPECT_EQ(scope.log->calls[2].sql, "select * from dbinfo");

    scope.log->rules = {{"getdate", {{"qirsysdate"}, {{QDateTime(QDate(2026, 5, 31), QTime(9, 30))}}, -1}}};
    EXPECT_EQ(c->GetSysDate(), QDateTime(QDate(2026, 5, 31), QTime(9, 30)));
    EXPECT_EQ(scope.log->calls.last().sql, "select getdate() as qirsysdate");

    UpdateDBVer(*c->QueryA, "10.2");
    EXPECT_TRUE(scope.log->calls.last().sql.startsWith("update folders set folderauthor='"));
    EXPECT_TRUE(scope.log->calls.last().sql.endsWith("' where folderid=0"));
}

TEST_F(SqlServerTest, ARefusedLoginNamesServerAndDatabase) {
    TRecordingScope scope;
    scope.log->refuseOpen = true;
    TDBInfo d = database();
    TConnInfoPtr c = AddServerHistory(d, true);
    QString error;
    EXPECT_FALSE(OpenDB(c, d, {.RecordHistory = true}, error));
    EXPECT_EQ(error, "Connect to database [sql01.paperwell] failed. [FreeTDS][SQL Server]Login failed for user 'sa'.");
    EXPECT_TRUE(IsInDBPool(c.get()));
    EXPECT_FALSE(c->ActiveWhenExit);
}

TEST_F(SqlServerTest, TheDriverGetsEveryValueIntact) {
    TDBInfo d = database();
    d.UserPassword = "p;w}d={x}";
    d.DBName = "paper well";
    EXPECT_EQ(TQtSqlBackend::sqlServerConnectString(d),
              "DRIVER={FreeTDS};SERVER=sql01;PORT=1433;DATABASE=paper well;UID={ann' or 1=1 --};"
              "PWD={p;w}}d={x}}};TDS_Version=7.4;ClientCharset=UTF-8");
}

// Real FreeTDS: a closed port and a server that never answers both end in the driver's error, within the login
// timeout, never in a hang.
TEST_F(SqlServerTest, UnreachableServersFailWithTheDriversMessage) {
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 closedPort = closed.serverPort();
    closed.close();
    SetLoginTimeoutSeconds(2);
    for (quint16 port : {closedPort, silent.serverPort()}) {
        TDBInfo d = database();
        d.ServerName = "127.0.0.1";
        d.Port = port;
        TConnInfoPtr c = AddServerHistory(d, false);
        QString error;
        EXPECT_FALSE(OpenDB(c, d, {.RecordHistory = true}, error)) << port;
        EXPECT_TRUE(error.startsWith("Connect to database [127.0.0.1.paperwell] failed. ")) << qPrintable(error);
        EXPECT_GT(error.size(), QString("Connect to database [127.0.0.1.paperwell] failed. ").size() + 5);
    }
    SetLoginTimeoutSeconds(15);
}

} // namespace
