#include "DatabaseSnapshot.h"

#include <QRegularExpression>
#include <QSet>

namespace {

// A file opened in SQLite format counts as SQLite whatever its DBType; anything else is queried as
// MariaDB.
bool isSQLite(const TConnInfo& c) { return c.DBInfo.SqliteFormat || c.DBInfo.DBType == dbtSQLite; }

TDbResult query(TConnInfo& c, const QString& sql, const QVariantList& params = {}) { return c.Conn->exec(sql, params); }

// Examples: "VARCHAR(40)" gives "str(40)", "nvarchar" gives "str", "INTEGER" and "int(11)" give
// "int", "smallint(6)" gives "smallint", "longblob" gives "blob". Any other type, such as
// "bigint", passes through trimmed and lowercased.
QString typeClass(QString type) {
    type = type.trimmed().toLower();
    static const QRegularExpression text(QStringLiteral("^n?varchar(\\(\\d+\\))?$"));
    if (const QRegularExpressionMatch m = text.match(type); m.hasMatch())
        return QStringLiteral("str") + m.captured(1);
    if (type.startsWith(QLatin1String("smallint")))
        return QStringLiteral("smallint");
    if (type.startsWith(QLatin1String("int")))
        return QStringLiteral("int");
    if (type.endsWith(QLatin1String("blob")))
        return QStringLiteral("blob");
    return type;
}

QString columnText(const QString& type, bool notNull, const QVariant& def) {
    QString text = typeClass(type);
    if (notNull)
        text += QStringLiteral(" not null");
    // A default given as the text NULL, in any case, counts as none, just like a null value.
    // Single quotes are stripped, so a quoted '0' and a bare 0 both read "default 0".
    if (!def.isNull() && def.toString().compare(QLatin1String("NULL"), Qt::CaseInsensitive) != 0)
        text += QStringLiteral(" default ") + def.toString().remove(u'\'');
    return text;
}

QStringList tableNames(TConnInfo& c) {
    // SQLite's own sqlite_ tables are left out; on MariaDB, only tables of the connection's
    // current database are listed.
    const TDbResult r = isSQLite(c) ? query(c, QStringLiteral("select name from sqlite_master where type='table' and "
                                                              "name not like 'sqlite_%'"))
                                    : query(c, QStringLiteral("select TABLE_NAME from information_schema.TABLES where "
                                                              "TABLE_SCHEMA=database()"));
    QStringList names;
    for (const QVariantList& row : r.Rows)
        names.append(row[0].toString());
    return names;
}

QString indexColumns(TConnInfo& c, const QString& index) {
    QStringList names;
    // seqno orders the columns by their position in the index, so "(fileid,memoid)" and
    // "(memoid,fileid)" stay distinct.
    for (const QVariantList& row :
         query(c, QStringLiteral("select name from pragma_index_info(?) order by seqno"), {index}).Rows)
        names.append(row[0].toString().toLower());
    return u'(' + names.join(u',') + u')';
}

TTableShape sqliteShape(TConnInfo& c, const QString& table) {
    TTableShape shape;
    // pk is a key column's 1-based position and 0 for other columns. Keying the QMap by that
    // position joins a composite key in key order, not in column order.
    QMap<int, QString> key;
    for (const QVariantList& row : query(c,
                                         QStringLiteral("select name,type,\"notnull\",dflt_value,pk from "
                                                        "pragma_table_info(?)"),
                                         {table})
                                       .Rows) {
        shape.Columns.insert(row[0].toString().toLower(), columnText(row[1].toString(), row[2].toInt(), row[3]));
        if (row[4].toInt() > 0)
            key.insert(row[4].toInt(), row[0].toString().toLower());
    }
    shape.PrimaryKey = key.values().join(u',');
    for (const QVariantList& row :
         query(c, QStringLiteral("select name,\"unique\",origin from pragma_index_list(?) where origin<>'pk'"), {table})
             .Rows)
        shape.Indexes.insert(row[0].toString().toLower(), (row[1].toInt() ? QStringLiteral("unique ") : QString()) +
                                                              indexColumns(c, row[0].toString()));
    return shape;
}

TTableShape mariaShape(TConnInfo& c, const QString& table) {
    TTableShape shape;
    for (const QVariantList& row :
         query(c,
               QStringLiteral("select COLUMN_NAME,COLUMN_TYPE,IS_NULLABLE,COLUMN_DEFAULT from "
                              "information_schema.COLUMNS where TABLE_SCHEMA=database() and TABLE_NAME=?"),
               {table})
             .Rows)
        shape.Columns.insert(row[0].toString().toLower(),
                             columnText(row[1].toString(), row[2].toString() == QLatin1String("NO"), row[3]));
    // STATISTICS yields one row per index column, ordered by index and position, so columns
    // collects each index's column list in order. unique is rewritten with the same value for each
    // of an index's rows.
    QMap<QString, QStringList> columns;
    QMap<QString, bool> unique;
    for (const QVariantList& row :
         query(c,
               QStringLiteral("select INDEX_NAME,NON_UNIQUE,COLUMN_NAME from information_schema.STATISTICS where "
                              "TABLE_SCHEMA=database() and TABLE_NAME=? order by INDEX_NAME,SEQ_IN_INDEX"),
               {table})
             .Rows) {
        const QString name = row[0].toString().toLower();
        columns[name].append(row[2].toString().toLower());
        unique[name] = row[1].toInt() == 0;
    }
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        // MariaDB reports the primary key as an index named PRIMARY, which is lowercased by now;
        // it goes to PrimaryKey rather than Indexes.
        if (it.key() == QLatin1String("primary"))
            shape.PrimaryKey = it.value().join(u',');
        else
            shape.Indexes.insert(it.key(), (unique[it.key()] ? QStringLiteral("unique ") : QString()) + u'(' +
                                               it.value().join(u',') + u')');
    }
    return shape;
}

