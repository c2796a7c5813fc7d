#include "QtSqlBackend.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

QString nextConnectionName() {
    static QAtomicInt counter;
    return QStringLiteral("qpw_%1").arg(counter.fetchAndAddRelaxed(1));
}

QString messageOf(const QSqlError& error) {
    const QString message = error.text().trimmed();
    return message.isEmpty() ? QStringLiteral("The database reported an error without a message.") : message;
}

// Qt's text joins the engine's words with a summary of its own ("QODBC: Unable to connect"); the engine's words
// alone say what happened, and say it once.
QString engineTextOf(const QSqlError& error) {
    QString engineText = error.databaseText().trimmed();
    if (engineText.isEmpty())
        engineText = error.driverText().trimmed();
    return engineText.isEmpty() ? messageOf(error) : engineText;
}

[[noreturn]] void fail(const QSqlError& error) {
    throw EDatabaseError(messageOf(error), engineTextOf(error), false, error.nativeErrorCode());
}

// A request to the server of an open connection. The drivers report a request that the time-out ended in words of
// their own ("Lost connection to server during query", "Timeout expired"), which do not tell the user that the
// server stopped answering nor what to change; a failure that came only once the whole time-out had passed says so.
// SQLite files have no server to wait for.
class TRequest {
public:
    explicit TRequest(const QSqlDatabase& d) : FServer(d.driverName() != QLatin1String("QSQLITE")) { FClock.start(); }
    [[noreturn]] void fail(const QSqlError& error) const {
        if (!FServer || FClock.elapsed() < qint64(QueryTimeoutSeconds()) * 1000)
            ::fail(error);
        QString reason = QueryTimeoutText();
        reason[0] = reason[0].toUpper();
        throw EDatabaseError(reason + u' ' + messageOf(error), engineTextOf(error), true, error.nativeErrorCode());
    }

private:
    const bool FServer;
    QElapsedTimer FClock;
};

// A value in the driver's connection string. FreeTDS ends a braced value at a "}" followed by ";" (doubling the "}"
// escapes nothing), an unbraced one at the next ";", and reads a leading "{" as an opening brace. So a value without
// "}" is braced where it needs it, a value with "}" goes unbraced, and one that needs braces and holds a "}" cannot be
// given intact: it is refused before any connection, so that no value can close its braces and add options.
QString odbcValue(const QString& value, const QString& what) {
    const bool spaced = value.trimmed() != value;
    if (!value.contains(u'}')) {
        const bool plain = !value.contains(u';') && !value.contains(u'{') && !value.contains(u'=') && !spaced;
        return plain ? value : u'{' + value + u'}';
    }
    if (!value.contains(u';') && !value.startsWith(u'{') && !spaced)
        return value;
    throw EDatabaseError(QStringLiteral("The %1 cannot be given to the SQL Server driver: a value with \"}\" must not "
                                        "hold \";\", begin with \"{\" or begin or end with a space.")
                             .arg(what));
}

QString driverFor(const TDBInfo& info) {
    switch (info.engine()) {
    case TDbEngine::Sqlite:
        return QStringLiteral("QSQLITE");
    case TDbEngine::SqlServer:
        return QStringLiteral("QODBC");
    case TDbEngine::MySql:
        return QStringLiteral("QMYSQL");
    default:
        return QString();
    }
}

} // namespace

TQtSqlBackend::TQtSqlBackend(const TDBInfo& info, bool createFile)
    : FInfo(info), FCreateFile(createFile), FName(nextConnectionName()) {
    QSqlDatabase::addDatabase(driverFor(info), FName);
}

TQtSqlBackend::~TQtSqlBackend() {
    close();
    QSqlDatabase::removeDatabase(FName);
}

QSqlDatabase TQtSqlBackend::db() const { return QSqlDatabase::database(FName, false); }

