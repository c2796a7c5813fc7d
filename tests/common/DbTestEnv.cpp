#include "DbTestEnv.h"

#include "security/SecurityFunc.h"

#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

std::string EngineName(const ::testing::TestParamInfo<TEngine>& info) {
    // Any value other than SQLite is named MariaDB.
    return info.param == TEngine::SQLite ? "SQLite" : "MariaDB";
}

std::optional<TMariaDbServer> MariaDbServer() {
    // The value needs exactly four colon-separated parts; a password that contains a colon gives
    // more parts, which reads as no server. A port that is not a number becomes 0.
    const QStringList parts = qEnvironmentVariable("QPW_TEST_MARIADB").split(u':');
    if (parts.size() != 4)
        return std::nullopt;
    return TMariaDbServer{parts[0], parts[1].toInt(), parts[2], parts[3]};
}

void MariaDbAdmin(const QStringList& statements, const QString& database) {
    const auto server = MariaDbServer();
    // A fatal assertion in a void helper returns from this function only, so the calling test
    // carries on after the recorded failure.
    ASSERT_TRUE(server);
    // A random connection name gives each call its own Qt connection, which removeDatabase can
    // then drop without touching any other.
    const QString name = QStringLiteral("qpw_admin_%1").arg(QRandomGenerator::global()->generate());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        db.setHostName(server->Host);
        db.setPort(server->Port);
        db.setUserName(server->User);
        db.setPassword(server->Password);
        db.setDatabaseName(database);
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        for (const QString& s : statements) {
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(s)) << s.toStdString() << ": " << q.lastError().text().toStdString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Failures are reported with ADD_FAILURE rather than fatal assertions so the function can still
// return a list; without a server the list is empty.
QStringList MariaDbColumn(const QString& sql, const QVariantList& params) {
    const auto server = MariaDbServer();
    if (!server) {
        ADD_FAILURE() << "no MariaDB server";
        return {};
    }
    const QString name = QStringLiteral("qpw_admin_%1").arg(QRandomGenerator::global()->generate());
    QStringList values;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        db.setHostName(server->Host);
        db.setPort(server->Port);
        db.setUserName(server->User);
        db.setPassword(server->Password);
        if (!db.open())
            ADD_FAILURE() << db.lastError().text().toStdString();
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariant& v : params)
            q.addBindValue(v);
        if (!q.exec())
            ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        while (q.next())
            values.append(q.value(0).toString());
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return values;
}

QStringList MariaDbAccountState(const QString& login) {
    QStringList state;
    for (const QString& host : MariaDbColumn(
             QStringLiteral("select Host from mysql.global_priv where binary User=? order by Host"), {login})) {
        state += MariaDbColumn(
            QStringLiteral("select concat(Host, ' ', Priv) from mysql.global_priv where binary User=? and Host=?"),
            {login, host});
        // SHOW GRANTS takes the account as literals rather than bound values, so single quotes are
        // doubled inside the quoted text: o'x becomes 'o''x'.
        const auto literal = [](QString text) { return u'\'' + text.replace(u'\'', QLatin1String("''")) + u'\''; };
        QStringList grants = MariaDbColumn(QStringLiteral("SHOW GRANTS FOR ") + literal(login) + u'@' + literal(host));
        grants.sort();
        state += grants;
    }
    return state;
}

void DropProductRoles(const QString& roleName) {
    QStringList drops;
    // left(User, size+1) catches roles that continue the name with '_' or '#'. With roleName
    // qpwrole_7, that matches qpwrole_7 itself and qpwrole_7_docs. Backticks in a role name are
    // doubled for the quoted identifier.
    for (const QString& role :
         MariaDbColumn(QStringLiteral("select User from mysql.user where is_role='Y' and (binary User=? or "
                                      "binary left(User, ?)=? or binary left(User, ?)=?)"),
                       {roleName, roleName.size() + 1, roleName + u'_', roleName.size() + 1, roleName + u'#'}))
        drops.append(QStringLiteral("DROP ROLE IF EXISTS `%1`").arg(QString(role).replace(u'`', QLatin1String("``"))));
    // With no roles to drop, no admin connection is opened at all.
    if (!drops.isEmpty())
        MariaDbAdmin(drops);
}

TConnInfoPtr HistoryEntryOfType(qint8 type) {
    // The loop starts at 1, so pool entry 0 is never returned; the first match in pool order wins.
    for (qsizetype i = 1; i < DBPool().size(); ++i)
        if (DBPool()[i]->DBInfo.DBType == type)
            return DBPool()[i];
    return nullptr;
}

TDBInfo ServerWithPassword(qint8 type, const QString& server, const QString& password) {
    TDBInfo d;
    d.DBType = type;
    d.ServerName = server;
    d.DBName = QStringLiteral("docs");
    d.Port = DefaultPort(type);
    d.UserName = QStringLiteral("admin");
    d.UserPassword = password;
    return d;
}