QString valueText(const QVariant& v) {
    if (v.isNull())
        return QStringLiteral("NULL");
    // Byte arrays become hexadecimal text so they compare as strings, and null reads "NULL", which
    // keeps it apart from an empty string.
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(v.toByteArray().toHex());
    return v.toString();
}

// Each row becomes its sorted "column=value" fields joined with ';', and the rows are sorted as
// well, so neither column order nor row order affects the comparison. For example, a row with id 1
// and name a reads "id=1;name=a".
QStringList rowsOf(TConnInfo& c, const QString& table) {
    const TDbResult r = query(c, QStringLiteral("select * from ") + table);
    QStringList rows;
    for (const QVariantList& values : r.Rows) {
        QStringList fields;
        for (qsizetype i = 0; i < values.size(); ++i)
            fields.append(r.Columns[i].toLower() + u'=' + valueText(values[i]));
        fields.sort();
        rows.append(fields.join(u';'));
    }
    rows.sort();
    return rows;
}

// The names of both maps, each once.
template <typename T> QSet<QString> namesOfBoth(const QMap<QString, T>& a, const QMap<QString, T>& b) {
    QSet<QString> names;
    for (const QString& k : a.keys() + b.keys())
        names.insert(k);
    return names;
}

template <typename F>
void compareMaps(const QMap<QString, QString>& a, const QMap<QString, QString>& b, const QString& prefix, F&& add) {
    // QMap::value gives an empty string for an absent name, so an entry present on one side only
    // shows with an empty half.
    for (const QString& name : namesOfBoth(a, b))
        if (a.value(name) != b.value(name))
            add(prefix + name + QStringLiteral(": ") + a.value(name) + QStringLiteral(" | ") + b.value(name));
}

} // namespace

// Tables are keyed by their lowercase name, but the catalog queries use the name as the engine
// gave it. With withRows false, Rows stays empty.
TDatabaseSnapshot TakeSnapshot(TConnInfo& c, bool withRows) {
    TDatabaseSnapshot s;
    for (const QString& table : tableNames(c)) {
        const QString name = table.toLower();
        s.Tables.insert(name, isSQLite(c) ? sqliteShape(c, table) : mariaShape(c, table));
        if (withRows)
            s.Rows.insert(name, rowsOf(c, table));
    }
    return s;
}

QStringList LayoutDifferences(const TDatabaseSnapshot& expected, const TDatabaseSnapshot& actual) {
    QStringList out;
    for (const QString& t : namesOfBoth(expected.Tables, actual.Tables)) {
        // A table found in only one snapshot yields one line, and its columns are not compared.
        if (!expected.Tables.contains(t) || !actual.Tables.contains(t)) {
            out.append(QStringLiteral("table ") + t +
                       (expected.Tables.contains(t) ? QStringLiteral(": missing") : QStringLiteral(": extra")));
            continue;
        }
        const TTableShape& e = expected.Tables[t];
        const TTableShape& a = actual.Tables[t];
        const auto add = [&out](const QString& line) { out.append(line); };
        compareMaps(e.Columns, a.Columns, t + u'.', add);
        compareMaps(e.Indexes, a.Indexes, t + QStringLiteral(" index "), add);
        if (e.PrimaryKey != a.PrimaryKey)
            out.append(t + QStringLiteral(" key: ") + e.PrimaryKey + QStringLiteral(" | ") + a.PrimaryKey);
    }
    // The names come from a QSet in no fixed order; sorting makes the output stable.
    out.sort();
    return out;
}

QStringList RowDifferences(const TDatabaseSnapshot& expected, const TDatabaseSnapshot& actual) {
    QStringList out;
    for (const QString& t : namesOfBoth(expected.Rows, actual.Rows)) {
        // A table absent from one side reads as an empty list there.
        const QStringList e = expected.Rows.value(t);
        const QStringList a = actual.Rows.value(t);
        if (e == a)
            continue;
        // i stops at the first differing row. When one list is a prefix of the other, value(i)
        // beyond its end is empty: with expected holding 3 rows and actual holding its first 2,
        // the line shows expected[2] against an empty text.
        qsizetype i = 0;
        while (i < e.size() && i < a.size() && e[i] == a[i])
            ++i;
        out.append(QStringLiteral("%1 (%2 rows | %3 rows): %4 | %5")
                       .arg(t)
                       .arg(e.size())
                       .arg(a.size())
                       .arg(e.value(i), a.value(i)));
    }
    out.sort();
    return out;
}
