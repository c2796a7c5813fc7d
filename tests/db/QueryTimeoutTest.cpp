// A MariaDB server that stops answering once the connection is made: the operation ends with the time-out's message
// instead of waiting for ever. The server is the test server behind a relay that stops passing anything on.
#include "common/DbTestEnv.h"
#include "common/StallingProxy.h"

namespace {

class QueryTimeoutTest : public DbTestEnv {
protected:
    // The test's database, reached through the relay.
    TDBInfo behind(const TStallingProxy& relay) const {
        TDBInfo d = dbInfo();
        d.ServerName = QStringLiteral("127.0.0.1");
        d.Port = relay.port();
        return d;
    }
    static QString timeoutMessage() {
        return QStringLiteral("The server did not answer within the time-out \"QueryTimeout\" (2 s), so the request "
                              "was given up. ");
    }

    const TQueryTimeoutScope timeout{2};
};

TEST_P(QueryTimeoutTest, AServerSilentFromTheLoginOnEndsTheOpeningWithTheTimeOut) {
    TStallingProxy relay(dbInfo().ServerName, dbInfo().Port, TStallingProxy::AfterLogin);
    TDBInfo d = behind(relay);
    TConnInfoPtr c = AddConnInfo(d, false);
    QString error;
    EXPECT_FALSE(OpenDB(c, d, {.RecordHistory = true}, error));
    EXPECT_TRUE(relay.heldBack()) << "the login itself did not get through";
    EXPECT_FALSE(relay.hungUp()) << "the client waited until the server hung up";
    // One sentence that names the database and the time-out, and the engine's words on the line after it.
    const QStringList lines = error.split('\n');
    ASSERT_EQ(lines.size(), 2) << qPrintable(error);
    EXPECT_EQ(lines[0], QString("Cannot connect to the MySQL database \"%1\" on the server 127.0.0.1, port %2: the "
                                "server did not answer within the time-out \"QueryTimeout\" (2 s), so the request was "
                                "given up.")
                            .arg(d.DBName)
                            .arg(relay.port()));
    EXPECT_FALSE(lines[1].isEmpty());
}

// A server that stops answering in the middle of the work: a statement fails with the time-out's message, whether
// the client waits for the answer (a query) or cannot even hand the statement over (one of 16 MB, more than the
// connection holds on its way), and the connection is lost, so that the next statement fails as well (at once,
// without the wait).
TEST_P(QueryTimeoutTest, AStatementOnAServerThatFellSilentFailsWithTheTimeOut) {
    const QList<std::pair<const char*, QString>> statements = {
        {"a query", "select count(*) as n from information_schema.tables"},
        {"a large statement", "select '" + QString(16 << 20, u'x') + "' as n"},
    };
    for (const auto& [what, statement] : statements) {
        SCOPED_TRACE(what);
        TStallingProxy relay(dbInfo().ServerName, dbInfo().Port, TStallingProxy::WhenTold);
        TDBInfo d = behind(relay);
        TConnInfoPtr c = AddConnInfo(d, true);
        QString error;
        ASSERT_TRUE(OpenDB(c, d, {.RecordHistory = true}, error)) << qPrintable(error);
        relay.stall();
        QString first;
        try {
            OpenQuery(*c, statement);
        } catch (const EDatabaseError& e) {
            first = e.message();
        }
        EXPECT_TRUE(relay.heldBack());
        EXPECT_FALSE(relay.hungUp()) << "the client waited until the server hung up";
        EXPECT_TRUE(first.startsWith(timeoutMessage())) << qPrintable(first.left(300));
        QString next;
        try {
            OpenQuery(*c, "select 1 as n");
        } catch (const EDatabaseError& e) {
            next = e.message();
        }
        EXPECT_FALSE(next.isEmpty()) << "the connection answered after the time-out";
        EXPECT_FALSE(next.startsWith(timeoutMessage())) << qPrintable(next);
        RemoveConnInfo(c);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, QueryTimeoutTest, ::testing::Values(TEngine::MariaDB), EngineName);

} // namespace
