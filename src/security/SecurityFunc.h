#pragma once

#include "db/ConnInfo.h"

#include <QString>

// Server logins, database users and the product's role ROLEPAPERWELL, per engine:
//  - SQL Server (type 1): logins, database users and a database role through the system procedures.
//  - MariaDB/MySQL (type 5): accounts 'login'@'%' and a MariaDB role, granted to the account and made its default
//    role, so that the product's users reach the product tables as soon as they log in. MariaDB roles are
//    server-wide: the role's rights on a database are granted on that database's tables.
//  - SQLite files: no logins and no roles. Every operation here changes nothing there (existence tests answer
//    false); the commands that need logins say so with "SQLiteHasNoLogins".
//
// Outside text never becomes part of a statement as it is: SQL Server gets logins and passwords as bound
// parameters and the database name bracketed; MariaDB gets account names and passwords as string literals with
// their quotes doubled (the connection runs with NO_BACKSLASH_ESCAPES) and database, table and role names
// back-quoted.
//
// The operations that create, change or drop logins and roles never run inside a transaction of the connection:
// SQL Server refuses several of them there, and MariaDB would commit the transaction on its own. With a transaction
// open they throw EDatabaseError before any statement.
//
// Failures of server statements reach the caller as EDatabaseError with the server's message, except where a
// function below says it shows them.

// The name of the product's role: "ROLEPAPERWELL". Every program of the product relies on that name; only tests
// put another in place (MariaDB roles are server-wide, so parallel tests each need a role of their own).
QString RoleName();
// Puts a role name in place and returns the previous one. The name must be a plain identifier (a letter or "_",
// then letters, digits or "_"), as the role name stands unquoted in SQL Server's statements; anything else throws
// std::invalid_argument.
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
// Creates the role and grants it every right on the fourteen product tables of the connection's database. A failure
// to create the role (it exists already, say) is shown with ShowInfoMsg unless quiet, and the grants run all the
// same, so that running it again renews them. Grant failures propagate. Nothing for files.
void CreateRole(TConnInfo& c, bool quiet);
void DropRole(TConnInfo& c);
// Changes a login's password. With oldPassword empty the password of the login is set (the administrator's right);
// otherwise the password of the connection's own login is changed. The passwords go through EncryptPassword when
// transform is set and the login is not reserved; otherwise they are given as typed. Nothing for files.
void ChangeLoginPassword(TConnInfo& c, const QString& login, const QString& oldPassword, bool transform,
                         const QString& newPassword);

// ---------------------------------------------------------------------------------------------------------------
// What the windows do

enum class TLoginOutcome {
    Done,           // the server work ran
    Reserved,       // a reserved login: nothing was done on the server
    NoServerLogins, // a file database: nothing was done
    Cancelled,      // the administrator did not confirm
};

// The new-user dialog, before it writes the user's row: with createLogin and a login that is not reserved, the
// login is created with the EncryptPassword result of the typed password, given access to the connection's database
// and the role; then (in every case) the database is made current again. Failures propagate: the dialog must then
// not write the row. No message boxes. For files nothing is done.
TLoginOutcome CreateUserLogin(TConnInfo& c, const QString& login, const QString& typedPassword, bool createLogin);

// The user manager's "Recreate Login in Database": the login is created anew with the EncryptPassword result of the
// options' default password, with access to the database and the role, and "LoginCreatedWithDefPwd" names the
// login. A reserved login is left alone with "ReservedLoginsLeftAlone"; a file says "SQLiteHasNoLogins". Failures
// propagate (no notice then).
TLoginOutcome RecreateUserLogin(TConnInfo& c, const QString& login);

// The user manager's "Delete Login from Database": asks "DropLogin"; then takes the login out of the database
// (failures ignored) and drops it (failures propagate), then "LoginDropped". A reserved login is left alone with
// "ReservedLoginsLeftAlone" after the question; a file says "SQLiteHasNoLogins" without asking. The user's rows
// stay.
TLoginOutcome DropUserLogin(TConnInfo& c, const QString& login);

// The server side of the user manager's "Delete User", after its question and before it deletes the user's rows:
// the database user and the login go when they exist and the login is not reserved. A failure is shown
// ("DeleteDBUserError" or "DeleteLoginError" with the server's message) and the work goes on; nothing propagates.
// For files nothing is done.
void DeleteUserServerSide(TConnInfo& c, const QString& login);

// The administrator sets a user's password: the login receives the EncryptPassword result of the typed password (a
// reserved login the typed password), then "PasswordChanged". A file says "SQLiteHasNoLogins". Failures propagate.
TLoginOutcome SetUserPassword(TConnInfo& c, const QString& login, const QString& typedPassword);

// The administrator changes the password of the connection's own login (the dialog has compared the typed old
// password with the connection's): both passwords as typed; then the connection keeps the new password and
// "PasswordChanged" is shown. A file says "SQLiteHasNoLogins". Failures propagate and leave the connection's
// password as it was.
TLoginOutcome ChangeOwnPassword(TConnInfo& c, const QString& typedOldPassword, const QString& typedNewPassword);

// The main window's "Create Qir Paperwell Role" and "Drop Qir Paperwell Role": CreateRole (not quiet) then
// "CreatePWRole", or DropRole then "DropPWRole". A file says "SQLiteHasNoLogins". Failures propagate and the notice
// is not shown.
TLoginOutcome CreateRoleCommand(TConnInfo& c);
TLoginOutcome DropRoleCommand(TConnInfo& c);