void PoolTestEnv::SetUp() {
    TestEnv::SetUp();
    setEnv("QPW_OEM_CODEPAGE", "437");
    InitDBPool();
}

void PoolTestEnv::TearDown() {
    FreeDBPool();
    TestEnv::TearDown();
}

void DbTestEnv::SetUp() {
    PoolTestEnv::SetUp();
    // Each test gets its own random role name; the previous name is kept so TearDown can restore
    // it.
    FPreviousRole = SetRoleName(QStringLiteral("qpwrole_%1").arg(QRandomGenerator::global()->generate()));
    if (GetParam() == TEngine::SQLite) {
        // SQLite runs as an Access-type entry with SqliteFormat set, on a file in the test's
        // folder.
        FInfo.DBType = dbtAccess;
        FInfo.SqliteFormat = true;
        FInfo.DBName = path("product.qpw");
        return;
    }
    const auto server = MariaDbServer();
    if (!server) {
        // FAIL and GTEST_SKIP return from SetUp, leaving FCreatedDatabase empty, so TearDown drops
        // no database and no roles.
        if (qEnvironmentVariableIsSet("CI"))
            FAIL() << "QPW_TEST_MARIADB is not set: the MariaDB tests cannot run";
        GTEST_SKIP() << "no MariaDB server (QPW_TEST_MARIADB)";
    }
    FCreatedDatabase = QStringLiteral("qpw_t_%1").arg(QRandomGenerator::global()->generate());
    // The server's default character set, as a user's database has it unless made otherwise.
    MariaDbAdmin({QStringLiteral("CREATE DATABASE %1").arg(FCreatedDatabase)});
    FInfo.DBType = dbtMySQL;
    FInfo.ServerName = server->Host;
    FInfo.Port = server->Port;
    FInfo.UserName = server->User;
    FInfo.UserPassword = server->Password;
    FInfo.DBName = FCreatedDatabase;
}

void DbTestEnv::TearDown() {
    // The pool is freed first, so its connections are gone before the database is dropped.
    FreeDBPool();
    if (!FCreatedDatabase.isEmpty()) {
        MariaDbAdmin({QStringLiteral("DROP DATABASE IF EXISTS %1").arg(FCreatedDatabase)});
        // This runs while RoleName() still gives the test's own name; the earlier name is restored
        // only afterwards.
        DropProductRoles(RoleName());
    }
    SetRoleName(FPreviousRole);
    PoolTestEnv::TearDown();
}

TConnInfoPtr DbTestEnv::openDatabase(bool separate) {
    TDBInfo d = FInfo;
    // The copy leaves FInfo as it was set up.
    TConnInfoPtr c = AddConnInfo(d, separate);
    QString error;
    EXPECT_TRUE(OpenDB(c, d, {.RecordHistory = true, .MustExist = false}, error)) << error.toStdString();
    return c;
}

QString RunAs(TDBInfo database, const QString& login, const QString& password, const QString& sql, int* rows) {
    database.UserName = login;
    database.UserPassword = password;
    TConnInfoPtr u = AddConnInfo(database, true);
    QString error;
    // When OpenDB fails without a message, the text "not opened" still gives the caller a
    // non-empty error.
    if (!OpenDB(u, database, {.SkipLookups = true}, error))
        return error.isEmpty() ? QStringLiteral("not opened") : error;
    try {
        TMyQuery query(*u->Conn);
        OpenSQLText(query, sql, false);
        if (rows)
            *rows = query.asInteger(QStringLiteral("n"));
    } catch (const EDatabaseError& e) {
        error = e.message();
    }
    // Reached whether or not the query threw EDatabaseError, so the login's connection is closed
    // and leaves the pool.
    u->Close();
    RemoveConnInfo(u);
    return error;
}

void TRecordingBackend::open() {
    // The attempt is logged before any refusal, so a refused open still appears in calls while
    // FOpen stays false.
    FLog->calls.append({QStringLiteral("<open>"), {}});
    if (FLog->refuseOpen) {
        // As the driver refuses: the server's words, which Qt follows with a summary of its own.
        const QString server = QStringLiteral("[FreeTDS][SQL Server]Login failed for user 'sa'.");
        throw EDatabaseError(server + QStringLiteral(" QODBC: Unable to connect"), server);
    }
    FOpen = true;
}

TDbResult TRecordingBackend::exec(const QString& sql, const QVariantList& params) {
    FLog->calls.append({sql, params});
    // Each statement is recorded before failOn is checked, and failOn is checked before the rules,
    // so a failing statement still shows in calls.
    if (!FLog->failOn.isEmpty() && sql.contains(FLog->failOn))
        throw EDatabaseError(QStringLiteral("recorded failure of: ") + sql);
    // Rules match by substring in list order, so an earlier, broader text shadows a later one.
    // With no match, the result is empty.
    for (const auto& [text, result] : FLog->rules)
        if (sql.contains(text))
            return result;
    return {};
}

