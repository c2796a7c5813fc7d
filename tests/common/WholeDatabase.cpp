/*
 * Compares a live database with the product schema and reports each difference as a test failure.
 * count() builds a count query from a table name plus an optional where clause. Index names are
 * taken from the schema's create statements and from the engine's catalog, and both are lowercased
 * so that case never makes a difference. The table list is checked first with an assertion, so a
 * wrong set of tables ends the check before later queries reach tables that are missing.
 */
#include "WholeDatabase.h"

#include "schema/DBSchema.h"
#include "schema/ProductCheck.h"
#include "security/SecurityFunc.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// For example, "dbinfo where id=0" runs "select count(*) as n from dbinfo where id=0", with params
// bound to its question marks.
int count(TConnInfo& c, const QString& sql, const QVariantList& params = {}) {
    TMyQuery q(*c.Conn);
    OpenSQLText(q, QStringLiteral("select count(*) as n from ") + sql, false, params);
    return q.asInteger(QStringLiteral("n"));
}

// The names of the indexes that the schema makes ("create index NAME on ...").
QStringList schemaIndexes() {
    // The name is matched case-insensitively and lowercased to meet the lowercased catalog names;
    // "create index IX_A on t(a)" gives "ix_a".
    static const QRegularExpression name(QStringLiteral("index\\s+(\\w+)\\s+on"),
                                         QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    for (const TTableDef& table : ProductTables())
        for (const QString& index : table.Indexes)
            names.append(name.match(index).captured(1).toLower());
    return names;
}

QSet<QString> databaseIndexes(TConnInfo& c) {
    TMyQuery q(*c.Conn);
    // SQLite lists its indexes in sqlite_master. Otherwise information_schema.STATISTICS is
    // limited to the connection's database and holds one row per indexed column, so the set drops
    // repeated names.
    if (c.DBInfo.SqliteFormat)
        OpenSQLText(q, QStringLiteral("select name as n from sqlite_master where type='index'"), false);
    else
        OpenSQLText(q, QStringLiteral("select INDEX_NAME as n from information_schema.STATISTICS where TABLE_SCHEMA=?"),
                    false, {c.DBInfo.DBName});
    QSet<QString> names;
    for (; !q.eof(); q.next())
        names.insert(q.asString(QStringLiteral("n")).toLower());
    return names;
}

} // namespace

void ExpectWholeProductDatabase(TConnInfo& c) {
    QStringList tables = c.Conn->tableNames();
    for (QString& t : tables)
        t = t.toLower();
    tables.sort();
    QStringList expected = RoleTableNames();
    for (QString& t : expected)
        t = t.toLower();
    expected.sort();
    // ASSERT_EQ returns from this function on a mismatch, so none of the checks below run on a
    // database with the wrong tables.
    ASSERT_EQ(tables, expected);
    const QSet<QString> indexes = databaseIndexes(c);
    for (const QString& index : schemaIndexes())
        EXPECT_TRUE(indexes.contains(index)) << "missing index " << index.toStdString();
    const TProductCheck check = CheckProductDatabase(c);
    EXPECT_EQ(check.State, TProductState::Usable);
    EXPECT_EQ(VersionToText(check.Version), CurrentDBVersion);
    // The reserved folders are ids 0 to LastReservedId, hence one more row than that id; with
    // LastReservedId 3, four rows.
    EXPECT_EQ(count(c, QStringLiteral("folders where folderid<=?"), {LastReservedId}), LastReservedId + 1);
    EXPECT_EQ(count(c, QStringLiteral("filecontent")), LastReservedId + 1);
    EXPECT_EQ(count(c, QStringLiteral("bm_czlx")), OperationTypes().size());
    // Exactly two variable rows, one of them id 0 with the value '1'.
    EXPECT_EQ(count(c, QStringLiteral("dbinfo")), 2);
    EXPECT_EQ(count(c, QStringLiteral("dbinfo where id=0 and vvalue='1'")), 1);
    EXPECT_EQ(count(c, QStringLiteral("dw where unitid=1")), 1);
    EXPECT_TRUE(RoleHoldsRights(c, RoleTableNames()));
}
