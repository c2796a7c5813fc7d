#pragma once

#include "db/ConnInfo.h"

#include <QMap>
#include <QStringList>

// Everything a database holds, in a form that compares across runs and engines: each table's columns (by name,
// order aside) with their type class, nullability and default, its primary key, its indexes, and its rows.
//
// Types are given in classes so that SQLite's and MariaDB's names read the same: "int", "smallint", "str(n)" (a
// bare text type: "str"), "blob", "datetime".
struct TTableShape {
    QMap<QString, QString> Columns; // name (small letters) -> "int not null default 0"
    QString PrimaryKey;             // "fileid,memoid"; empty when the table has none
    QMap<QString, QString> Indexes; // name (small letters) -> "unique (dguid)" or "(fileid,memoid)"
    bool operator==(const TTableShape&) const = default;
};

struct TDatabaseSnapshot {
    QMap<QString, TTableShape> Tables; // name (small letters)
    QMap<QString, QStringList> Rows;   // table -> its rows as text, sorted; blobs as their hexadecimal digits
    bool operator==(const TDatabaseSnapshot&) const = default;
};

TDatabaseSnapshot TakeSnapshot(TConnInfo& c, bool withRows = true);

// The differences of two snapshots' layouts, one line each ("documents.acc: int not null | int", "dmemo key: ...",
// "folders index foldersflevel:  | (flevel)"), sorted.
QStringList LayoutDifferences(const TDatabaseSnapshot& expected, const TDatabaseSnapshot& actual);
// The tables whose rows differ, each with its first differing row.
QStringList RowDifferences(const TDatabaseSnapshot& expected, const TDatabaseSnapshot& actual);
