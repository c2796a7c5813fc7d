#pragma once

#include "db/ConnInfo.h"
#include "db/DBSQLFunc.h"

#include <QList>
#include <QString>
#include <QStringList>

// The product database: its fourteen tables with their columns and indexes, the reserved rows and the version mark.

// The schema version that creation writes and the newest this console opens.
inline const QString CurrentDBVersion = QStringLiteral("10.2");
inline const QString NewestAcceptedDBVersion = QStringLiteral("10.3");
// Ids 0 to 20 of folders and of filecontent are reserved.
inline constexpr int LastReservedId = 20;

// How a column is declared.
enum class TColKind {
    Key,            // IntType + SCPrimaryKey
    Identity,       // SCPrimaryKeyIdentity
    UniqueNotNull,  // type + SCUniqueNotNull
    NotNull,        // type + " not null"
    NotNullDefault, // type + " not null " + " Default n "
    Null,           // type + " null"
};
enum class TColType { Str, BareStr, Int, Byte, Blob, Date }; // Date: only in tables of versions before 7.1

struct TColumnDef {
    const char* Name;
    TColType Type;
    int Length; // Str only
    TColKind Kind;
    int Default; // NotNullDefault only
};

struct TTableDef {
    const char* Name;
    // The statement with a "%s" for the table type, one for each column and, for a composite key, one for
    // SCPrimaryKey.
    const char* Template;
    QList<TColumnDef> Columns;
    bool CompositeKey;
    QStringList Indexes; // in the order creation makes them
    bool ServerOnly;     // czy, dw, qx: only in a server database
};

// Every table: the eleven of every product database, then the three of a server database.
const QList<TTableDef>& ProductTables();
const TTableDef* FindTable(const QString& name);
// The create statement of a table for the engine of the data types and fragments.
QString CreateTableStatement(const TTableDef& table, const TDBDataType& dt, const TSQLStrConst& sc);
// The same in the types and fragments of the connection's engine.
QString CreateTableStatement(const TTableDef& table, const TConnInfo& c);
// The names that the role's rights cover: the fourteen tables.
const QStringList& RoleTableNames();

// The fixed operation types of the log (czlxbm, czlx).
const QList<std::pair<int, QString>>& OperationTypes();

// A statement with the values bound to its "?" placeholders in order.
struct TSqlStatement {
    QString Sql;
    QVariantList Params;
};
// What writes the operation types afresh: "delete from bm_czlx", then one insert a type.
QList<TSqlStatement> RefillOperationTypes();
// The inserts of the two variables every product database starts with: 0 (the server mark, "0" until the server
// half sets it) and 1 ("MaxFileSize").
QList<TSqlStatement> InsertReservedVariables();
// The declared type of a column for the engine of the data types ("nvarchar(255)", "int").
QString ColumnTypeName(const TColumnDef& column, const TDBDataType& dt);
// What follows the column's name in its table's statement: the type and the clauses of its kind.
QString ColumnDeclaration(const TColumnDef& column, const TDBDataType& dt, const TSQLStrConst& sc);

// Writes the version mark (enciphered) into the root folder row; errors propagate.
void UpdateDBVer(TConnInfo& c, const QString& version);
// The database's schema version; 0 when the connection is closed or the mark cannot be read.
TDBVersion GetDBVer(TConnInfo& c);
// The version a mark's text stands for (an enciphered mark of 5 or more characters, or a plain one); 0 when an
// enciphered mark does not decipher to a number.
TDBVersion DecodeDBVersionMark(const QString& mark);
