// SQLite cannot change a column, and refuses to drop one that an index, a key or a unique constraint uses: the
// table is made again instead, inside the step's transaction, so that a failure leaves the old table as it was.
#include "UpgradeContext.h"

#include <QMap>
#include <QSet>

namespace {

struct TSqliteColumn {
    QString Name;
    QString Type;
    bool NotNull = false;
    QVariant Default;    // the default's text as declared; null for none
    int KeyPosition = 0; // 1, 2, ... in the primary key; 0 outside it
};

// A column's name as it stands in a statement: the names come from the database, where a name may be a word of the
// language or hold any character, so each is quoted as the engine quotes identifiers.
QString quoted(const QString& name) { return u'"' + QString(name).replace(u'"', QLatin1String("\"\"")) + u'"'; }

QStringList quoted(const QStringList& names) {
    QStringList list;
    for (const QString& name : names)
        list.append(quoted(name));
    return list;
}

QList<TSqliteColumn> columnsOf(TStepContext& ctx, const QString& table) {
    const TDbResult r = ctx.open(
        QStringLiteral("select name,type,\"notnull\",dflt_value,pk from pragma_table_info(?) order by cid"), {table});
    QList<TSqliteColumn> columns;
    for (const QVariantList& row : r.Rows)
        columns.append({row[0].toString(), row[1].toString(), row[2].toInt() != 0, row[3], row[4].toInt()});
    return columns;
}

QStringList indexColumns(TStepContext& ctx, const QString& index) {
    const TDbResult r = ctx.open(QStringLiteral("select name from pragma_index_info(?) order by seqno"), {index});
    QStringList names;
    for (const QVariantList& row : r.Rows)
        names.append(row[0].toString().toLower());
    return names;
}

// The table's unique constraints, each as its columns: SQLite keeps them as indexes of origin "u".
QList<QStringList> uniqueConstraints(TStepContext& ctx, const QString& table) {
    const TDbResult r = ctx.open(QStringLiteral("select name from pragma_index_list(?) where origin='u'"), {table});
    QList<QStringList> constraints;
    for (const QVariantList& row : r.Rows)
        constraints.append(indexColumns(ctx, row[0].toString()));
    return constraints;
}

// The statements that made the table's own indexes, but those that use a column that goes.
QStringList keptIndexes(TStepContext& ctx, const QString& table, const QSet<QString>& dropped) {
    const TDbResult r = ctx.open(
        QStringLiteral("select name,sql from sqlite_master where type='index' and lower(tbl_name)=lower(?) and "
                       "sql is not null"),
        {table});
    QStringList statements;
    for (const QVariantList& row : r.Rows) {
        bool usesDropped = false;
        for (const QString& column : indexColumns(ctx, row[0].toString()))
            usesDropped = usesDropped || dropped.contains(column);
        if (!usesDropped)
            statements.append(row[1].toString());
    }
    return statements;
}

QString columnDefinition(const TSqliteColumn& c, bool singleKey) {
    QString def = quoted(c.Name) + u' ' + c.Type;
    if (c.NotNull)
        def += QStringLiteral(" not null");
    if (!c.Default.isNull())
        def += QStringLiteral(" default ") + c.Default.toString();
    if (singleKey && c.KeyPosition == 1)
        def += QStringLiteral(" primary key");
    return def;
}

QString createStatement(const QString& name, const QList<TSqliteColumn>& columns, const QList<QStringList>& uniques) {
    QMap<int, QString> key;
    for (const TSqliteColumn& c : columns)
        if (c.KeyPosition > 0)
            key.insert(c.KeyPosition, c.Name);
    QStringList parts;
    for (const TSqliteColumn& c : columns)
        parts.append(columnDefinition(c, key.size() == 1));
    if (key.size() > 1)
        parts.append(QStringLiteral("primary key(%1)").arg(quoted(key.values()).join(u',')));
    for (const QStringList& unique : uniques)
        parts.append(QStringLiteral("unique(%1)").arg(quoted(unique).join(u',')));
    return QStringLiteral("create table %1 (%2)").arg(name, parts.join(u','));
}

} // namespace

void RebuildSqliteTable(TStepContext& ctx, const QString& table, const QStringList& drop, const QString& column,
                        const QString& type, bool notNull) {
    QSet<QString> dropped;
    for (const QString& name : drop)
        dropped.insert(name.toLower());
    const QList<TSqliteColumn> before = columnsOf(ctx, table);
    QSet<QString> present;
    for (const TSqliteColumn& c : before)
        present.insert(c.Name.toLower());
    for (const QString& name : dropped + (column.isEmpty() ? QSet<QString>() : QSet<QString>{column.toLower()}))
        if (!present.contains(name))
            throw EDatabaseError(QStringLiteral("no such column: %1.%2").arg(table, name));

    QList<TSqliteColumn> after;
    for (TSqliteColumn c : before) {
        if (dropped.contains(c.Name.toLower()))
            continue;
        if (c.Name.compare(column, Qt::CaseInsensitive) == 0) {
            c.Type = type;
            c.NotNull = notNull;
        }
        after.append(c);
    }
    QList<QStringList> uniques;
    for (const QStringList& unique : uniqueConstraints(ctx, table)) {
        bool usesDropped = false;
        for (const QString& name : unique)
            usesDropped = usesDropped || dropped.contains(name);
        if (!usesDropped)
            uniques.append(unique);
    }
    const QStringList indexes = keptIndexes(ctx, table, dropped);

    const QString rebuilt = table + QStringLiteral("_rebuilt");
    QStringList kept;
    for (const TSqliteColumn& c : after)
        kept.append(c.Name);
    ctx.exec(createStatement(rebuilt, after, uniques));
    ctx.exec(QStringLiteral("insert into %1(%2) select %2 from %3").arg(rebuilt, quoted(kept).join(u','), table));
    ctx.exec(QStringLiteral("drop table ") + table);
    ctx.exec(QStringLiteral("alter table %1 rename to %2").arg(rebuilt, table));
    for (const QString& index : indexes)
        ctx.exec(index);
}
