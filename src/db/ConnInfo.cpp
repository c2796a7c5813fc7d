/*
 * TMyConn owns a backend made by MakeBackend and tracks whether a transaction is open. TMyQuery
 * runs one statement on a TMyConn and keeps the whole result, with a row cursor. TConnInfo pairs a
 * database description with its TMyConn and the variable lines. The free functions run SQL through
 * a fresh TMyQuery, can append it to a process-wide SQL log, and wrap transactions so that
 * StartTrans first rolls back any open one. Every engine call passes through TMyConn::backend,
 * which throws EDatabaseError while no backend exists.
 */
#include "ConnInfo.h"

#include "support/DateTimeFunc.h"

#include <QFile>
#include <QSaveFile>

// ---------------------------------------------------------------------------------------------------------------
// TMyConn

TDbBackend& TMyConn::backend() {
    if (!FBackend)
        throw EDatabaseError(QStringLiteral("The connection is not open."));
    return *FBackend;
}

void TMyConn::connect(const TDBInfo& info) {
    // Reconnecting first closes and drops any previous backend, which also clears the transaction
    // flag.
    disconnect();
    // QStringList::contains compares whole lines, letter case aside. "forcecreatedatabase=true"
    // counts; "ForceCreateDatabase = True" does not.
    const bool createFile = FOptions.contains(QStringLiteral("ForceCreateDatabase=True"), Qt::CaseInsensitive);
    FBackend = MakeBackend(info, createFile);
    FBackend->open();
}

void TMyConn::disconnect() {
    if (FBackend) {
        FBackend->close();
        FBackend.reset();
    }
    // The flag is cleared even when no backend exists, so inTransaction is false after any
    // disconnect.
    FInTransaction = false;
}

void TMyConn::startTransaction() {
    backend().beginTransaction();
    FInTransaction = true;
}

void TMyConn::CommitTrans() {
    backend().commit();
    FInTransaction = false;
}

void TMyConn::rollback() {
    // The flag is cleared before calling the backend, so a rollback that throws still leaves it
    // false, and RollbackTrans will not try again.
    FInTransaction = false;
    backend().rollback();
}

TDbResult TMyConn::exec(const QString& sql, const QVariantList& params) { return backend().exec(sql, params); }

void TMyConn::execEach(const QString& sql, const QVariantList& params, const TDbRowReader& read) {
    backend().execEach(sql, params, read);
}

std::unique_ptr<TDbStatement> TMyConn::prepare(const QString& sql) { return backend().prepare(sql); }

TDbResult TMyConn::execProcedure(const QString& name, const QList<std::pair<QString, QVariant>>& params) {
    return backend().execProcedure(name, params);
}

QStringList TMyConn::tableNames() { return backend().tables(); }

// ---------------------------------------------------------------------------------------------------------------
// TMyQuery

void TMyQuery::open() {
    // The earlier result is dropped first, and the new one starts at row 0.
    close();
    FResult = FConn.exec(FSQL, FParams);
    FActive = true;
    FRow = 0;
}

void TMyQuery::ExecSql() {
    // The returned result is discarded, so the query stays inactive with no rows.
    close();
    FConn.exec(FSQL, FParams);
}

void TMyQuery::close() {
    FResult = {};
    FRow = 0;
    FActive = false;
}

