#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

// Database type codes.
enum TDBType : qint8 {
    dbtAccess = 0,    // a file: Access, or SQLite when SqliteFormat is set
    dbtSQLServer = 1, // Microsoft SQL Server (through FreeTDS)
    dbtOracle = 2,
    dbtASE = 3,
    dbtDB2 = 4,
    dbtMySQL = 5, // MySQL and MariaDB
    dbtSQLite = 6,
};
// The engine a database lives on: what every statement the console makes and every check it makes asks of a
// database. A file of type 0 in SQLite format lives on SQLite, as type 6 does.
enum class TDbEngine : quint8 { AccessFile, SqlServer, MySql, Sqlite, Unsupported };

// Publishing and edition flags of the product's other programs; carried, never read by the console.
struct TDBConfig {
    bool Publish = false;
    bool ReadOnlyEdition = false;
    qint32 Flags = 0;
    qint32 Edition = 0;
};

// Schema versions: fixed-point decimals with four places (10.2 is 102000).
using TDBVersion = qint64;
inline constexpr TDBVersion VersionScale = 10000;
// "10.25" -> 102500; false when the text is not a decimal number.
bool TextToVersion(const QString& text, TDBVersion& version);
QString VersionToText(TDBVersion version);

// One database.
struct TDBInfo {
    TDBVersion DBVer = 0;
    TDBConfig DBConfig;
    qint8 DBType = dbtAccess;
    QString ServerName;
    qint32 Port = 0;
    qint32 UserID = -1; // czy.userid of the login: -1 unknown, -9 the table list could not be read
    QString DBName;     // database name, or a file's path
    QString UserName;
    QString UserPassword; // as typed
    bool SqliteFormat = false;

    TDbEngine engine() const;
    // A file (SQLite or Access) rather than a database on a server.
    bool isFile() const;
    // The engine has server logins and roles (SQL Server, MariaDB).
    bool hasLogins() const;
    // The database keeps the permissions that the document client enforces: all but type-0 files (Access, or SQLite),
    // whose new folders get no inheritance marker and whose folder rows read as QxFull. Permission rows can still be
    // read and written there.
    bool keepsPermissions() const;
    // Table statements commit by themselves (MariaDB), so a rollback cannot undo them.
    bool tableStatementsCommit() const;
};

// The port a server of the type listens on unless told otherwise: 1433 SQL Server, 3306 MySQL and MariaDB, 5000
// ASE; 0 for files and the types the console has no port for.
qint32 DefaultPort(qint8 dbType);
// A database type that lives on a server (not a file).
bool IsServerType(qint8 code, bool flag);
// The provider name of the database type ("SQLite" for a file in SQLite form).
QString GetProviderName(const TDBInfo& info);
QString GetConnPassword(const TDBInfo& info);
// True for a file that does not exist, cannot be read, is empty, or begins with "SQLite format".
bool IsSQLiteFile(const QString& path);
// The name to hand Qt's file classes and SQLite for a database file's name, so that every name is taken literally:
// a name that begins with ":" (a resource for Qt, a special name for SQLite) or "file:" (a URI for SQLite) is a file
// of that name in the current folder.
QString LiteralFilePath(const QString& name);
// Why a name cannot be a database file: it is empty, or names SQLite's database in memory, which keeps nothing.
// Empty when it can.
QString FileNameRefusal(const QString& name);

// The one error type of the data layer: the engine's message.
class EDatabaseError : public std::runtime_error {
public:
    explicit EDatabaseError(const QString& message, const QString& engineText = QString(), bool timedOut = false,
                            const QString& nativeCode = QString())
        : std::runtime_error(message.toStdString()), FMessage(message), FEngineText(engineText), FTimedOut(timedOut),
          FNativeCode(nativeCode) {}
    const QString& message() const { return FMessage; }
    // What the engine or its driver said, once, without the words of Qt's driver layer; empty for the console's own
    // refusals.
    const QString& engineText() const { return FEngineText; }
    // The server stopped answering: the request was given up when the time-out "QueryTimeout" had passed.
    bool timedOut() const { return FTimedOut; }
    // The engine's own number for the error ("1213" on MariaDB, "5" on SQLite); empty for the console's own refusals.
    const QString& nativeCode() const { return FNativeCode; }

private:
    QString FMessage;
    QString FEngineText;
    bool FTimedOut = false;
    QString FNativeCode;
};

// One database variable (a row of dbinfo).
struct TVarInfo {
    qint32 ID = 0;
    quint8 VType = 0;
    QString VName;
    QString VValue;
    QString VInfo;
    bool ReadOnly = false;
    bool Changed = false;

    bool operator==(const TVarInfo&) const = default;
};

// The variable line: "ID,VType,VName,VValue,VInfo,ReadOnly,Changed". Commas and backslashes inside the three
// texts are escaped with a backslash, so that any text survives; pieces are trimmed when read.
QString VarInfoToLine(const TVarInfo& v);
TVarInfo LineToVarInfo(const QString& line);