QString TQtSqlBackend::sqlServerConnectString(const TDBInfo& info) {
    // FreeTDS takes the time-out for the server's answers from "Timeout" of the connection string only: the statement
    // attribute would need every statement to set it, and the connection's SQL_ATTR_CONNECTION_TIMEOUT it ignores.
    return QStringLiteral("DRIVER={FreeTDS};SERVER=%1;PORT=%2;DATABASE=%3;UID=%4;PWD=%5;TDS_Version=7.4;"
                          "ClientCharset=UTF-8;Timeout=%6")
        .arg(odbcValue(info.ServerName, QStringLiteral("server name")), QString::number(info.Port),
             odbcValue(info.DBName, QStringLiteral("database name")),
             odbcValue(info.UserName, QStringLiteral("user name")),
             odbcValue(GetConnPassword(info), QStringLiteral("password")), QString::number(QueryTimeoutSeconds()));
}

void TQtSqlBackend::configure() {
    QSqlDatabase d = db();
    const int timeout = LoginTimeoutSeconds();
    if (d.driverName() == QLatin1String("QODBC")) {
        d.setDatabaseName(sqlServerConnectString(FInfo));
        d.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%1").arg(timeout));
    } else if (d.driverName() == QLatin1String("QMYSQL")) {
        d.setHostName(FInfo.ServerName);
        d.setPort(FInfo.Port > 0 ? FInfo.Port : DefaultPort(dbtMySQL));
        d.setDatabaseName(FInfo.DBName);
        d.setUserName(FInfo.UserName);
        d.setPassword(GetConnPassword(FInfo));
        d.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1;MYSQL_OPT_READ_TIMEOUT=%2;"
                                           "MYSQL_OPT_WRITE_TIMEOUT=%2")
                                .arg(timeout)
                                .arg(QueryTimeoutSeconds()));
    } else {
        d.setDatabaseName(LiteralFilePath(FInfo.DBName));
        // A writer waits for another's lock up to the query time-out rather than failing at once.
        d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(QueryTimeoutSeconds() * 1000));
    }
}

void TQtSqlBackend::open() {
    QSqlDatabase d = db();
    if (!d.isValid())
        throw EDatabaseError(
            QStringLiteral("The database driver for %1 is not installed.").arg(GetProviderName(FInfo)));
    if (d.driverName() == QLatin1String("QSQLITE")) {
        if (const QString why = FileNameRefusal(FInfo.DBName); !why.isEmpty())
            throw EDatabaseError(why);
        if (!FCreateFile && !QFileInfo::exists(LiteralFilePath(FInfo.DBName)))
            throw EDatabaseError(QStringLiteral("The database file %1 does not exist.").arg(FInfo.DBName));
    }
    configure();
    const TRequest request(d);
    if (!d.open()) {
        // MariaDB's driver sends requests of its own once the login is done (the character set, the database); a
        // server that stops answering then leaves the connection gone (2006), unlike a failed login.
        if (d.lastError().nativeErrorCode() == QLatin1String("2006"))
            request.fail(d.lastError());
        fail(d.lastError());
    }
    if (d.driverName() == QLatin1String("QMYSQL")) {
        // Every text in utf8mb4; a backslash in a literal is a plain character, as on the other engines.
        exec(QStringLiteral("SET NAMES utf8mb4"), {});
        exec(QStringLiteral("SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')"), {});
    }
}

void TQtSqlBackend::close() {
    QSqlDatabase d = db();
    if (d.isOpen())
        d.close();
}

bool TQtSqlBackend::isOpen() const { return db().isOpen(); }

qint64 TQtSqlBackend::run(const QString& sql, const QVariantList& params, QStringList& columns,
                          const TDbRowReader& read) {
    QSqlDatabase d = db();
    if (!d.isOpen())
        throw EDatabaseError(QStringLiteral("The connection is not open."));
    QSqlQuery q(d);
    q.setForwardOnly(true);
    const TRequest request(d);
    // A statement without values runs as it is: some engines refuse to prepare statements such as GRANT.
    if (params.isEmpty()) {
        if (!q.exec(sql))
            request.fail(q.lastError());
    } else {
        if (!q.prepare(sql))
            request.fail(q.lastError());
        for (const QVariant& p : params)
            q.addBindValue(p);
        if (!q.exec())
            request.fail(q.lastError());
    }
    if (q.isSelect()) {
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            columns.append(rec.fieldName(i));
        QVariantList values(rec.count());
        while (q.next()) {
            for (int i = 0; i < rec.count(); ++i)
                values[i] = q.value(i);
            read({columns, values});
        }
        if (q.lastError().isValid())
            request.fail(q.lastError());
    }
    return q.numRowsAffected();
}

