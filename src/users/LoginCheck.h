#pragma once

#include "db/ConnInfo.h"
#include "support/CommandResult.h"

#include <QList>
#include <QString>

// The check of logins: whether every user of the database (a row of czy) has its server login, and every server
// login of the database (an account holding its role) has its user. The user manager shows it in a window, the
// command line prints it (logins check). Only servers have logins: on a file the check is refused with
// "SQLiteHasNoLogins".

enum class TLoginFindingKind {
    SharedRole,    // MariaDB: the database still uses the role that earlier versions shared among all databases
    MissingLogin,  // a user whose login the server does not have
    ForeignLogin,  // a user whose login is an account that does not hold the database's role
    NoDefaultRole, // MariaDB: a login that holds the role but does not reach the database when it logs in
    OrphanAccount, // a login that holds the database's role but belongs to no user
};

// What the repair did with a finding.
enum class TLoginAction {
    Found,    // only checked
    Repaired, // the role, or the default role, is in place now
    Dropped,  // the login without a user is gone
    Kept,     // a login without a user that the administrator chose to keep
    Left,     // nothing the console may do: a missing login is made again with "Recreate Login in Database", an
              // account that is not this database's is never touched, a default role that the server's
              // administrator chose stays
};

struct TLoginFinding {
    TLoginFindingKind Kind = TLoginFindingKind::MissingLogin;
    QString Login;     // the role's name for SharedRole
    qint32 UserId = 0; // 0 where no user has the login
    TLoginAction Action = TLoginAction::Found;
    QString Detail; // what the finding means, in the current language
};

// The names the command line prints: "shared-role", "missing-login", "foreign-login", "no-default-role",
// "orphan-account"; "found", "repaired", "dropped", "kept", "left".
QString LoginFindingKindName(TLoginFindingKind kind);
QString LoginActionName(TLoginAction action);

// Lists what is out of order, users first (by name), then logins without a user (by login). A reserved login
// (sa, root) in a row is no finding. Failed with the server's message when the server will not tell, refused on
// files.
TCommandResultWith<QList<TLoginFinding>> CheckLogins(TConnInfo& c);

// Checks, then repairs what the console may: the move off the shared role (whose users then hold the database's
// role), the default role of logins that lack it, and, when dropOrphans says yes to the question naming them, the
// logins without a user (each checked again just before, so that a user added meanwhile keeps its login). Accounts
// that are not this database's, missing logins and default roles that the server's administrator chose are left. Value
// holds every finding with what was done.
TCommandResultWith<QList<TLoginFinding>> RepairLogins(TConnInfo& c, const TConfirm& dropOrphans);
