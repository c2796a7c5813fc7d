#pragma once

#include "db/ConnInfo.h"

#include <QString>
#include <QStringList>

// The MariaDB side of logins and roles, for SecurityFunc.cpp: account and role names as statements take them, what
// the server says about an account, and the roles that make a product user reach its databases.
//
// Each product database has a role of its own (DatabaseRole), so that a user of one database holds no right on
// another. Earlier builds used one role for the whole server (RoleName() itself, "the shared role"); MoveFromSharedRole
// takes a database off it. MariaDB activates one default role per account at log-in: an account that belongs to
// several product databases gets a role of its own (PersonalRole) that holds their roles, and that is its default.
//
// Every read comes from the server's own tables (mysql.user, mysql.roles_mapping, mysql.tables_priv, mysql.db); an
// administrator who may not read them gets the server's refusal as EDatabaseError, never an answer.
namespace Maria {

// `name`, the backquotes inside doubled.
QString QuotedName(const QString& name);
// 'text' for a statement that takes no parameters (backslashes doubled where the session does not run with
// NO_BACKSLASH_ESCAPES).
QString Literal(TConnInfo& c, const QString& text);
// The login names an account as it is: not empty, no trailing blank, nothing beyond the Basic Multilingual Plane.
bool IsAccountName(const QString& login);
// The account 'login'@'%' of a product user. A login that MariaDB would keep as another name (empty, a trailing
// blank, a character beyond the Basic Multilingual Plane) throws EDatabaseError.
QString Account(TConnInfo& c, const QString& login);
// What MariaDB keeps of a password for mysql_native_password ("*" and 40 hexadecimal digits; empty stays empty).
QString PasswordHash(const QString& password);

// The role of a product database: RoleName(), "_" and the database's name, within MariaDB's 128 characters (a long
// name keeps its start and gets a digest of the whole, so the name stays the same for the same database).
QString DatabaseRole(const QString& dbName);
// The role of an account that belongs to several product databases: RoleName(), "#" and the login.
QString PersonalRole(const QString& login);
// A role of the product: the shared one, a database's or an account's own.
bool IsProductRole(const QString& role);

bool AccountExists(TConnInfo& c, const QString& login);
bool RoleExists(TConnInfo& c, const QString& role);
// The account 'login'@'%' has been granted the role itself (not through another role) as its user. An account that
// holds it WITH ADMIN OPTION administers it (MariaDB grants a new role so to whoever creates it): the administrator
// who made the database's role, another one the server's administrator chose; the console leaves such an account
// alone, and its default role as well.
bool HoldsRole(TConnInfo& c, const QString& login, const QString& role);
// The logins whose accounts 'login'@'%' have been granted the role as its users (not its administrators, above).
QStringList RoleHolders(TConnInfo& c, const QString& role);
// The role of the account that is active when it logs in; empty for none.
QString DefaultRole(TConnInfo& c, const QString& login);

// Makes the account's default role the one that gives it every product database it belongs to: none, that
// database's role, or its own role holding them all. A default role that the product did not set is left as it is.
void RefreshDefaultRole(TConnInfo& c, const QString& login);
// Takes the role out of the account's own combining role, where that holds it.
void LeaveCombiningRole(TConnInfo& c, const QString& login, const QString& role);
// The account holds some right beyond logging in and the connection's database: a privilege, or a role that is
// neither the database's nor its own combining role.
bool HoldsOtherRights(TConnInfo& c, const QString& login);

// The role holds rights on the database (on some table, or on the whole database).
bool RoleHasRightsOn(TConnInfo& c, const QString& role, const QString& dbName);
// Revokes every right the role holds on the database.
void RevokeRoleRightsOn(TConnInfo& c, const QString& role, const QString& dbName);
// The role holds some right beyond the bare USAGE of every role.
bool RoleHoldsAnyRights(TConnInfo& c, const QString& role);

// The shared role of earlier builds still holds rights on the connection's database.
bool UsesSharedRole(TConnInfo& c);
// Takes the connection's database off the shared role: every user of the database (a row of czy) whose account
// holds the shared role is given the database's role, the shared role loses its rights on the database, and once it
// holds rights nowhere it is taken from everyone and dropped. Nothing when the database does not use it.
void MoveFromSharedRole(TConnInfo& c);
// Takes the connection's database's rights from the shared role and drops the role once it holds rights nowhere;
// then the default roles of the changed accounts (and of every former holder, when the role went) are made right.
void LeaveSharedRole(TConnInfo& c, QStringList changed);
// Drops the database's role; its former members get the default role of what they still belong to, and the shared
// role loses the database as well.
void DropDatabaseRole(TConnInfo& c);
// The account holds the database's role, but its default role does not give it the database.
bool LacksDefaultRole(TConnInfo& c, const QString& login);

// The rights that making a login for the database needs and the administrator's session lacks, each named as the
// administrator would grant it; empty when it has them all.
QStringList MissingLoginRights(TConnInfo& c, const QString& role);

} // namespace Maria
