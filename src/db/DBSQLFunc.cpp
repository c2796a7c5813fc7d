#include "DBSQLFunc.h"

namespace {

TDBDataType types(const char* str, const char* date, const char* blob, const char* integer, const char* byte,
                  const char* numeric) {
    return {QLatin1String(str),     QLatin1String(date), QLatin1String(blob),
            QLatin1String(integer), QLatin1String(byte), QLatin1String(numeric)};
}

// A type-0 file has the Access product's null test, whichever engine keeps it.
bool accessTyped(const TDBInfo& info) { return info.DBType == dbtAccess; }

// The null test of a server engine: its own two-argument "null or equal" function.
QString nullOrEqualFunction(const TDBInfo& info) {
    const TDbEngine e = info.engine();
    return (e == TDbEngine::MySql || e == TDbEngine::Sqlite) ? QStringLiteral("ifnull") : QStringLiteral("isnull");
}

QString accessNullTest(const TDBInfo& info, const QString& field) {
    return info.SqliteFormat ? QStringLiteral(" (%1 is null ) ").arg(field)
                             : QStringLiteral(" (isnull(%1) ) ").arg(field);
}

} // namespace

TDBDataType GetDBDataType(const TDBInfo& info) {
    switch (info.engine()) {
    case TDbEngine::Sqlite:
        // "nvarchar" gives TEXT affinity: "0123" stays "0123" (a type named "string" would store 123).
        return types("nvarchar", "datetime", "blob", "integer", "smallint", "decimal");
    case TDbEngine::AccessFile:
        return types("string", "datetime", "oleobject", "integer", "smallint", "decimal");
    case TDbEngine::SqlServer:
        return types("nvarchar", "datetime", "image", "int", "smallint", "decimal");
    case TDbEngine::MySql:
        // Tables are made in utf8mb4 (SCTableOptions), so varchar keeps every Unicode character.
        return types("varchar", "datetime", "longblob", "int", "smallint", "decimal");
    case TDbEngine::Unsupported:
        break;
    }
    return {};
}

TSQLStrConst GetSQLStrConst(const TDBInfo& info) {
    TSQLStrConst c;
    c.SCPrimaryKey = QStringLiteral(" PRIMARY KEY ");
    switch (info.engine()) {
    case TDbEngine::AccessFile:
        c.SCPrimaryKeyIdentity = QStringLiteral(" COUNTER PRIMARY KEY ");
        break;
    case TDbEngine::Sqlite:
        c.SCPrimaryKeyIdentity = QStringLiteral(" Integer PRIMARY KEY ");
        break;
    case TDbEngine::MySql:
        c.SCPrimaryKeyIdentity = QStringLiteral(" int AUTO_INCREMENT PRIMARY KEY ");
        c.SCTableOptions = QStringLiteral(" DEFAULT CHARSET=utf8mb4");
        break;
    default:
        c.SCPrimaryKeyIdentity = QStringLiteral(" %1 PRIMARY KEY Identity ").arg(GetDBDataType(info).IntType);
        break;
    }
    c.SCUnique = QStringLiteral(" UNIQUE ");
    c.SCUniqueNotNull = QStringLiteral(" UNIQUE Not Null ");
    c.SCNull = QStringLiteral(" Null ");
    c.SCNotNull = QStringLiteral(" Not Null ");
    return c;
}

QString IntNullTest(const TDBInfo& info, const QString& field, qint32 value) {
    if (accessTyped(info))
        return accessNullTest(info, field);
    return QStringLiteral(" %1(%2,%3)=%3 ").arg(nullOrEqualFunction(info), field).arg(value);
}

QString StrNullTest(const TDBInfo& info, const QString& field, const QString& value) {
    if (accessTyped(info))
        return accessNullTest(info, field);
    // The value stands between quotes: its own quotes are doubled so that it stays one literal.
    const QString literal = QString(value).replace(u'\'', QLatin1String("''"));
    return u' ' + nullOrEqualFunction(info) + u'(' + field + QStringLiteral(",'") + literal + QStringLiteral("')='") +
           literal + QStringLiteral("' ");
}

QString DefaultClause(bool hasDefault, qint32 value) {
    return hasDefault ? QStringLiteral(" Default %1 ").arg(value) : QStringLiteral(" ");
}
