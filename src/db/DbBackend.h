#pragma once

#include "DBTypes.h"

#include <QList>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

// What a statement gave back: every row read at once (so that no result keeps the connection busy), the column
// names, and how many rows a change touched.
struct TDbResult {
    QStringList Columns;
    QList<QVariantList> Rows;
    qint64 RowsAffected = -1;
};

// One row of a result as it is read: the result's column names and the row's values.
struct TDbRow {
    const QStringList& Columns;
    const QVariantList& Values;

    // The position of the column (letter case aside); throws EDatabaseError when the result has none of that name.
    qsizetype column(const QString& name) const;
};
using TDbRowReader = std::function<void(const TDbRow& row)>;

// A statement made ready once and run many times with new values, for loops over many rows: the engine parses and
// plans it once instead of once a row.
class TDbStatement {
public:
    virtual ~TDbStatement() = default;
    // Runs the statement with its values bound in order to the "?" placeholders; returns the rows a change touched.
    virtual qint64 exec(const QVariantList& params) = 0;
};

// How the connection object reaches one database engine. Every failure throws EDatabaseError with the engine's
// message.
class TDbBackend {
public:
    virtual ~TDbBackend() = default;

    virtual void open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Runs one statement with its values bound in order to the "?" placeholders.
    virtual TDbResult exec(const QString& sql, const QVariantList& params) = 0;
    // Runs a query and hands each row to read as it comes, holding none of them: for results too large to hold twice
    // (a hundred thousand folders). The row's values are valid only during the call. This default holds the result.
    virtual void execEach(const QString& sql, const QVariantList& params, const TDbRowReader& read);
    // Prepares a statement for many runs; it must go before the connection closes. This default runs the text
    // through exec each time.
    virtual std::unique_ptr<TDbStatement> prepare(const QString& sql);
    // Runs a stored procedure with its named input values.
    virtual TDbResult execProcedure(const QString& name, const QList<std::pair<QString, QVariant>>& params) = 0;
    // The names of the tables and views.
    virtual QStringList tables() = 0;
    virtual void beginTransaction() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
};

// How long a connection attempt may take before it gives up, in seconds (15 unless set).
int LoginTimeoutSeconds();
void SetLoginTimeoutSeconds(int seconds);
// How long an open connection waits for the server's answer to one request before it gives the request up, in
// seconds (300 unless set), so that a server that stops answering ends the operation with an error instead of
// holding the program for ever. Generous, since a statement that runs longer on a busy server fails as well. What
// the user waits: on MariaDB the setting (MySQL's own client library reads up to three times, so three times the
// setting there); on SQL Server twice the setting, as the driver waits as long again for the server to confirm that
// the request was cancelled. When the server stopped answering, the connection is lost after the time-out: the next
// statement fails at once.
int QueryTimeoutSeconds();
// What a request that the time-out ended tells the user, in the current language, beginning in lower case so that
// it can end a sentence: "the server did not answer within the time-out "QueryTimeout" (300 s), ...".
QString QueryTimeoutText();
void SetQueryTimeoutSeconds(int seconds);

// Makes the backend for a database: SQL Server through FreeTDS, MariaDB/MySQL, SQLite files. Other types (Access
// files, Oracle, ASE, DB2) throw EDatabaseError saying that this platform does not support them. createFile: a
// missing SQLite file may be created.
using TBackendFactory = std::function<std::unique_ptr<TDbBackend>(const TDBInfo& info, bool createFile)>;
std::unique_ptr<TDbBackend> MakeBackend(const TDBInfo& info, bool createFile);
// The engines' own backends, whatever factory is in place.
std::unique_ptr<TDbBackend> MakeEngineBackend(const TDBInfo& info, bool createFile);
// Tests put a recording backend in place of the real ones; an empty factory restores them.
TBackendFactory SetBackendFactory(TBackendFactory factory);
