#include "DBSQLFunc.h"

#include <QFileInfo>

namespace {

bool isSQLite(qint8 code, bool sqliteFormat) { return sqliteFormat || code == dbtSQLite; }

void setTypes(TDBDataType& dt, const char* str, const char* date, const char* blob, const char* integer,
              const char* byte, const char* numeric) {
    dt.StrType = QLatin1String(str);
    dt.DateType = QLatin1String(date);
    dt.BlobType = QLatin1String(blob);
    dt.IntType = QLatin1String(integer);
    dt.ByteType = QLatin1String(byte);
    dt.NumericType = QLatin1String(numeric);
}

// The null test of a server engine: its own two-argument "null or equal" function.
QString nullOrEqualFunction(qint8 code, bool sqliteFormat) {
    return (code == dbtMySQL || isSQLite(code, sqliteFormat)) ? QStringLiteral("ifnull") : QStringLiteral("isnull");
}

} // namespace

TSQLStrConst& SQLStrConst() {
    static TSQLStrConst c;
    return c;
}

void GetDBDataType(TDBDataType& dt, qint8 code, bool sqliteFormat) {
    if (code == dbtAccess || code == dbtSQLServer) {
        dt.StrUniqueNotNull = QStringLiteral(" PRIMARY KEY,");
        dt.StrTableType.clear();
    }
    if (isSQLite(code, sqliteFormat))
        // "nvarchar" gives TEXT affinity: "0123" stays "0123" (a type named "string" would store 123).
        setTypes(dt, "nvarchar", "datetime", "blob", "integer", "smallint", "decimal");
    else if (code == dbtAccess)
        setTypes(dt, "string", "datetime", "oleobject", "integer", "smallint", "decimal");
    else if (code == dbtSQLServer)
        setTypes(dt, "nvarchar", "datetime", "image", "int", "smallint", "decimal");
    else if (code == dbtMySQL)
        // Tables are made in utf8mb4 (SCTableOptions), so varchar keeps every Unicode character.
        setTypes(dt, "varchar", "datetime", "longblob", "int", "smallint", "decimal");
}

void GetDBDataType(TDBDataType& dt, const TDBInfo& info) { GetDBDataType(dt, info.DBType, info.SqliteFormat); }

void SetSQLStrConst(qint8 code, bool sqliteFormat) {
    TSQLStrConst& c = SQLStrConst();
    c.SCPrimaryKey = QStringLiteral(" PRIMARY KEY ");
    if (code == dbtAccess && !sqliteFormat) {
        c.SCPrimaryKeyIdentity = QStringLiteral(" COUNTER PRIMARY KEY ");
    } else if (isSQLite(code, sqliteFormat)) {
        c.SCPrimaryKeyIdentity = QStringLiteral(" Integer PRIMARY KEY ");
    } else if (code == dbtMySQL) {
        c.SCPrimaryKeyIdentity = QStringLiteral(" int AUTO_INCREMENT PRIMARY KEY ");
    } else {
        TDBDataType dt;
        GetDBDataType(dt, code, sqliteFormat);
        c.SCPrimaryKeyIdentity = QStringLiteral(" %1 PRIMARY KEY Identity ").arg(dt.IntType);
    }
    c.SCTableType.clear();
    c.SCTableOptions = code == dbtMySQL && !sqliteFormat ? QStringLiteral(" DEFAULT CHARSET=utf8mb4") : QString();
    c.SCUnique = QStringLiteral(" UNIQUE ");
    c.SCUniqueNotNull = QStringLiteral(" UNIQUE Not Null ");
    c.SCNull = QStringLiteral(" Null ");
    c.SCNotNull = QStringLiteral(" Not Null ");
}

void SetSQLStrConst(const TDBInfo& info) { SetSQLStrConst(info.DBType, info.SqliteFormat); }

QString IntNullTest(qint8 code, bool sqliteFormat, const QString& field, qint32 value) {
    if (code == dbtAccess)
        return sqliteFormat ? QStringLiteral(" (%1 is null ) ").arg(field)
                            : QStringLiteral(" (isnull(%1) ) ").arg(field);
    return QStringLiteral(" %1(%2,%3)=%3 ").arg(nullOrEqualFunction(code, sqliteFormat), field).arg(value);
}

QString StrNullTest(qint8 code, bool sqliteFormat, const QString& field, const QString& value) {
    if (code == dbtAccess)
        return sqliteFormat ? QStringLiteral(" (%1 is null ) ").arg(field)
                            : QStringLiteral(" (isnull(%1) ) ").arg(field);
    // The value stands between quotes: its own quotes are doubled so that it stays one literal.
    const QString literal = QString(value).replace(u'\'', QLatin1String("''"));
    return u' ' + nullOrEqualFunction(code, sqliteFormat) + u'(' + field + QStringLiteral(",'") + literal +
           QStringLiteral("')='") + literal + QStringLiteral("' ");
}

QString DefaultClause(bool hasDefault, qint8 code, qint32 value) {
    Q_UNUSED(code)
    return hasDefault ? QStringLiteral(" Default %1 ").arg(value) : QStringLiteral(" ");
}

QString BuildConnectionString(qint8 code, const QString& serverName, const QString& dbName, const QString& userName,
                              const QString& password, qint32 port, bool& readOnly) {
    readOnly = false;
    if (code < 0 || code > dbtSQLite)
        code = dbtAccess;
    switch (code) {
    case dbtAccess:
    case dbtSQLite: {
        QString s = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + dbName;
        const QFileInfo file(LiteralFilePath(dbName));
        // A file that cannot be written (or read at all) is opened read-only.
        if (!file.exists() || !file.isWritable()) {
            s += QStringLiteral(";Mode=Read|Share Deny Read|Share Deny Write");
            readOnly = true;
        }
        if (!password.isEmpty())
            s += QStringLiteral(";Persist Security Info=False;Jet OLEDB:Database Password=") + password;
        return s;
    }
    case dbtSQLServer:
        return QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=False;Password=%1;User ID=%2;"
                              "Initial Catalog=%3;Data Source=%4;Server Port Address=%5")
            .arg(password, userName, dbName, serverName, QString::number(port));
    case dbtOracle:
        return QStringLiteral("Provider=OraOLEDB.Oracle;Password=%1;User ID=%2;Data Source=%3;"
                              "Persist Security Info = True")
            .arg(password, userName, serverName);
    case dbtASE:
        return QStringLiteral("Provider=Sybase.ASEOLEDBProvider.2;Password=%1;User ID=%2;Data Source=%3;"
                              "Persist Security Info=True")
            .arg(password, userName, serverName);
    default:
        return QString();
    }
}

QString GetConnectionString(TDBInfo& info) {
    return BuildConnectionString(info.DBType, info.ServerName, info.DBName, info.UserName, GetConnPassword(info),
                                 info.Port, info.ReadOnly);
}
