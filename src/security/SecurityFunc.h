#pragma once

#include "db/ConnInfo.h"

#include <QString>

#include <optional>

// Server logins, database users and the product's role, per engine:
//  - SQL Server (type 1): logins, database users and a database role through the system procedures.
//  - MariaDB/MySQL (type 5): accounts 'login'@'%' and a role of the database's own (DatabaseRoleName), granted to the
//    account and made its default role, so that the product's users reach their database's tables, and only those,
//    as soon as they log in (MariaAccounts.h).
//  - SQLite files: no logins and no roles. Every operation here changes nothing there (existence tests answer
//    false); the commands that need logins (LoginCommands.h) say so with "SQLiteHasNoLogins".
//
// These are the single operations on each engine; the commands that ask, check whose an account is and report are
// in LoginCommands.h.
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
// Failures of server statements, the checks' among them, reach the caller as EDatabaseError with the server's
// message: a check that could not be made never answers "no". Nothing here shows a message box.

// The name of the product's role: "ROLEPAPERWELL". Every program of the product relies on that name; only tests
// put another in place (a server shared by parallel test runs).
QString RoleName();
// Puts a role name in place and returns the previous one. The whole name must be a plain identifier (a letter or
// "_", then letters, digits or "_"; not even a line break may follow), as the role name stands unquoted in SQL
// Server's statements; anything else throws std::invalid_argument.
QString SetRoleName(const QString& name);
// The role of the connection's database. On SQL Server a role lives in its database: RoleName(). A MariaDB role is
// server-wide, so each product database has its own: RoleName(), "_" and the database's name ("ROLEPAPERWELL_docs";
// within MariaDB's 128 characters, a long name ending in a digest of the whole). Empty for files.
QString DatabaseRoleName(const TConnInfo& c);

// True when the connection's engine has server logins and roles (SQL Server, MariaDB); false for SQLite files.
bool HasServerLogins(const TConnInfo& c);
// The login can name a server login as it is. MariaDB keeps account names in a three-byte character set without
// trailing blanks, so an empty name, a trailing blank or a character beyond the Basic Multilingual Plane would name
// another account: every operation on such a login throws before any statement.
bool CanBeLogin(const TConnInfo& c, const QString& login);
// A login that the console never creates, drops, grants or revokes: on SQL Server "sa" and "administrator", on
// MariaDB "root", "mariadb.sys" and "mysql" (the accounts of the server itself), letter case aside. Always false
// for files.
bool IsReservedLogin(const QString& login, qint8 dbType);

// Whose a server account is, as far as this database is concerned.
enum class TAccountOwner {
    Missing,       // the server has no such login
    Owned,         // this database's: the account holds its role (SQL Server: the login's user is in the role)
    Foreign,       // another program's, another database's or the server administrator's (on MariaDB also an
                   // account that holds the role WITH ADMIN OPTION, as whoever created it does: it administers it)
    Reserved,      // one of IsReservedLogin's
    Administrator, // the account of the connection itself
};
// The login as the server compares it: lower case on SQL Server, which ignores letter case in login names; as it is
// on MariaDB, whose account names are exact.
QString LoginKey(const TConnInfo& c, const QString& login);
// The login is the one the connection logged in with (the administrator's own), which needs no question to the server.
bool IsConnectionLogin(const TConnInfo& c, const QString& login);
// Asks the server whose the login's account is (reserved logins and the connection's own are told without asking).
// SQL Server: one statement counting the login and its membership in the role. Missing for files.
TAccountOwner AccountOwner(TConnInfo& c, const QString& login);
// The rights that making a login for this database needs and the administrator's session lacks, as the server's
// administrator would grant them; empty when it has them all (and for files). MariaDB: CREATE USER, reading and
// changing the mysql database (the checks and the default role), the role's admin option. SQL Server: ALTER ANY
// LOGIN, ALTER ANY USER and ALTER on the role (one statement).
QStringList MissingLoginRights(TConnInfo& c);

// The server's lock on a login for the session, taken without waiting, so that two sessions of the console never
// work on one login at once: an addition holds it from its first question about the account until its user's row is
// written, and the repair of logins takes it before it drops a login without a user, which may be an addition's that
// has not written its row yet. MariaDB: a named lock of the server (GET_LOCK), let go when the lock goes out of scope
// or when the session ends. Always held on other engines and on a node of a Galera cluster, which has no such
// locks.
class TLoginLock {
public:
    TLoginLock(TConnInfo& c, const QString& login);
    ~TLoginLock();
    TLoginLock(const TLoginLock&) = delete;
    TLoginLock& operator=(const TLoginLock&) = delete;
    // False when another session holds the login's lock.
    bool held() const { return FHeld; }

private:
    TConnInfo& FConn;
    QString FName; // empty where no lock was taken
    bool FHeld = true;
};

// ---------------------------------------------------------------------------------------------------------------
// Single operations

