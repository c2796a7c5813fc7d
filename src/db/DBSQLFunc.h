#pragma once

#include "DBTypes.h"

// The SQL that depends on the database type: column type names, clause fragments, null tests.
// Every fragment carries its own surrounding blanks so that fragments can be joined directly.

struct TDBDataType {
    QString StrType; // the caller appends the length in parentheses
    QString DateType;
    QString BlobType;
    QString IntType;
    QString ByteType;
    QString NumericType;
};

struct TSQLStrConst {
    QString SCPrimaryKey;
    QString SCPrimaryKeyIdentity; // an auto-numbered integer key column: type and clause
    QString SCTableType;
    // Written after a table's column list: MariaDB's character set, so that a table keeps every character whatever
    // the server's or the database's default is (latin1 unless configured otherwise).
    QString SCTableOptions;
    QString SCUnique;
    QString SCUniqueNotNull;
    QString SCNull;
    QString SCNotNull;
};

// The column type names of the database's engine: SQL Server's, MariaDB's (texts keep every Unicode character),
// SQLite's (text columns of TEXT affinity), Access's; empty for the types the console has no engine for.
TDBDataType GetDBDataType(const TDBInfo& info);
// The clause fragments of the database's engine; the auto-numbered key is the engine's own form.
TSQLStrConst GetSQLStrConst(const TDBInfo& info);

// "The column is null (or, on a server, equals the value)".
QString IntNullTest(const TDBInfo& info, const QString& field, qint32 value);
QString StrNullTest(const TDBInfo& info, const QString& field, const QString& value);
// " Default <value> " or a single blank.
QString DefaultClause(bool hasDefault, qint32 value);
