#pragma once

#include "TestEnv.h"
#include "db/DBConnPoolFunc.h"
#include "security/SecurityFunc.h"

#include <QMap>

// The engines the live tests run on.
enum class TEngine { SQLite, MariaDB };
std::string EngineName(const ::testing::TestParamInfo<TEngine>& info);

// The private MariaDB server of the test run (QPW_TEST_MARIADB = "host:port:user:password"). Without it the
// MariaDB tests skip, except in CI, where they fail.
struct TMariaDbServer {
    QString Host;
    int Port = 0;
    QString User;
    QString Password;
};
std::optional<TMariaDbServer> MariaDbServer();

// A server database "docs" of the user "admin" on the type's usual port, with this password: a history entry.
TDBInfo ServerWithPassword(qint8 type, const QString& server, const QString& password);
// The most recent history entry of the type; none when the history has none.
TConnInfoPtr HistoryEntryOfType(qint8 type);

// A test with its own folder and registry, an English system and a fresh connection pool.
class PoolTestEnv : public TestEnv {
protected:
    void SetUp() override;
    void TearDown() override;
};

// A test with its own folder, registry, a fresh pool, and an empty database on the engine of the parameter: a new
// SQLite file, or a new MariaDB database (dropped afterwards). The product's role has a name of the test's own
// (MariaDB roles are server-wide), dropped afterwards as well.
class DbTestEnv : public PoolTestEnv, public ::testing::WithParamInterface<TEngine> {
protected:
    void SetUp() override;
    void TearDown() override;

    // The description of the test's database.
    TDBInfo dbInfo() const { return FInfo; }
    // A pool entry opened on the test's database (history recording on, lookups done): the test's shared one, or with
    // separate a new one with a connection of its own.
    TConnInfoPtr openDatabase(bool separate = false);
    bool isMariaDB() const { return GetParam() == TEngine::MariaDB; }
    // MariaDB: the role of the test's database, as the console names it (the role per product database).
    QString databaseRole() const { return RoleName() + u'_' + FInfo.DBName; }

private:
    TDBInfo FInfo;
    QString FCreatedDatabase;
    QString FPreviousRole;
};

// The database layer's query time-out, for the life of the object.
class TQueryTimeoutScope {
public:
    explicit TQueryTimeoutScope(int seconds) : FPrevious(QueryTimeoutSeconds()) { SetQueryTimeoutSeconds(seconds); }
    ~TQueryTimeoutScope() { SetQueryTimeoutSeconds(FPrevious); }
    TQueryTimeoutScope(const TQueryTimeoutScope&) = delete;
    TQueryTimeoutScope& operator=(const TQueryTimeoutScope&) = delete;

private:
    const int FPrevious;
};

// Logs in to the database as the login and runs the query through that session: empty when it worked, else the
// error. rows receives the count that the query gives as "n".
QString RunAs(TDBInfo database, const QString& login, const QString& password,
              const QString& sql = QStringLiteral("select count(*) as n from czy"), int* rows = nullptr);

// Runs statements on a MariaDB server outside the code under test (as the test account).
void MariaDbAdmin(const QStringList& statements, const QString& database = QString());
// The first column of a query's rows, read the same way.
QStringList MariaDbColumn(const QString& sql, const QVariantList& params = {});
// Everything the server keeps of the accounts of the name, on every host: the password, its plugin, the default role
// (mysql.global_priv) and every privilege and role granted (SHOW GRANTS, sorted: the server lists roles in no fixed
// order). Empty when the server has no such account.
QStringList MariaDbAccountState(const QString& login);
// Drops the roles of the product named after roleName: the shared one, the databases' and the accounts' own.
void DropProductRoles(const QString& roleName);

// A SQL Server stand-in that records every statement with its values and answers from a script: the first rule
// whose text occurs in the statement gives the result. Only SQL Server statements are checked this way, since no
// SQL Server runs here.
class TRecordingBackend : public TDbBackend {
public:
    struct Call {
        QString sql;
        QVariantList params;
    };
    struct Log {
        QList<Call> calls;
        QList<std::pair<QString, TDbResult>> rules;
        QStringList tables;
        QString failOn; // a statement containing this text fails
        bool refuseOpen = false;
    };

    explicit TRecordingBackend(std::shared_ptr<Log> log) : FLog(std::move(log)) {}
    void open() override;
    void close() override { FOpen = false; }
    bool isOpen() const override { return FOpen; }
    TDbResult exec(const QString& sql, const QVariantList& params) override;
    TDbResult execProcedure(const QString& name, const QList<std::pair<QString, QVariant>>& params) override;
    QStringList tables() override { return FLog->tables; }
    void beginTransaction() override { FLog->calls.append({QStringLiteral("<begin>"), {}}); }
    void commit() override { FLog->calls.append({QStringLiteral("<commit>"), {}}); }
    void rollback() override { FLog->calls.append({QStringLiteral("<rollback>"), {}}); }

private:
    std::shared_ptr<Log> FLog;
    bool FOpen = false;
};

// Puts the recording backend in place for SQL Server databases while it lives; other engines stay real.
class TRecordingScope {
public:
    TRecordingScope();
    ~TRecordingScope();
    std::shared_ptr<TRecordingBackend::Log> log = std::make_shared<TRecordingBackend::Log>();

private:
    TBackendFactory FPrevious;
};

// The stand-in's answer to a statement: one row of the columns.
TDbResult OneRow(const QStringList& columns, const QVariantList& values);
// Puts the answer in place of an earlier one to the same statement (the rule of that text), or adds it.
void Answer(TRecordingBackend::Log& log, const QString& statement, const TDbResult& result);
// SQL Server's two questions before a login is made or touched, as the stand-in records them and as it answers:
// whose the login's account is (AccountOwner: the server has the login, its user is in the role) and what the session
// lacks to make one (MissingLoginRights: ALTER ANY LOGIN, ALTER ANY USER, ALTER on the role).
QString SqlServerOwnershipCall(const QString& login);
QString SqlServerRightsCall();
void AnswerOwnership(TRecordingBackend::Log& log, bool loginExists, bool inRole);
void AnswerLoginRights(TRecordingBackend::Log& log, bool alterAnyLogin, bool alterAnyUser, bool alterRole);

// A SQL Server database "paperwell" on server "sql01", opened on the recording stand-in with nothing recorded yet.
class SqlServerTestEnv : public PoolTestEnv {
protected:
    void SetUp() override;
    // The recorded calls, each as its text and then its values ("sql <- v1 | v2").
    QStringList calls() const;
    // The statement answers with one row of the column.
    void answer(const QString& statement, const QString& column, const QVariant& value);

    TRecordingScope scope;
    TConnInfoPtr c;
};