// Makes the database the connection's current one ("Use [name]", "USE `name`"); nothing for files.
void UseDatabase(TConnInfo& c, const QString& dbName);
// The login has a user in the connection's database (SQL Server: sp_helpuser answers; MariaDB: the account holds
// the database's role). False for files.
bool DBUserExists(TConnInfo& c, const QString& login);
// The server has the login (SQL Server: sp_helplogins answers; MariaDB: the account 'login'@'%' exists). False for
// files.
bool LoginExists(TConnInfo& c, const QString& login);
// Creates the login with the password as given (the caller transforms it). MariaDB: in the same statement the
// account receives the database's role, so that no account of the product ever exists without it (an account that
// holds the role is this database's, whatever happens next). The caller has made sure the account did not exist.
void AddLogin(TConnInfo& c, const QString& login, const QString& password);
void DropServerLogin(TConnInfo& c, const QString& login);
// Gives the login a user in the database and makes it a member of the role (MariaDB: grants the database's role
// and makes the account's default role give it every product database it belongs to).
void GrantDBAccess(TConnInfo& c, const QString& login, const QString& dbName);
// Makes a login that holds the database's role reach the database as it logs in: MariaDB sets its default role
// (GrantDBAccess without the grant); nothing on SQL Server, where membership in the role is enough.
void CompleteDBAccess(TConnInfo& c, const QString& login);
// Takes the login's user out of the database (MariaDB: revokes the database's role, from the account's own combining
// role first and then from the account, and the default role gives the account what it still belongs to).
void RevokeDBAccess(TConnInfo& c, const QString& login);
// Sets the password of an account that the caller has found to be this database's (the EncryptPassword result for
// a product user). Nothing for files.
void SetAccountPassword(TConnInfo& c, const QString& login, const QString& password);
// The account holds rights beyond this database's: another product database's role, or any privilege. Such an
// account loses this database's role but stays. Always false on SQL Server, whose sp_droplogin itself refuses a
// login that other databases still use, and for files.
bool AccountHoldsOtherRights(TConnInfo& c, const QString& login);
// The logins whose accounts hold this database's role (SQL Server: whose users are members of the role; MariaDB: not
// as its administrators, see Foreign). Empty for files.
QStringList DatabaseRoleMembers(TConnInfo& c);
// MariaDB: the account holds the database's role but its default role does not give it the database, so it does
// not reach the tables when it logs in. False elsewhere.
bool LacksDefaultRole(TConnInfo& c, const QString& login);
// The tables of the role's rights come from the caller: the product's fourteen (RoleTableNames of
// schema/DBSchema.h), or those of them that exist yet while an upgrade runs.

// Creates the role and grants it every right on the tables of the connection's database. When the server refuses to
// create the role (it exists already, say) the grants run all the same, so that running it again renews them, and
// the server's message is returned for the caller to show or not; nothing when the role was created, and nothing for
// files. Grant failures propagate. On MariaDB a database that still uses the shared role of earlier builds is then
// moved to its own (MoveFromSharedRole).
std::optional<QString> CreateRole(TConnInfo& c, const QStringList& tables);
// The two steps of CreateRole: the role itself (the server's refusal returned), and its rights on the tables.
std::optional<QString> AddRole(TConnInfo& c);
void GrantRoleRights(TConnInfo& c, const QStringList& tables);
// The role exists and holds rights on each of the tables of the connection's database: what CreateRole leaves
// behind. Always true for files, which have no roles.
bool RoleHoldsRights(TConnInfo& c, const QStringList& tables);
// MariaDB: earlier builds gave every product database of the server one role, RoleName() itself, so that a user of
// one database reached all of them. UsesSharedRole tells that the shared role still holds rights on the
// connection's database; MoveFromSharedRole gives the database's users (its czy rows whose accounts hold the shared
// role) the database's own role, takes the database's rights from the shared role and drops that once it holds
// rights nowhere. Both false or nothing on other engines.
bool UsesSharedRole(TConnInfo& c);
void MoveFromSharedRole(TConnInfo& c);
// Drops the database's role. On SQL Server that is "exec sp_DropRole". On MariaDB the role's members first get the
// default role of what they still belong to; the shared role of earlier builds loses its rights on the database as
// well. A role that does not exist fails with the server's message.
void DropRole(TConnInfo& c);
// Changes a login's password. With oldPassword empty the password of the login is set (the administrator's right);
// otherwise the password of the connection's own login is changed. The passwords go through EncryptPassword when
// transform is set and the login is not reserved; otherwise they are given as typed. Nothing for files.
void ChangeLoginPassword(TConnInfo& c, const QString& login, const QString& oldPassword, bool transform,
                         const QString& newPassword);
// Changes the password of the connection's own login, both passwords as given. On MariaDB the session's own
// account, whatever its host (the administrator may be 'name'@'localhost'), and without the old password. Nothing
// for files.
void ChangeOwnLoginPassword(TConnInfo& c, const QString& oldPassword, const QString& newPassword);
