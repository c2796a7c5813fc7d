#pragma once

#include "db/ConnInfo.h"

#include <QString>

#include <optional>

// Server logins, database users and the product's role ROLEPAPERWELL, per engine:
//  - SQL Server (type 1): logins, database users and a database role through the system procedures.
//  - MariaDB/MySQL (type 5): accounts 'login'@'%' and a MariaDB role, granted to the account and made its default
//    role, so that the product's users reach the product tables as soon as they log in. MariaDB roles are
//    server-wide: the role's rights on a database are granted on that database's tables.
//  - SQLite files: no logins and no roles. Every operation here changes nothing there (existence tests answer
//    false); the commands that need logins (LoginCommands.h) say so with "SQLiteHasNoLogins".
//
// These are the single operations on each engine; the commands that ask and report are in LoginCommands.h.
//
// Outside text never becomes part of a statement as it is: SQL Server gets logins and passwords as bound
// parameters and the database name bracketed; MariaDB gets account names as string literals with their quotes
// doubled (the connection runs with NO_BACKSLASH_ESCAPES), database, table and role names back-quoted, and
// passwords as their mysql_native_password hash, so that no server log holds a password (only the own password of
// an account of another plugin goes as it is, since only the server can derive that plugin's form).
//
// The operations that create, change or drop logins and roles never run inside a transaction of the connection:
// SQL Server refuses several of them there, and MariaDB would commit the transaction on its own. With a transaction
// open they throw EDatabaseError before any statement.
//
// Failures of server statements reach the caller as EDatabaseError with the server's message, except where a
// function below says otherwise. Nothing here shows a message box: the commands decide what the administrator sees.

// The name of the product's role: "ROLEPAPERWELL". Every program of the product relies on that name; only tests
// put another in place (MariaDB roles are server-wide, so parallel tests each need a role of their own).
QString RoleName();
// Puts a role name in place and returns the previous one. The whole name must be a plain identifier (a letter or
// "_", then letters, digits or "_"; not even a line break may follow), as the role name stands unquoted in SQL
// Server's statements; anything else throws std::invalid_argument.
QString SetRoleName(const QString& name);

// True when the connection's engine has server logins and roles (SQL Server, MariaDB); false for SQLite files.
bool HasServerLogins(const TConnInfo& c);
// A login that the console never creates, drops, grants or revokes: on SQL Server "sa" and "administrator", on
// MariaDB "root", "mariadb.sys" and "mysql" (the accounts of the server itself), letter case aside. Always false
// for files.
bool IsReservedLogin(const QString& login, qint8 dbType);

// ---------------------------------------------------------------------------------------------------------------
// Single operations

// Makes the database the connection's current one ("Use [name]", "USE `name`"); nothing for files.
void UseDatabase(TConnInfo& c, const QString& dbName);
// The login has a user in the connection's database (SQL Server: sp_helpuser answers; MariaDB: the account holds
// the role). False for files and on any failure.
bool DBUserExists(TConnInfo& c, const QString& login);
// The server has the login (SQL Server: sp_helplogins answers; MariaDB: the account 'login'@'%' exists). False for
// files and on any failure.
bool LoginExists(TConnInfo& c, const QString& login);
// Creates the login with the password as given (the caller transforms it).
void AddLogin(TConnInfo& c, const QString& login, const QString& password);
void DropServerLogin(TConnInfo& c, const QString& login);
// Gives the login a user in the database and makes it a member of the role (MariaDB: grants the role and makes it
// the account's default role).
void GrantDBAccess(TConnInfo& c, const QString& login, const QString& dbName);
// Takes the login's user out of the database (MariaDB: revokes the role and clears the default role).
void RevokeDBAccess(TConnInfo& c, const QString& login);
// The tables of the role's rights come from the caller: the product's fourteen (RoleTableNames of
// schema/DBSchema.h), or those of them that exist yet while an upgrade runs.

// Creates the role and grants it every right on the tables of the connection's database. When the server refuses to
// create the role (it exists already, say) the grants run all the same, so that running it again renews them, and
// the server's message is returned for the caller to show or not; nothing when the role was created, and nothing for
// files. Grant failures propagate.
std::optional<QString> CreateRole(TConnInfo& c, const QStringList& tables);
// The two steps of CreateRole: the role itself (the server's refusal returned), and its rights on the tables.
std::optional<QString> AddRole(TConnInfo& c);
void GrantRoleRights(TConnInfo& c, const QStringList& tables);
// The role exists and holds rights on each of the tables of the connection's database: what CreateRole leaves
// behind. Always true for files, which have no roles.
bool RoleHoldsRights(TConnInfo& c, const QStringList& tables);
// What DropRole did with the role.
enum class TRoleDrop {
    Dropped,              // the role is gone (also what nothing happening on a file reports)
    KeptForOtherDatabases // MariaDB: the role still holds rights elsewhere on the server, so only this database's went
};
// Takes the role out of the connection's database. On SQL Server the role lives in that database and is dropped. A
// MariaDB role is server-wide and may serve the product's other databases on the server: its rights on the
// connection's database are revoked, and the role is dropped only when it holds no other rights. A role that does
// not exist fails with the server's message.
TRoleDrop DropRole(TConnInfo& c);
// Changes a login's password. With oldPassword empty the password of the login is set (the administrator's right);
// otherwise the password of the connection's own login is changed. The passwords go through EncryptPassword when
// transform is set and the login is not reserved; otherwise they are given as typed. Nothing for files.
void ChangeLoginPassword(TConnInfo& c, const QString& login, const QString& oldPassword, bool transform,
                         const QString& newPassword);
// Changes the password of the connection's own login, both passwords as given. On MariaDB the session's own
// account, whatever its host (the administrator may be 'name'@'localhost'), and without the old password. Nothing
// for files.
void ChangeOwnLoginPassword(TConnInfo& c, const QString& oldPassword, const QString& newPassword);