TDbResult TQtSqlBackend::exec(const QString& sql, const QVariantList& params) {
    TDbResult r;
    r.RowsAffected = run(sql, params, r.Columns, [&r](const TDbRow& row) { r.Rows.append(row.Values); });
    return r;
}

void TQtSqlBackend::execEach(const QString& sql, const QVariantList& params, const TDbRowReader& read) {
    QStringList columns;
    run(sql, params, columns, read);
}

namespace {

// One Qt query, prepared once; each run binds new values.
class TQtSqlStatement : public TDbStatement {
public:
    TQtSqlStatement(const QSqlDatabase& d, const QString& sql) : FDb(d), FQuery(d) {
        const TRequest request(FDb);
        if (!FQuery.prepare(sql))
            request.fail(FQuery.lastError());
    }
    qint64 exec(const QVariantList& params) override {
        if (!FDb.isOpen())
            throw EDatabaseError(QStringLiteral("The connection is not open."));
        for (int i = 0; i < params.size(); ++i)
            FQuery.bindValue(i, params[i]);
        const TRequest request(FDb);
        if (!FQuery.exec())
            request.fail(FQuery.lastError());
        const qint64 touched = FQuery.numRowsAffected();
        FQuery.finish();
        return touched;
    }

private:
    QSqlDatabase FDb;
    QSqlQuery FQuery;
};

} // namespace

std::unique_ptr<TDbStatement> TQtSqlBackend::prepare(const QString& sql) {
    QSqlDatabase d = db();
    if (!d.isOpen())
        throw EDatabaseError(QStringLiteral("The connection is not open."));
    return std::make_unique<TQtSqlStatement>(d, sql);
}

TDbResult TQtSqlBackend::execProcedure(const QString& name, const QList<std::pair<QString, QVariant>>& params) {
    QStringList markers;
    QVariantList values;
    const bool sqlServer = db().driverName() == QLatin1String("QODBC");
    for (const auto& [param, value] : params) {
        markers.append(sqlServer ? param + QStringLiteral(" = ?") : QStringLiteral("?"));
        values.append(value);
    }
    if (sqlServer)
        return exec(QStringLiteral("EXEC ") + name + u' ' + markers.join(QStringLiteral(", ")), values);
    if (db().driverName() == QLatin1String("QMYSQL"))
        return exec(QStringLiteral("CALL ") + name + u'(' + markers.join(QStringLiteral(", ")) + u')', values);
    throw EDatabaseError(QStringLiteral("%1 databases have no stored procedures.").arg(GetProviderName(FInfo)));
}

QStringList TQtSqlBackend::tables() {
    QSqlDatabase d = db();
    if (!d.isOpen())
        throw EDatabaseError(QStringLiteral("The connection is not open."));
    const TRequest request(d);
    QStringList names = d.tables(QSql::Tables) + d.tables(QSql::Views);
    if (names.isEmpty() && d.lastError().isValid())
        request.fail(d.lastError());
    return names;
}

void TQtSqlBackend::beginTransaction() {
    QSqlDatabase d = db();
    if (d.driverName() == QLatin1String("QSQLITE")) {
        // A transaction that begins as a reader and writes later cannot wait for another writer (SQLite answers
        // "database is locked" at once, to spare a deadlock): the console's transactions write, so they take the
        // write lock at their start, where the busy time-out lets them wait their turn.
        exec(QStringLiteral("BEGIN IMMEDIATE"), {});
        return;
    }
    const TRequest request(d);
    if (!d.transaction())
        request.fail(d.lastError());
}

void TQtSqlBackend::commit() {
    QSqlDatabase d = db();
    const TRequest request(d);
    if (!d.commit())
        request.fail(d.lastError());
}

void TQtSqlBackend::rollback() {
    QSqlDatabase d = db();
    const TRequest request(d);
    if (!d.rollback())
        request.fail(d.lastError());
}
