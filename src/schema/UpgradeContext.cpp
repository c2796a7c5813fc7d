/*
 * Gives each upgrade step a context that runs its statements on the connection and counts every
 * one of them. It hides how SQLite, MySQL and SQL Server differ in reading the schema and in
 * changing tables. Every statement method ends in counted, which also raises the test fault
 * configured for the step. Table changes go through tableStatement, which on MySQL opens a fresh
 * transaction after each one. The create, add and drop helpers check for their own earlier work
 * only when mayFindOwnWork is true. Progress is a bar from 0 to 100, shown only when a sink is
 * given.
 */
#include "UpgradeContext.h"

#include "support/Progress.h"

TStepContext::TStepContext(TConnInfo& c, const QString& version, TProgressSink* progress, const TFaultPoint& fault)
    : FConn(c), FVersion(version), FProgress(progress), FFault(fault), FEngine(c.engine()), FTypes(c.dataTypes()),
      FFragments(c.fragments()) {}

// ---------------------------------------------------------------------------------------------------------------
// Statements

void TStepContext::counted() {
    ++FStatements;
    // For example, with step "7.1" and AfterStatement 3, the third counted statement of step 7.1
    // throws once it has run, so the step's rollback undoes it. runStep also calls this after the
    // mark is written, so the mark counts as a statement.
    if (!FFault.Step.isEmpty() && FFault.Step == FVersion && FStatements == FFault.AfterStatement)
        throw EDatabaseError(
            QStringLiteral("Test failure after statement %1 of step %2.").arg(FStatements).arg(FVersion));
}

void TStepContext::beforeCommit() {
    // Covers a step that ran fewer statements than AfterStatement. With AfterStatement 0 no fault
    // fires at all, because the count after an increment is never 0 and never below it.
    if (!FFault.Step.isEmpty() && FFault.Step == FVersion && FStatements < FFault.AfterStatement)
        throw EDatabaseError(QStringLiteral("Test failure before the commit of step %1.").arg(FVersion));
}

void TStepContext::exec(const QString& sql, const QVariantList& params) {
    // The statement counts only once it has succeeded; a refused one throws before counted is
    // reached.
    ExecSQLText(FConn, sql, false, params);
    counted();
}

void TStepContext::execIgnoringErrors(const QString& sql) {
    try {
        ExecSQLText(FConn, sql, false);
    } catch (const EDatabaseError&) {
        // What the statement removes may be gone already.
    }
    // The statement counts even when it failed, so the count matches what was sent.
    counted();
}

TDbResult TStepContext::open(const QString& sql, const QVariantList& params) {
    TDbResult result = FConn.Conn->exec(sql, params);
    counted();
    return result;
}

qint64 TStepContext::count(const QString& sql, const QVariantList& params) {
    const TDbResult r = open(sql, params);
    // Returns 0 when no row comes back; otherwise the first column of the first row.
    return r.Rows.isEmpty() ? 0 : r.Rows.first().value(0).toLongLong();
}

void TStepContext::each(const QString& sql, const TDbRowReader& read) {
    // On SQL Server the whole result is read through open and counted there, and the rows are
    // handed over afterwards. Other engines pass each row on as it is read and count once at the
    // end.
    if (FEngine == TDbEngine::SqlServer) {
        const TDbResult r = open(sql);
        for (const QVariantList& values : r.Rows)
            read({r.Columns, values});
        return;
    }
    FConn.Conn->execEach(sql, {}, read);
    counted();
}

void TStepContext::TPrepared::exec(const QVariantList& params) {
    // Each run of a prepared statement counts as one statement.
    FStatement->exec(params);
    FCtx.counted();
}

TStepContext::TPrepared TStepContext::prepare(const QString& sql) { return TPrepared(*this, FConn.Conn->prepare(sql)); }

void TStepContext::commitAndContinue() {
    // Keeps the work done so far even if the step fails later. The version mark is still written
    // only at the step's end, so a rerun starts the step again.
    FConn.CommitTrans();
    StartTrans(FConn);
}

// ---------------------------------------------------------------------------------------------------------------
// What the database holds

bool TStepContext::tableExists(const QString& table) { return CheckTable(FConn, table) == 0; }

bool TStepContext::columnExists(const QString& table, const QString& column) {
    return columnMatches(table, column, false);
}

bool TStepContext::columnIsNotNull(const QString& table, const QString& column) {
    return columnMatches(table, column, true);
}

bool TStepContext::columnMatches(const QString& table, const QString& column, bool notNull) {
    // SQLite compares the names without regard to case. "notnull" is quoted there because it is a
    // keyword.
    if (FEngine == TDbEngine::Sqlite)
        return count(QStringLiteral("select count(*) from pragma_table_info(?) where lower(name)=lower(?)") +
                         (notNull ? QStringLiteral(" and \"notnull\"=1") : QString()),
                     {table, column}) > 0;
    return count(QStringLiteral("select count(*) from information_schema.COLUMNS where TABLE_SCHEMA=database() and "
                                "TABLE_NAME=? and COLUMN_NAME=?") +
                     (notNull ? QStringLiteral(" and IS_NULLABLE='NO'") : QString()),
                 {table, column}) > 0;
}

