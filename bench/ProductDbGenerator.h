#pragma once

// Product databases of a chosen size, for measuring the folder tree and the permission levels where they cost: made
// by the console's own creation code, then filled as a large installation looks. The same shape always gives the
// same rows (a fixed seed), so that runs on different days and engines compare.

#include "db/DBTypes.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

enum class TBenchEngine { SQLite, MariaDB };
// "SQLite", "MariaDB".
QString EngineLabel(TBenchEngine engine);

// The MariaDB server the measurements may use (QPW_TEST_MARIADB = "host:port:user:password", as the tests take it),
// without a database; nothing when no server is given.
std::optional<TDBInfo> MariaDbServerInfo();

// Where a generated database lives: an SQLite file (Name its path), or a database of that name with a product role
// of its own on the MariaDB server (roles are server-wide, so that databases made side by side do not share one).
struct TBenchPlace {
    TBenchEngine Engine = TBenchEngine::SQLite;
    QString Name;

    TDBInfo info() const;
    // Empty for SQLite, which has no roles.
    QString roleName() const;
};

// What the folders and permissions look like. Depth up to 12 below the root, a few hundred users in a few groups,
// about 20% of the folders with own rows for some users, about 10% with the inheritance marker, some folders
// hidden, names of mixed case and some in Chinese.
struct TFolderDbShape {
    int Folders = 1000; // ordinary folders beside the 21 system folders, hidden ones included
    int Users = 300;
    int Groups = 6; // beside the default group
    quint32 Seed = 20261213;
};

// The user with an own row on every folder that carries own rows: the heaviest level load there is.
inline constexpr qint32 BusiestUserID = 1;

// What was written.
struct TFolderDbContents {
    int Folders = 0;         // ordinary folders
    int HiddenFolders = 0;   // of those, with foldervisible 0
    int OwnRightFolders = 0; // folders with own rows
    int MarkedFolders = 0;   // folders with the inheritance marker
    int OwnRows = 0;
    int BusiestUserRows = 0;
    double Seconds = 0; // to create and fill
};

// Creates the database at the place (on MariaDB the empty database first), gives it the product's tables with
// CreateProductDatabase and writes the shape's rows in one transaction through prepared statements of many rows.
// Throws EDatabaseError when anything fails.
TFolderDbContents MakeProductDatabase(const TBenchPlace& place, const TFolderDbShape& shape);
// Removes what MakeProductDatabase made: the file, or the database and its role. Missing parts are no error.
void RemoveProductDatabase(const TBenchPlace& place);

// A Qt SQL connection of its own on a database, beside the console's connection object: the way to run the console's
// statements bare, and to write many rows through one prepared statement. Throws EDatabaseError when it cannot open.
class TBareConnection {
public:
    explicit TBareConnection(const TDBInfo& info);
    ~TBareConnection();
    TBareConnection(const TBareConnection&) = delete;
    TBareConnection& operator=(const TBareConnection&) = delete;

    QSqlDatabase db() const;
    // Runs a statement without values; errors throw EDatabaseError.
    void exec(const QString& sql);

private:
    QString FName;
};
