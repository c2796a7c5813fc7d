#pragma once

#include "DBSQLFunc.h"
#include "DbBackend.h"

#include <QDateTime>
#include <QStringList>

#include <memory>

// The connection component: one database engine connection with its transaction.
class TMyConn {
public:
    void connect(const TDBInfo& info);
    void disconnect();
    bool connected() const { return FBackend && FBackend->isOpen(); }
    bool inTransaction() const { return FInTransaction; }
    void startTransaction();
    void CommitTrans();
    void rollback();

    TDbResult exec(const QString& sql, const QVariantList& params);
    // Runs a query and hands each row to read as it comes, holding none (see TDbBackend::execEach).
    void execEach(const QString& sql, const QVariantList& params, const TDbRowReader& read);
    // A statement to run many times (see TDbBackend::prepare); it must go before the connection closes.
    std::unique_ptr<TDbStatement> prepare(const QString& sql);
    TDbResult execProcedure(const QString& name, const QList<std::pair<QString, QVariant>>& params);
    QStringList tableNames();

    // Provider-specific option lines ("ForceCreateDatabase=True"), passed on as they are.
    QStringList& options() { return FOptions; }

private:
    TDbBackend& backend();

    std::unique_ptr<TDbBackend> FBackend;
    QStringList FOptions;
    bool FInTransaction = false;
};

// A query on a connection: its statement, the values bound to its "?" placeholders, and (once open) every row of
// its result.
class TMyQuery {
public:
    explicit TMyQuery(TMyConn& conn) : FConn(conn) {}

    QString& sql() { return FSQL; }
    QVariantList& params() { return FParams; }

    void open();
    // Runs the statement without opening a result.
    void ExecSql();
    void close();
    bool active() const { return FActive; }
    qsizetype recordCount() const { return FResult.Rows.size(); }
    // The names of the result's columns, also when it has no rows.
    const QStringList& columns() const { return FResult.Columns; }
    void first() { FRow = 0; }
    void next() { ++FRow; }
    bool eof() const { return FRow >= FResult.Rows.size(); }
    // The field of the current row by name (letter case aside); a missing field throws.
    QVariant fieldByName(const QString& name) const;
    QString asString(const QString& name) const;
    qint32 asInteger(const QString& name) const;
    QDateTime asDateTime(const QString& name) const;
    QByteArray asBlob(const QString& name) const;
    TMyConn& connection() { return FConn; }

private:
    TMyConn& FConn;
    QString FSQL;
    QVariantList FParams;
    TDbResult FResult;
    qsizetype FRow = 0;
    bool FActive = false;
};

// One database the console works with: its description, its connection and the database's variables. Statements
// are made by the call that runs them, each on a query object of its own, so a call may run others inside it.
class TConnInfo {
public:
    TConnInfo();
    ~TConnInfo();
    TConnInfo(const TConnInfo&) = delete;
    TConnInfo& operator=(const TConnInfo&) = delete;

    TDBInfo DBInfo;
    std::unique_ptr<TMyConn> Conn;
    QStringList VarList; // variable lines, one per row of dbinfo
    QDateTime LastOpenTime;
    bool ActiveWhenExit = false;
    bool RecordHistory = true;

    TDbEngine engine() const { return DBInfo.engine(); }
    // The column types and clause fragments of this database's engine.
    TDBDataType dataTypes() const { return GetDBDataType(DBInfo); }
    TSQLStrConst fragments() const { return GetSQLStrConst(DBInfo); }

    // Connects to DBInfo (errors propagate) and marks the time.
    void ConnectNow();
    void DisConnect();
    void Close();
    bool Connected() const;
    void CommitTrans();
    // The server's clock (SQL Server, MariaDB); the local clock for files.
    QDateTime GetSysDate();
    // The value of the first variable of that name (letter case aside); empty when there is none.
    QString GetVarInfoVStr(const QString& name) const;
    qint32 GetVarInfoVInt(const QString& name, qint32 def) const;
};

using TConnInfoPtr = std::shared_ptr<TConnInfo>;

bool ConnInfoExists(const TConnInfo* c);
bool ConnInfoActive(const TConnInfo* c);

// 0: the table (or view) exists; 1: it does not, or the connection is closed; 2: the list cannot be read.
qint16 CheckTable(TConnInfo& c, const QString& tableName);
// Runs a statement (with its values bound in order to "?"); errors propagate.
void ExecSQLText(TMyQuery& query, const QString& sql, bool log, const QVariantList& params = {});
// The same on a query object of its own.
void ExecSQLText(TConnInfo& c, const QString& sql, bool log, const QVariantList& params = {});
// Opens a statement's result at its first row; errors propagate.
void OpenSQLText(TMyQuery& query, const QString& sql, bool log, const QVariantList& params = {});
// The same on a query object of its own, which holds every row of the result.
TMyQuery OpenQuery(TConnInfo& c, const QString& sql, const QVariantList& params = {});

// The SQL log: per statement an empty line, the dotted date-time and the statement.
QStringList& SQLLog();
void AddSQLLog(const QString& sql);
// Writes the log to the file when it holds lines (replacing an older file).
void SaveSQLLog(const QString& file);

// Rolls back an open transaction, then starts one.
void StartTrans(TConnInfo& c);
void StartTrans(TMyConn& conn);
void RollbackTrans(TConnInfo& c);
void RollbackTrans(TMyConn& conn);