bool TStepContext::indexExists(const QString& table, const QString& name) {
    // On SQLite, index names are unique across the whole database, so the table is not part of
    // that query.
    if (FEngine == TDbEngine::Sqlite)
        return count(QStringLiteral("select count(*) from sqlite_master where type='index' and lower(name)=lower(?)"),
                     {name}) > 0;
    return count(QStringLiteral("select count(*) from information_schema.STATISTICS where TABLE_SCHEMA=database() "
                                "and TABLE_NAME=? and INDEX_NAME=?"),
                 {table, name}) > 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Table changes

void TStepContext::afterTableStatement() {
    // The statement committed the transaction: the rows written next go into one of their own.
    if (FEngine == TDbEngine::MySql)
        StartTrans(FConn);
}

void TStepContext::tableStatement(const QString& sql) {
    exec(sql);
    afterTableStatement();
}

void TStepContext::createTable(const QString& table, const QString& statement) {
    if (mayFindOwnWork() && tableExists(table))
        return;
    tableStatement(statement);
}

void TStepContext::addColumn(const QString& table, const QString& column, const QString& statement) {
    if (mayFindOwnWork() && columnExists(table, column))
        return;
    tableStatement(statement);
}

void TStepContext::dropColumns(const QString& table, const QStringList& columns) {
    if (FEngine == TDbEngine::Sqlite) {
        // SQLite drops all the listed columns in one rebuild of the table.
        RebuildSqliteTable(*this, table, columns, QString(), QString(), false);
        return;
    }
    // When mayFindOwnWork is false every column is dropped unchecked, so a missing one fails the
    // step.
    for (const QString& column : columns)
        if (!mayFindOwnWork() || columnExists(table, column))
            tableStatement(QStringLiteral("alter table %1 drop column %2").arg(table, column));
}

void TStepContext::dropColumnIgnoringErrors(const QString& table, const QString& column) {
    // SQL Server simply tries the drop and ignores its error; the other engines check first.
    if (FEngine == TDbEngine::SqlServer)
        execIgnoringErrors(QStringLiteral("alter table %1 drop column %2").arg(table, column));
    else if (columnExists(table, column))
        dropColumns(table, {column});
}

void TStepContext::alterColumn(const QString& table, const QString& column, const QString& type, bool notNull) {
    const QString nullability = notNull ? QStringLiteral(" not null") : QStringLiteral(" null");
    switch (FEngine) {
    default: // SQL Server, whose statements the step table writes
        tableStatement(QStringLiteral("alter table %1 alter column %2 ").arg(table, column) + type + nullability);
        return;
    case TDbEngine::MySql: {
        // MODIFY states the whole column: a default it had must be said again, or it is lost.
        const TDbResult d = open(QStringLiteral("select COLUMN_DEFAULT from information_schema.COLUMNS where "
                                                "TABLE_SCHEMA=database() and TABLE_NAME=? and COLUMN_NAME=?"),
                                 {table, column});
        const QVariant def = d.Rows.isEmpty() ? QVariant() : d.Rows.first().value(0);
        // Both a NULL value and the text "NULL" mean the column has no default. For example, a
        // column with default 0 becomes "modify x int not null default 0".
        const bool hasDefault =
            !def.isNull() && def.toString().compare(QLatin1String("NULL"), Qt::CaseInsensitive) != 0;
        tableStatement(QStringLiteral("alter table %1 modify %2 ").arg(table, column) + type + nullability +
                       (hasDefault ? QStringLiteral(" default ") + def.toString() : QString()));
        return;
    }
    case TDbEngine::Sqlite:
        // SQLite rebuilds the table with the column's new type and nullability.
        RebuildSqliteTable(*this, table, {}, column, type, notNull);
        return;
    }
}

void TStepContext::createIndex(const QString& name, const QString& table, const QString& columns, bool unique) {
    if (mayFindOwnWork() && indexExists(table, name))
        return;
    // For example, ("ix", "t", "a,b", true) gives "create unique index ix on t(a,b)".
    tableStatement(QStringLiteral("create %1index %2 on %3(%4)")
                       .arg(unique ? QStringLiteral("unique ") : QString(), name, table, columns));
}

void TStepContext::dropIndexIgnoringErrors(const QString& table, const QString& name) {
    switch (FEngine) {
    default: // SQL Server
        // SQL Server names the index as table.index.
        execIgnoringErrors(QStringLiteral("drop index %1.%2").arg(table, name));
        return;
    case TDbEngine::MySql:
        if (indexExists(table, name))
            tableStatement(QStringLiteral("drop index %1 on %2").arg(name, table));
        return;
    case TDbEngine::Sqlite:
        // On SQLite a plain exec is enough, because the drop stays inside the step's transaction.
        if (indexExists(table, name))
            exec(QStringLiteral("drop index ") + name);
        return;
    }
}

void TStepContext::dropTable(const QString& table) {
    // When mayFindOwnWork is false a missing table fails the step.
    if (mayFindOwnWork() && !tableExists(table))
        return;
    tableStatement(QStringLiteral("drop table ") + table);
}

void TStepContext::dropTableIfPresent(const QString& table) {
    // Unlike dropTable, a missing table never fails the step here.
    if (FEngine == TDbEngine::SqlServer)
        execIgnoringErrors(QStringLiteral("drop table ") + table);
    else if (tableExists(table))
        tableStatement(QStringLiteral("drop table ") + table);
}

// ---------------------------------------------------------------------------------------------------------------
// Progress

void TStepContext::showProgress() {
    if (!FProgress)
        return;
    FProgress->start(100, false);
    FProgressShown = true;
    FProgressPosition = 0;
}

void TStepContext::setProgress(qint64 done, qint64 total) {
    if (!FProgressShown)
        return;
    // For example, 37 done of 150 gives 24.67, which rounds to 25; a total of 0 shows 100. A
    // position is only sent when it changes.
    const int position = total > 0 ? int(qRound64(double(done) * 100 / double(total))) : 100;
    if (position == FProgressPosition)
        return;
    FProgressPosition = position;
    FProgress->setPosition(position);
}

void TStepContext::hideProgress() {
    if (!FProgressShown)
        return;
    // The flag is cleared first, so a second hide, such as the one from TProgressScope's
    // destructor, does nothing.
    FProgressShown = false;
    FProgress->finish();
}
