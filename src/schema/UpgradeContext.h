#pragma once

#include "db/ConnInfo.h"
#include "db/DBSQLFunc.h"

#include <memory>

class TProgressSink;

// What one upgrade step works with: its statements, the table changes in the form of the connection's engine, the
// progress display and the test seam that makes the step fail. The step table (UpgradeSteps.cpp) says what a step
// does; this says how each change is made on each engine:
//  - SQL Server: the statements as they are written in the step table.
//  - MariaDB: a table statement commits by itself (and what ran before it), so a step that failed halfway has left
//    part of its work behind, and running it again must go over that work cleanly: a column is added, a table or an
//    index made only when missing, and dropped only when there. The statements between two table statements run in
//    a transaction of their own, so that rows are written together and fast.
//  - SQLite: table statements are part of the transaction, so a failed step leaves nothing. The engine can neither
//    change a column nor drop an indexed one: the table is made again in the transaction instead, with every row,
//    index and default.

// Where the test seam makes a step fail: after the step's n-th statement, or just before its commit when the step
// runs fewer. No step when Step is empty.
struct TFaultPoint {
    QString Step;
    int AfterStatement = 0;
};

class TStepContext {
public:
    TStepContext(TConnInfo& c, const QString& version, TProgressSink* progress, const TFaultPoint& fault);
    TStepContext(const TStepContext&) = delete;
    TStepContext& operator=(const TStepContext&) = delete;

    TConnInfo& conn() { return FConn; }
    TDbEngine engine() const { return FEngine; }
    const QString& version() const { return FVersion; }
    const TDBDataType& types() const { return FTypes; }
    const TSQLStrConst& fragments() const { return FFragments; }
    // The step may find its own work of an earlier run that failed halfway (MariaDB).
    bool mayFindOwnWork() const { return FEngine == TDbEngine::MySql; }
    int statements() const { return FStatements; }

    // Statements; every one counts for the test seam.
    void exec(const QString& sql, const QVariantList& params = {});
    // A statement whose failure is dropped: what it removes may be gone already.
    void execIgnoringErrors(const QString& sql);
    // Every row at once.
    TDbResult open(const QString& sql, const QVariantList& params = {});
    qint64 count(const QString& sql, const QVariantList& params = {});
    // Each row as it comes, where the engine allows statements while a result is read; else every row first (SQL
    // Server's driver refuses a second statement while a result is pending).
    void each(const QString& sql, const TDbRowReader& read);

    // A statement run once for each of many rows.
    class TPrepared {
    public:
        TPrepared(TStepContext& ctx, std::unique_ptr<TDbStatement> statement)
            : FCtx(ctx), FStatement(std::move(statement)) {}
        void exec(const QVariantList& params);

    private:
        TStepContext& FCtx;
        std::unique_ptr<TDbStatement> FStatement;
    };
    TPrepared prepare(const QString& sql);

    // Table changes; each statement as the step table writes it for SQL Server, the rest in the engine's form.
    bool tableExists(const QString& table);
    bool columnExists(const QString& table, const QString& column);
    // The column exists and refuses nulls.
    bool columnIsNotNull(const QString& table, const QString& column);
    // "create table ..." with the engine's table options (SCTableOptions) at its end.
    void createTable(const QString& table, const QString& statement);
    // "alter table T add C ..." as the step table writes it.
    void addColumn(const QString& table, const QString& column, const QString& statement);
    // "alter table T drop column C" for each, in order.
    void dropColumns(const QString& table, const QStringList& columns);
    // The same, its failure dropped (the column may be gone).
    void dropColumnIgnoringErrors(const QString& table, const QString& column);
    // "alter table T alter column C TYPE not null" or "... null".
    void alterColumn(const QString& table, const QString& column, const QString& type, bool notNull);
    void createIndex(const QString& name, const QString& table, const QString& columns, bool unique = false);
    // The index goes, in the engine's form; its failure dropped.
    void dropIndexIgnoringErrors(const QString& table, const QString& name);
    void dropTable(const QString& table);
    // The table goes when it is there ("drop table T" with its failure dropped, on SQL Server).
    void dropTableIfPresent(const QString& table);
    // Ends the step's transaction and starts the next one.
    void commitAndContinue();

    // The progress window of the step: 100 steps, no abort.
    void showProgress();
    void setProgress(qint64 done, qint64 total);
    void hideProgress();

    // Fires the seam of a step that ran fewer statements than it names; called before the commit.
    void beforeCommit();
    // One more statement of the step ran: the test seam fires here.
    void counted();

private:
    // MariaDB: what follows a table statement runs in a transaction of its own.
    void afterTableStatement();
    void tableStatement(const QString& sql);
    bool indexExists(const QString& table, const QString& name);
    // The column exists (and, with notNull, refuses nulls).
    bool columnMatches(const QString& table, const QString& column, bool notNull);

    TConnInfo& FConn;
    const QString FVersion;
    TProgressSink* FProgress;
    const TFaultPoint FFault;
    TDbEngine FEngine;
    TDBDataType FTypes;
    TSQLStrConst FFragments;
    int FStatements = 0;
    bool FProgressShown = false;
    int FProgressPosition = -1;
};

// SQLite: makes the table again without the columns to drop and, when column is given, with that column of the new
// type and nullability; rows, indexes (but those on a dropped column), defaults, keys and unique constraints stay.
// Runs in the current transaction through ctx.
void RebuildSqliteTable(TStepContext& ctx, const QString& table, const QStringList& drop, const QString& column,
                        const QString& type, bool notNull);
