// What a user is told when a database cannot be opened: one plain sentence with the likely cause, and the driver's
// own text once, apart from it.
#include "db/ConnectFailure.h"
#include "common/DbTestEnv.h"
#include "i18n/LanStr.h"
#include "support/StrFunc.h"

#include <QTcpServer>

#include <functional>

namespace {

// ---------------------------------------------------------------------------------------------------------------
// The cause that the engines' words point to, as MariaDB's client, FreeTDS, SQL Server and SQLite say them.

struct TCauseCase {
    // Used for both the printed value and the instance's name.
    const char* name;
    const char* engineText;
    TConnectCause cause;
    const char* key; // the cause's text in the language files
};

// gtest prints a case through this, so a failing instance shows its name instead of the struct's
// bytes.
void PrintTo(const TCauseCase& c, std::ostream* os) { *os << c.name; }

class ConnectCauseTest : public ::testing::TestWithParam<TCauseCase> {};

TEST_P(ConnectCauseTest, TheEnginesWordsNameTheCause) {
    // Compared as ints so that a failure prints readable numbers for the enum.
    EXPECT_EQ(int(ConnectCauseOf(GetParam().engineText)), int(GetParam().cause));
}

// Without a language file the sentence is the English file's, the cause's text included.
TEST_P(ConnectCauseTest, TheSentenceSaysTheCauseInTheEnglishFilesWords) {
    // An empty language list means the built-in texts, so the sentence matches the English file's
    // keys.
    SetLanguageStrs({});
    TDBInfo d;
    d.DBType = dbtMySQL;
    d.ServerName = "db-host";
    d.Port = 3307;
    d.DBName = "docs";
    const QString engineText = QString::fromUtf8(GetParam().engineText);
    const TOpenError e =
        DescribeConnectFailure(d, EDatabaseError("Qt's whole text", engineText.isEmpty() ? "?" : engineText));
    // The sentence's arguments, in order: the provider name, the database, the host, the port and
    // the cause's text.
    EXPECT_EQ(e.Text, FormatText(EnglishLanText("ConnectServerFailed"),
                                 {"MySQL", "docs", "db-host", "3307", EnglishLanText(GetParam().key)}));
}

// The missing-database SQL Server text also says that the login failed, so the database cause must
// take precedence. The MariaDB access texts differ only in "to database", which separates NoAccess
// from LoginRefused. The two closed-port and no-route texts differ only in the code in
// parentheses, which alone separates Refused from TimedOut.
INSTANTIATE_TEST_SUITE_P(
    EngineTexts, ConnectCauseTest,
    ::testing::Values(
        TCauseCase{"FreeTdsClosedPort",
                   "[FreeTDS][SQL Server]Unable to connect to data source [FreeTDS][SQL Server]Unable to connect: "
                   "Adaptive Server is unavailable or does not exist",
                   TConnectCause::Refused, "ConnectCauseRefused"},
        TCauseCase{"FreeTdsNoAnswer",
                   "[FreeTDS][SQL Server]Timeout expired [FreeTDS][SQL Server]Unable to connect to data source",
                   TConnectCause::TimedOut, "ConnectCauseTimeout"},
        TCauseCase{"FreeTdsUnknownHost",
                   "[FreeTDS][SQL Server]Unable to connect to data source [FreeTDS][SQL Server]Unknown host machine "
                   "name.",
                   TConnectCause::UnknownHost, "ConnectCauseUnknownHost"},
        TCauseCase{"SqlServerWrongPassword", "[FreeTDS][SQL Server]Login failed for user 'sa'.",
                   TConnectCause::LoginRefused, "ConnectCauseLoginRefused"},
        // SQL Server adds that the login failed: the missing database is the news.
        TCauseCase{"SqlServerMissingDatabase",
                   "[FreeTDS][SQL Server]Cannot open database \"docs\" requested by the login. The login failed. "
                   "[FreeTDS][SQL Server]Login failed for user 'sa'.",
                   TConnectCause::DatabaseMissing, "ConnectCauseNoDatabase"},
        TCauseCase{"MariaDbClosedPort", "Can't connect to server on '127.0.0.1' (111)", TConnectCause::Refused,
                   "ConnectCauseRefused"},
        TCauseCase{"MySqlClosedPort", "Can't connect to MySQL server on 'db1' (111)", TConnectCause::Refused,
                   "ConnectCauseRefused"},
        TCauseCase{"MariaDbNoRoute", "Can't connect to server on '10.1.2.3' (110)", TConnectCause::TimedOut,
                   "ConnectCauseTimeout"},
        TCauseCase{"MariaDbNoAnswer",
                   "Lost connection to server at 'handshake: reading initial communication packet', system error: 110",
                   TConnectCause::TimedOut, "ConnectCauseTimeout"},
        TCauseCase{"MariaDbUnknownHost", "Unknown server host 'db-host' (-2)", TConnectCause::UnknownHost,
                   "ConnectCauseUnknownHost"},
        TCauseCase{"MariaDbWrongPassword", "Access denied for user 'ann'@'10.0.0.5' (using password: YES)",
                   TConnectCause::LoginRefused, "ConnectCauseLoginRefused"},
        TCauseCase{"MariaDbNoRightOnTheDatabase", "Access denied for user 'ann'@'%' to database 'docs'",
                   TConnectCause::NoAccess, "ConnectCauseNoAccess"},
        TCauseCase{"MariaDbMissingDatabase", "Unknown database 'docs'", TConnectCause::DatabaseMissing,
                   "ConnectCauseNoDatabase"},
        TCauseCase{"SQLiteMissingFolder", "unable to open database file", TConnectCause::FileUnreadable,
                   "ConnectCauseFileUnreadable"},
        TCauseCase{"SQLiteGarbage", "file is not a database", TConnectCause::NotSQLiteFile, "ConnectCauseNotSQLite"},
        TCauseCase{"SomethingElse", "Server shutdown in progress", TConnectCause::Other, "ConnectCauseOther"},
        TCauseCase{"Nothing", "", TConnectCause::Other, "ConnectCauseOther"}),
    [](const ::testing::TestParamInfo<TCauseCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------------------
// Real failures on each engine, as OpenDB reports them: the sentence on the first line, the engine's text once on
// the second.

// A port on which nothing listens.
quint16 ClosedPort() {
    // The server is destroyed on return, which frees the port it was given, so a connection to
    // that port is refused.
    QTcpServer server;
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
    return server.serverPort();
}

// Declared ahead so that TFailureCase's factory can take the fixture as a parameter.
class ConnectFailureTest;

struct TFailureCase {
    const char* name;
    // The database that fails, and whether it must exist; may skip the test.
    std::function<TDBInfo(ConnectFailureTest&)> database;
    bool mustExist;
    const char* causeKey;   // nullptr: the file is not there ("FileNotFound")
    const char* engineSays; // in the details, once; nullptr: the console refused by itself, no details
};

void PrintTo(const TFailureCase& c, std::ostream* os) { *os << c.name; }

class ConnectFailureTest : public PoolTestEnv, public ::testing::WithParamInterface<TFailureCase> {
public:
    static TDBInfo server(qint8 type, quint16 port) {
        TDBInfo d;
        d.DBType = type;
        d.ServerName = QStringLiteral("127.0.0.1");
        d.Port = port;
        d.DBName = QStringLiteral("docs");
        d.UserName = QStringLiteral("ann");
        // A non-empty password, so the final check can see that it is never shown.
        d.UserPassword = QStringLiteral("secret");
        return d;
    }
    TDBInfo file(const QString& name) const {
        TDBInfo d;
        d.DBType = dbtAccess;
        d.DBName = path(name);
        // Reads the file's content when it exists. A missing file gives false, and the Access type
        // then goes through the non-SQLite path.
        d.SqliteFormat = IsSQLiteFile(d.DBName);
        return d;
    }
    // The test run's MariaDB server; the test skips without one.
    TDBInfo mariaDb() {
        const auto s = MariaDbServer();
        // An empty TDBInfo, whose empty DBName tells the test to skip.
        if (!s)
            return {};
        TDBInfo d = server(dbtMySQL, quint16(s->Port));
        d.ServerName = s->Host;
        d.UserName = s->User;
        d.UserPassword = s->Password;
        // The server's own system database, which is there on any MariaDB server, so only the
        // case's change makes the open fail.
        d.DBName = QStringLiteral("mysql");
        return d;
    }
    // Listens but never accepts or answers, so a client connecting to its port waits until the
    // login timeout.
    QTcpServer silent;

protected:
    void SetUp() override {
        PoolTestEnv::SetUp();
        SetLanguageStrs({}); // the built-in texts, which are the English file's
        ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
        // One second keeps the no-answer cases short. TearDown puts back 15 before the pool is
        // torn down.
        SetLoginTimeoutSeconds(1);
    }
    void TearDown() override {
        SetLoginTimeoutSeconds(15);
        PoolTestEnv::TearDown();
    }
    // The sentence the user must read about the database.
    static QString expectedSentence(const TDBInfo& d, const char* causeKey) {
        // With no cause key the sentence is FileNotFound with only the name. A file type gets the
        // name and the cause, and a server gets the provider, database, host, port and cause.
        if (!causeKey)
            return FormatText(EnglishLanText("FileNotFound"), {d.DBName});
        if (!IsServerType(d.DBType, true))
            return FormatText(EnglishLanText("ConnectFileFailed"), {d.DBName, EnglishLanText(causeKey)});
        return FormatText(EnglishLanText("ConnectServerFailed"), {GetProviderName(d), d.DBName, d.ServerName,
                                                                  QString::number(d.Port), EnglishLanText(causeKey)});
    }
};

TEST_P(ConnectFailureTest, OnePlainSentenceAndTheEnginesTextOnce) {
    const TFailureCase& c = GetParam();
    TDBInfo d = c.database(*this);
    if (d.DBName.isEmpty()) {
        // Under CI a missing server is a failure, not a skip.
        if (qEnvironmentVariableIsSet("CI"))
            FAIL() << "QPW_TEST_MARIADB is not set: the MariaDB tests cannot run";
        GTEST_SKIP() << "no MariaDB server (QPW_TEST_MARIADB)";
    }
    // Copied before OpenDB, which takes d by reference; the expected sentence and the password
    // check use what the user typed.
    const TDBInfo asTyped = d;
    TConnInfoPtr conn = AddConnInfo(d, true);
    QString error;
    ASSERT_FALSE(OpenDB(conn, d, {.MustExist = c.mustExist}, error));

    const QStringList lines = error.split(u'\n');
    // Two lines when the engine spoke; one line when the console refused by itself.
    ASSERT_EQ(lines.size(), c.engineSays ? 2 : 1) << qPrintable(error);
    EXPECT_EQ(lines[0], expectedSentence(asTyped, c.causeKey));
    if (c.engineSays) {
        // A count of exactly one catches the engine's text being repeated in the details.
        EXPECT_EQ(lines[1].count(QString::fromUtf8(c.engineSays)), 1) << qPrintable(lines[1]);
        EXPECT_FALSE(lines[0].contains(QString::fromUtf8(c.engineSays))) << "the sentence holds no driver text";
        // Qt's own summary of the failure adds nothing to the engine's words.
        EXPECT_FALSE(lines[1].contains("QMYSQL") || lines[1].contains("QODBC") || lines[1].contains("QSQLITE"))
            << qPrintable(lines[1]);
    }
    if (!asTyped.UserPassword.isEmpty()) {
        EXPECT_FALSE(error.contains(asTyped.UserPassword)) << "the password is never shown";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Engines, ConnectFailureTest,
    ::testing::Values(
        TFailureCase{"SqlServerClosedPort",
                     [](ConnectFailureTest&) { return ConnectFailureTest::server(dbtSQLServer, ClosedPort()); }, true,
                     "ConnectCauseRefused", "Adaptive Server is unavailable or does not exist"},
        TFailureCase{
            "SqlServerNoAnswer",
            [](ConnectFailureTest& t) { return ConnectFailureTest::server(dbtSQLServer, t.silent.serverPort()); }, true,
            "ConnectCauseTimeout", "Timeout expired"},
        TFailureCase{"MariaDbClosedPort",
                     [](ConnectFailureTest&) { return ConnectFailureTest::server(dbtMySQL, ClosedPort()); }, true,
                     "ConnectCauseRefused", "Can't connect to server on '127.0.0.1'"},
        TFailureCase{"MariaDbNoAnswer",
                     [](ConnectFailureTest& t) { return ConnectFailureTest::server(dbtMySQL, t.silent.serverPort()); },
                     true, "ConnectCauseTimeout", "Lost connection to server"},
        TFailureCase{"MariaDbWrongPassword",
                     [](ConnectFailureTest& t) {
                         TDBInfo d = t.mariaDb();
                         // With no server the password stays empty, so DBName stays empty and the
                         // test skips.
                         d.UserPassword = d.DBName.isEmpty() ? QString() : QStringLiteral("not the password");
                         return d;
                     },
                     true, "ConnectCauseLoginRefused", "Access denied for user"},
        TFailureCase{"MariaDbMissingDatabase",
                     [](ConnectFailureTest& t) {
                         TDBInfo d = t.mariaDb();
                         // Changed only when a server was found, so an empty result still means
                         // skip.
                         if (!d.DBName.isEmpty())
                             d.DBName = QStringLiteral("qpw_no_such_database");
                         return d;
                     },
                     true, "ConnectCauseNoDatabase", "Unknown database 'qpw_no_such_database'"},
        TFailureCase{"SQLiteMissingFile", [](ConnectFailureTest& t) { return t.file("none.qpw"); }, true, nullptr,
                     nullptr},
        TFailureCase{"SQLiteGarbageFile",
                     [](ConnectFailureTest& t) {
                         // Written before the entry is returned, so the open finds a file that
                         // exists but is no database; no engine text is expected.
                         WriteFile(t.file("garbage.qpw").DBName, "plain text, no database at all");
                         return t.file("garbage.qpw");
                     },
                     true, "ConnectCauseNotSQLite", nullptr},
        TFailureCase{"SQLiteFileInAMissingFolder",
                     [](ConnectFailureTest& t) { return t.file("no/such/folder/new.qpw"); }, false,
                     "ConnectCauseFileUnreadable", "unable to open database file"}),
    [](const ::testing::TestParamInfo<TFailureCase>& info) { return std::string(info.param.name); });

using ConnectSentenceTest = PoolTestEnv;

// The sentence is the current language's.
TEST_F(ConnectSentenceTest, IsInTheCurrentLanguage) {
    // Test texts with visible separators show each argument's place: provider, database, host,
    // port, then the cause.
    UseTestTexts({{"ConnectServerFailed", "[%s|%s|%s|%s] %s"}, {"ConnectCauseLoginRefused", "wrong login"}});
    TDBInfo d;
    d.DBType = dbtSQLServer;
    d.ServerName = "db-host";
    d.Port = 1444;
    d.DBName = "docs";
    const TOpenError e =
        DescribeConnectFailure(d, EDatabaseError("whole text", "[FreeTDS][SQL Server]Login failed for user 'sa'."));
    // The SQL Server text selects the login cause, and the engine's words go only into Details.
    EXPECT_EQ(e.Text, "[SQL Server|docs|db-host|1444] wrong login");
    EXPECT_EQ(e.Details, "[FreeTDS][SQL Server]Login failed for user 'sa'.");
    EXPECT_EQ(e.joined(), e.Text + "\n" + e.Details);
    // Puts back the built-in texts so that later tests in the same program get the English
    // sentences.
    SetLanguageStrs({});
}

// The console's own refusals are plain already: they are the reason, and there is nothing behind them.
TEST_F(ConnectSentenceTest, TheConsolesOwnRefusalIsTheReason) {
    TDBInfo d;
    d.DBType = dbtMySQL;
    d.ServerName = "db-host";
    d.DBName = "docs";
    // The one-argument error carries no engine text, so its message becomes the cause itself and
    // Details stays empty.
    const TOpenError e = DescribeConnectFailure(d, EDatabaseError("The database driver for MySQL is not installed."));
    EXPECT_EQ(e.Text,
              FormatText(EnglishLanText("ConnectServerFailed"),
                         {"MySQL", "docs", "db-host", "3306", "The database driver for MySQL is not installed."}));
    EXPECT_TRUE(e.Details.isEmpty());
    EXPECT_EQ(e.joined(), e.Text);
}

} // namespace
