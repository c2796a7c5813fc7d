#pragma once

#include "DBTypes.h"

// The SQL that depends on the database type: column type names, clause fragments, null tests, connection strings.
// Every fragment carries its own surrounding blanks so that fragments can be joined directly.

struct TDBDataType {
    QString StrType; // the caller appends the length in parentheses
    QString DateType;
    QString BlobType;
    QString IntType;
    QString ByteType;
    QString NumericType;
    QString StrUniqueNotNull;
    QString StrTableType;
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

// The fragments in force, refilled by SetSQLStrConst.
TSQLStrConst& SQLStrConst();

// Fills the type names: SQL Server's for 1, MariaDB's for 5 (texts keep every Unicode character), SQLite's for 6
// or any file in SQLite form (text columns of TEXT affinity), Access's for 0; 2 to 4 leave them empty.
void GetDBDataType(TDBDataType& dt, qint8 code, bool sqliteFormat);
void GetDBDataType(TDBDataType& dt, const TDBInfo& info);
// Refills SQLStrConst for the type; the auto-numbered key is the engine's own form.
void SetSQLStrConst(qint8 code, bool sqliteFormat);
void SetSQLStrConst(const TDBInfo& info);

// "The column is null (or, on a server, equals the value)".
QString IntNullTest(qint8 code, bool sqliteFormat, const QString& field, qint32 value);
QString StrNullTest(qint8 code, bool sqliteFormat, const QString& field, const QString& value);
// " Default <value> " or a single blank.
QString DefaultClause(bool hasDefault, qint8 code, qint32 value);

// The OLE DB connection string of the type, kept for the product's other programs; its lasting effect here is the
// read-only mark of a database file.
QString BuildConnectionString(qint8 code, const QString& serverName, const QString& dbName, const QString& userName,
                              const QString& password, qint32 port, bool& readOnly);
QString GetConnectionString(TDBInfo& info);
