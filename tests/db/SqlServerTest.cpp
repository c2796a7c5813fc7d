// SQL Server: the statements it receives are pinned through the recording stand-in; the real driver is checked to
// fail cleanly where no server answers.
#include "common/DbTestEnv.h"
#include "db/QtSqlBackend.h"
#include "schema/DBSchema.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>

#include <functional>
#include <future>
#include <thread>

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
    TConnInfoPtr c = AddConnInfo(d, false);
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

    UpdateDBVer(*c, "10.2");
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
    EXPECT_EQ(error,
              "Cannot connect to the SQL Server database \"paperwell\" on the server sql01, port 1433: the server "
              "refused the login; check the user name and the password.\n"
              "[FreeTDS][SQL Server]Login failed for user 'sa'.");
    EXPECT_TRUE(IsInDBPool(c.get()));
    EXPECT_FALSE(c->ActiveWhenExit);
}

// What a client sends on the wire, read by bytes and by whole messages (packets up to the one that ends it).
QByteArray readBytes(QTcpSocket& s, qint64 n) {
    QByteArray bytes;
    while (bytes.size() < n && (s.bytesAvailable() > 0 || s.waitForReadyRead(5000)))
        bytes += s.read(n - bytes.size());
    return bytes;
}

QByteArray readMessage(QTcpSocket& s) {
    QByteArray message;
    for (;;) {
        const QByteArray header = readBytes(s, 8);
        if (header.size() < 8)
            return {};
        message += readBytes(s, qFromBigEndian<quint16>(header.constData() + 2) - 8);
        if (header[1] & 1)
            return message;
    }
}

// A reply of one packet: a reply, the last packet of its message.
void reply(QTcpSocket& s, const QByteArray& body) {
    QByteArray header = QByteArray::fromHex("0401000000000100");
    qToBigEndian<quint16>(quint16(8 + body.size()), header.data() + 2);
    s.write(header + body);
    s.waitForBytesWritten(5000);
}

// Reads the driver's first message and answers as a server that offers no encryption: the options (the version: 6
// bytes at 11, encryption: 1 byte at 17, the end mark) and their values ("not supported").
void answerPrelogin(QTcpSocket& s) {
    readMessage(s);
    reply(s, QByteArray::fromHex("00000b0006"
                                 "0100110001"
                                 "ff"
                                 "100000000000"
                                 "02"));
}

// Listens on 127.0.0.1 in a thread of its own and hands the first connection to serve; returns the port.
quint16 ServeOneConnection(std::thread& thread, std::function<void(QTcpSocket&)> serve) {
    std::promise<quint16> port;
    std::future<quint16> listening = port.get_future();
    thread = std::thread([serve = std::move(serve), &port] {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        port.set_value(server.serverPort());
        if (server.waitForNewConnection(10000))
            serve(*server.nextPendingConnection());
    });
    return listening.get();
}

// The end of a server's answer: a DONE token with nothing to report.
const QByteArray Done = QByteArray::fromHex("fd"
                                            "0000"
                                            "0000"
                                            "0000000000000000");

// A SQL Server on the wire as far as the login: it answers the driver's first message as a server that offers no
// encryption, keeps the login message that follows and hangs up, so that the values the driver sends can be read.
class TLoginCatcher {
public:
    TLoginCatcher() {
        FPort = ServeOneConnection(FThread, [this](QTcpSocket& s) {
            answerPrelogin(s);
            FLogin = readMessage(s);
        });
    }
    ~TLoginCatcher() {
        if (FThread.joinable())
            FThread.join();
    }
    quint16 port() const { return FPort; }
    // The database, user name and password of the login (once the connection attempt has ended).
    QStringList received() {
        if (FThread.joinable())
            FThread.join();
        if (FLogin.size() < 72)
            return {};
        return {loginText(68, false), loginText(40, false), loginText(44, true)};
    }

private:
    // A text of the login by the place of its offset and length; the password's bytes come with swapped halves,
    // XORed with A5.
    QString loginText(int at, bool password) const {
        const auto* fixed = reinterpret_cast<const uchar*>(FLogin.constData());
        const quint16 length = qFromLittleEndian<quint16>(fixed + at + 2);
        QByteArray bytes = FLogin.mid(qFromLittleEndian<quint16>(fixed + at), length * 2);
        for (char& b : bytes)
            if (password)
                b = char(((uchar(b) ^ 0xa5) >> 4) | ((uchar(b) ^ 0xa5) << 4));
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), length);
    }

    std::thread FThread;
    quint16 FPort = 0;
    QByteArray FLogin;
};