QVariant TMyQuery::fieldByName(const QString& name) const {
    // The first column matching the name wins. Past the last row an existing column gives a null
    // QVariant, while an unknown name throws even when the result is empty.
    for (qsizetype i = 0; i < FResult.Columns.size(); ++i)
        if (FResult.Columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return eof() ? QVariant() : FResult.Rows[FRow].value(i);
    throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
}

QString TMyQuery::asString(const QString& name) const { return fieldByName(name).toString(); }

qint32 TMyQuery::asInteger(const QString& name) const { return fieldByName(name).toInt(); }

QDateTime TMyQuery::asDateTime(const QString& name) const { return fieldByName(name).toDateTime(); }

QByteArray TMyQuery::asBlob(const QString& name) const { return fieldByName(name).toByteArray(); }

// ---------------------------------------------------------------------------------------------------------------
// TConnInfo

TConnInfo::TConnInfo() : Conn(std::make_unique<TMyConn>()) {}

TConnInfo::~TConnInfo() { Conn->disconnect(); }

void TConnInfo::ConnectNow() {
    TDBInfo info = DBInfo;
    // The password is filled into a copy, so DBInfo itself never holds it.
    info.UserPassword = GetConnPassword(DBInfo);
    Conn->connect(info);
    LastOpenTime = QDateTime::currentDateTime();
}

void TConnInfo::DisConnect() { Conn->disconnect(); }

void TConnInfo::Close() {
    DisConnect();
    // Closing also stamps LastOpenTime, so the field marks the last open or close.
    LastOpenTime = QDateTime::currentDateTime();
}

bool TConnInfo::Connected() const { return Conn && Conn->connected(); }

void TConnInfo::CommitTrans() { Conn->CommitTrans(); }

QDateTime TConnInfo::GetSysDate() {
    const char* statement = nullptr;
    // Only SQL Server and MySql query the server; every other engine returns the local clock
    // without running a statement.
    if (engine() == TDbEngine::SqlServer)
        statement = "select getdate() as qirsysdate";
    else if (engine() == TDbEngine::MySql)
        statement = "select now() as qirsysdate";
    if (!statement)
        return QDateTime::currentDateTime();
    TMyQuery q(*Conn);
    OpenSQLText(q, QLatin1String(statement), false);
    return q.asDateTime(QStringLiteral("qirsysdate"));
}

QString TConnInfo::GetVarInfoVStr(const QString& name) const {
    for (const QString& line : VarList) {
        // Every line is parsed again on each call, so a lookup costs one parse per variable line.
        const TVarInfo v = LineToVarInfo(line);
        if (v.VName.compare(name, Qt::CaseInsensitive) == 0)
            return v.VValue;
    }
    return QString();
}

qint32 TConnInfo::GetVarInfoVInt(const QString& name, qint32 def) const {
    bool ok = false;
    const qint32 v = GetVarInfoVStr(name).toInt(&ok);
    // A missing variable or text that is no integer gives def. "12" gives 12, "" gives def.
    return ok ? v : def;
}

// ---------------------------------------------------------------------------------------------------------------
// Free operations

bool ConnInfoExists(const TConnInfo* c) { return c && c->Conn; }

bool ConnInfoActive(const TConnInfo* c) { return ConnInfoExists(c) && c->Connected(); }

qint16 CheckTable(TConnInfo& c, const QString& tableName) {
    // A closed connection returns 1, the same code as a missing table.
    if (!c.Connected())
        return 1;
    QStringList names;
    try {
        names = c.Conn->tableNames();
    } catch (const EDatabaseError&) {
        return 2;
    }
    return names.contains(tableName, Qt::CaseInsensitive) ? 0 : 1;
}

void ExecSQLText(TMyQuery& query, const QString& sql, bool log, const QVariantList& params) {
    query.close();
    query.sql() = sql;
    query.params() = params;
    // The statement is logged only after it has run, so a statement that throws is never logged.
    query.ExecSql();
    if (log)
        AddSQLLog(sql);
}

void ExecSQLText(TConnInfo& c, const QString& sql, bool log, const QVariantList& params) {
    TMyQuery query(*c.Conn);
    ExecSQLText(query, sql, log, params);
}

void OpenSQLText(TMyQuery& query, const QString& sql, bool log, const QVariantList& params) {
    query.close();
    query.sql() = sql;
    query.params() = params;
    query.open();
    query.first();
    if (log)
        AddSQLLog(sql);
}

TMyQuery OpenQuery(TConnInfo& c, const QString& sql, const QVariantList& params) {
    TMyQuery query(*c.Conn);
    OpenSQLText(query, sql, false, params);
    return query;
}

QStringList& SQLLog() {
    // The log is a function-local static shared by all connections for the whole process.
    static QStringList log;
    return log;
}

void AddSQLLog(const QString& sql) {
    // Each statement adds three entries, the first one empty, so joining them puts a blank line
    // before every entry.
    SQLLog() << QString() << DateTimeToStrSep(u'.', QDateTime::currentDateTime()) << sql;
}

void SaveSQLLog(const QString& file) {
    // An empty log leaves any existing file untouched.
    if (SQLLog().isEmpty())
        return;
    QSaveFile out(file);
    if (out.open(QIODevice::WriteOnly | QIODevice::Text)) {
        out.write(SQLLog().join(u'\n').toUtf8() + '\n');
        // QSaveFile replaces the target only on commit. If open fails, nothing is written and no
        // error is reported.
        out.commit();
    }
}

void StartTrans(TMyConn& conn) {
    // Any uncommitted work of a transaction still open is discarded before the new one begins.
    RollbackTrans(conn);
    conn.startTransaction();
}

void StartTrans(TConnInfo& c) { StartTrans(*c.Conn); }

void RollbackTrans(TMyConn& conn) {
    // Rollback runs only while the flag says a transaction is open, so calling it twice is
    // harmless.
    if (conn.inTransaction())
        conn.rollback();
}

void RollbackTrans(TConnInfo& c) { RollbackTrans(*c.Conn); }