TDbResult TRecordingBackend::execProcedure(const QString& name, const QList<std::pair<QString, QVariant>>& params) {
    QVariantList values;
    QStringList names;
    for (const auto& [param, value] : params) {
        names.append(param);
        values.append(value);
    }
    // A procedure becomes the text "EXEC name p1, p2" with its values in order, so rules, failOn
    // and calls() treat it like any statement.
    return exec(QStringLiteral("EXEC ") + name + u' ' + names.join(QStringLiteral(", ")), values);
}

TRecordingScope::TRecordingScope() {
    // The log is a default member initializer, so it already exists when this body runs. Each
    // backend made later shares it through the captured pointer.
    FPrevious = SetBackendFactory([log = log](const TDBInfo& info, bool createFile) {
        if (info.DBType == dbtSQLServer && !info.SqliteFormat)
            return std::unique_ptr<TDbBackend>(std::make_unique<TRecordingBackend>(log));
        return MakeEngineBackend(info, createFile);
    });
}

TRecordingScope::~TRecordingScope() { SetBackendFactory(FPrevious); }

TDbResult OneRow(const QStringList& columns, const QVariantList& values) {
    TDbResult r;
    r.Columns = columns;
    r.Rows.append(values);
    return r;
}

void Answer(TRecordingBackend::Log& log, const QString& statement, const TDbResult& result) {
    // Unlike exec's substring lookup, this matches the exact text, and replacing an answer keeps
    // the rule's place in the order.
    for (auto& [text, answer] : log.rules)
        if (text == statement) {
            answer = result;
            return;
        }
    log.rules.append({statement, result});
}

namespace {

// As functions: the test programs' own constants use them while they are being made.
QString ownershipSql() {
    return QStringLiteral(
        "select (select count(*) from sys.server_principals where name=?) as logins, (select count(*) from "
        "sys.database_role_members m join sys.database_principals r on r.principal_id=m.role_principal_id join "
        "sys.database_principals u on u.principal_id=m.member_principal_id join sys.server_principals l on "
        "l.sid=u.sid where r.name=? and l.name=?) as members");
}

QString rightsSql() {
    return QStringLiteral("select HAS_PERMS_BY_NAME(null,null,'ALTER ANY LOGIN') as alter_any_login, "
                          "HAS_PERMS_BY_NAME(db_name(),'DATABASE','ALTER ANY USER') as alter_any_user, "
                          "HAS_PERMS_BY_NAME(?,'ROLE','ALTER') as alter_role");
}

} // namespace

QString SqlServerOwnershipCall(const QString& login) {
    // The values follow the query's placeholders (login, role, login) as calls() joins them, for
    // example "… <- sam | qpwrole_1 | sam".
    return ownershipSql() + QStringLiteral(" <- ") + login + QStringLiteral(" | ") + RoleName() +
           QStringLiteral(" | ") + login;
}

QString SqlServerRightsCall() { return rightsSql() + QStringLiteral(" <- ") + RoleName(); }

void AnswerOwnership(TRecordingBackend::Log& log, bool loginExists, bool inRole) {
    Answer(log, ownershipSql(), OneRow({"logins", "members"}, {int(loginExists), int(inRole)}));
}

void AnswerLoginRights(TRecordingBackend::Log& log, bool alterAnyLogin, bool alterAnyUser, bool alterRole) {
    Answer(log, rightsSql(),
           OneRow({"alter_any_login", "alter_any_user", "alter_role"},
                  {int(alterAnyLogin), int(alterAnyUser), int(alterRole)}));
}

void SqlServerTestEnv::SetUp() {
    PoolTestEnv::SetUp();
    TDBInfo d;
    d.DBType = dbtSQLServer;
    d.ServerName = "sql01";
    d.DBName = "paperwell";
    c = AddConnInfo(d, true);
    QString error;
    ASSERT_TRUE(OpenDB(c, d, {.SkipLookups = true}, error)) << qPrintable(error);
    // The calls made while opening are discarded, so a test sees only its own statements.
    scope.log->calls.clear();
}

QStringList SqlServerTestEnv::calls() const {
    QStringList out;
    for (const auto& call : scope.log->calls) {
        QStringList values;
        for (const QVariant& v : call.params)
            values.append(v.toString());
        // A call without values shows its text alone, for example "<begin>".
        out.append(values.isEmpty() ? call.sql : call.sql + " <- " + values.join(" | "));
    }
    return out;
}

void SqlServerTestEnv::answer(const QString& statement, const QString& column, const QVariant& value) {
    // This appends without replacing, unlike Answer, so an earlier rule whose text also occurs in
    // the statement still wins.
    scope.log->rules.append({statement, OneRow({column}, {value})});
}