// A SQL Server on the wire that logs the driver in and answers every request with an empty result until it falls
// silent: from then on it reads what comes and answers nothing. A minute after the first request it left unanswered
// it hangs up, so that a driver that would wait for ever still returns and the test can tell.
class TFallingSilentServer {
public:
    TFallingSilentServer() {
        FPort = ServeOneConnection(FThread, [this](QTcpSocket& s) {
            answerPrelogin(s);
            readMessage(s);
            reply(s, loginAck() + Done);
            serve(s);
        });
    }
    ~TFallingSilentServer() {
        FStop = true;
        FThread.join();
    }
    quint16 port() const { return FPort; }
    void fallSilent() { FSilent = true; }
    bool hungUp() const { return FHungUp; }

private:
    // The login's acknowledgement: the T-SQL interface, TDS 7.4, the server's name and version (12.0.4000).
    static QByteArray loginAck() {
        const QString name = QStringLiteral("Microsoft SQL Server");
        QByteArray body = QByteArray::fromHex("01"
                                              "74000004");
        body += char(name.size());
        body += QByteArray(reinterpret_cast<const char*>(name.utf16()), name.size() * 2);
        body += QByteArray::fromHex("0c000fa0");
        QByteArray token(3, char(0xad));
        qToLittleEndian<quint16>(quint16(body.size()), token.data() + 1);
        return token + body;
    }
    void serve(QTcpSocket& s) {
        QElapsedTimer silentFor;
        while (!FStop && s.state() == QAbstractSocket::ConnectedState) {
            if (silentFor.isValid() && silentFor.elapsed() > 60000) {
                FHungUp = true;
                s.abort();
                return;
            }
            if (s.bytesAvailable() == 0 && !s.waitForReadyRead(100))
                continue;
            readMessage(s);
            if (!FSilent)
                reply(s, Done);
            else if (!silentFor.isValid())
                silentFor.start();
        }
    }

    std::thread FThread;
    quint16 FPort = 0;
    std::atomic<bool> FStop = false;
    std::atomic<bool> FSilent = false;
    std::atomic<bool> FHungUp = false;
};

// A server that takes connections and never answers: the driver's attempt shows without a SQL Server.
class TSilentServer : public QTcpServer {
public:
    TSilentServer() { EXPECT_TRUE(listen(QHostAddress::LocalHost)); }
    // A connection was made to it. The system completes a connection as the client makes it and keeps it until the
    // server takes it, so one made by an attempt that has ended is waiting already: nothing to wait for.
    bool contacted() { return waitForNewConnection(0); }
};

// Braces, ";", "=", spaces and other scripts reach the server as typed, and a port named inside a value is never
// contacted.
TEST_F(SqlServerTest, TheDriverGetsEveryValueIntact) {
    SetLoginTimeoutSeconds(2);
    TSilentServer lure;
    const QString port = QString::number(lure.serverPort());
    const QList<QStringList> values = {{"paper well", "ann' or 1=1 --", "p}w=d{x"},
                                       {" paper;PORT=" + port + " ", "a}b}", "p;PORT=" + port + " {x "},
                                       {QString::fromUtf8("文档"), "{ann", QString::fromUtf8("密码é")}};
    for (const QStringList& v : values) {
        TLoginCatcher server;
        TDBInfo d = database();
        d.ServerName = "127.0.0.1";
        d.Port = server.port();
        d.DBName = v[0];
        d.UserName = v[1];
        d.UserPassword = v[2];
        TConnInfoPtr c = AddServerHistory(d, false);
        QString error;
        EXPECT_FALSE(OpenDB(c, d, {.RecordHistory = true}, error));
        EXPECT_EQ(server.received(), v) << qPrintable(error);
    }
    EXPECT_FALSE(lure.contacted());
    SetLoginTimeoutSeconds(15);
}

struct TConnectionValue {
    const char* Name;
    QString TDBInfo::*Field;
    QString Label; // as the refusal names it
};

std::string ValueName(const ::testing::TestParamInfo<TConnectionValue>& info) { return info.param.Name; }
void PrintTo(const TConnectionValue& value, std::ostream* os) { *os << value.Name; }

class SqlServerValueTest : public SqlServerTest, public ::testing::WithParamInterface<TConnectionValue> {};

// A value that would close its braces and name another port inside the driver's connection string is refused before
// any connection; the driver reaches neither the given port nor the one the value names.
TEST_P(SqlServerValueTest, AValueCannotNameAnotherPort) {
    SetLoginTimeoutSeconds(1);
    TSilentServer given;
    TSilentServer lure;
    const QString hostile = QString("a};PORT=%1;X={b").arg(lure.serverPort());
    TDBInfo d = database();
    d.ServerName = "127.0.0.1";
    d.Port = given.serverPort();
    d.*GetParam().Field = hostile;
    TConnInfoPtr c = AddServerHistory(d, false);
    QString error;
    EXPECT_FALSE(OpenDB(c, d, {.RecordHistory = true}, error));
    EXPECT_FALSE(lure.contacted()) << "the value named the port";
    EXPECT_FALSE(given.contacted()) << "the value was not refused before connecting";
    EXPECT_TRUE(error.contains(": The " + GetParam().Label + " cannot be given to the SQL Server driver"))
        << qPrintable(error);
    EXPECT_EQ(error.contains(hostile), GetParam().Field == &TDBInfo::ServerName || GetParam().Field == &TDBInfo::DBName)
        << "only the server and database name the connection";
    SetLoginTimeoutSeconds(15);
}

INSTANTIATE_TEST_SUITE_P(Values, SqlServerValueTest,
                         ::testing::Values(TConnectionValue{"Server", &TDBInfo::ServerName, "server name"},
                                           TConnectionValue{"Database", &TDBInfo::DBName, "database name"},
                                           TConnectionValue{"User", &TDBInfo::UserName, "user name"},
                                           TConnectionValue{"Password", &TDBInfo::UserPassword, "password"}),
                         ValueName);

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
        const QString sentence = QString("Cannot connect to the SQL Server database \"paperwell\" on the server "
                                         "127.0.0.1, port %1: ")
                                     .arg(port);
        EXPECT_TRUE(error.startsWith(sentence)) << qPrintable(error);
        EXPECT_TRUE(error.section(u'\n', 1).startsWith("[FreeTDS]")) << qPrintable(error);
    }
    SetLoginTimeoutSeconds(15);
}

// Real FreeTDS: a server that falls silent after the login ends the statement with the time-out's message.
TEST_F(SqlServerTest, AStatementOnAServerThatFellSilentFailsWithTheTimeOut) {
    const TQueryTimeoutScope timeout(1);
    TFallingSilentServer server;
    TDBInfo d = database();
    d.ServerName = "127.0.0.1";
    d.Port = server.port();
    TConnInfoPtr c = AddConnInfo(d, true);
    QString error;
    ASSERT_TRUE(OpenDB(c, d, {.SkipLookups = true}, error)) << qPrintable(error);
    ExecSQLText(*c, "set nocount on", false); // answered
    server.fallSilent();
    try {
        TMyQuery query(*c->Conn);
        OpenSQLText(query, "select getdate() as qirsysdate", false);
    } catch (const EDatabaseError& e) {
        error = e.message();
    }
    EXPECT_FALSE(server.hungUp()) << "the driver waited until the server hung up";
    EXPECT_TRUE(error.startsWith("The server did not answer within the time-out \"QueryTimeout\" (1 s), so the request "
                                 "was given up. "))
        << qPrintable(error);
    c->Close();
}

} // namespace
