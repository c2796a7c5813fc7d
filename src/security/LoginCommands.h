#pragma once

#include "SecurityFunc.h"
#include "db/ConnInfo.h"
#include "support/CommandResult.h"

#include <QString>

#include <optional>

// What the windows and the command line do with logins and the role: each command runs the single operations of
// SecurityFunc.h, asks its question through the caller's TConfirm and returns what happened with the messages to
// show (support/CommandResult.h). On a file database the commands that need logins are refused with
// "SQLiteHasNoLogins" and change nothing. A statement that the server refuses fails the command with the server's
// message as the error's text, which is how the windows showed it.

// Why the console leaves a login's account alone, for the administrator to read: another program's or another
// database's account, the administrator's own, a reserved one, or one the server does not have. Empty for Owned.
QString AccountLeftAloneText(TConnInfo& c, const QString& login, TAccountOwner owner);

// The refusal when the administrator's session lacks a right that making a login needs: "LoginRightsMissing" with
// the rights (MissingLoginRights). Nothing when it has them all.
std::optional<QString> LoginRightsRefusal(TConnInfo& c);

// Takes this database's login out of the database and drops it, unless it holds other rights: then it stays without
// this database's role ("LoginKeptOtherRights"). True when it was dropped ("LoginDropped"). The caller has found the
// login to be this database's. Failures propagate.
bool DropOwnedLogin(TConnInfo& c, const QString& login, TCommandResult& result);

// What MakeUserLogin did.
enum class TLoginMade {
    Created,   // the account is new
    TakenOver, // this database's account existed without a user (an interrupted addition): it got the new password
};

// Makes the login of a new user, once the caller has checked that the account is Missing or Owned and that the
// administrator has the rights: a missing account is created with the role in one statement; an owned one gets the
// password. Either way it then gets the database's role as its default (an owned one only where it lacks it: it has
// its user and the role already). The password is the EncryptPassword result of the typed one. Failures propagate.
TLoginMade MakeUserLogin(TConnInfo& c, const QString& login, const QString& typedPassword, TAccountOwner owner);
// Takes back a login that MakeUserLogin made for a user whose row could not be written: the notice
// "LoginRemovedAgain", or, when the server refuses, the error "LoginLeftBehind" with its message (a rerun of the same
// addition then completes it).
void UndoUserLogin(TConnInfo& c, const QString& login, TCommandResult& result);

// The user manager's "Recreate Login in Database": a login that the server does not have is made with the
// EncryptPassword result of defaultPassword (the options' default login password, which the caller passes), with
// access to the database and the role; this database's own login is given that password and the role as its
// default again. Done with the notice "LoginCreatedWithDefPwd" naming the login. A missing right is refused with
// LoginRightsRefusal before the server is asked whose the account is; any other account is refused with
// AccountLeftAloneText, a file with "SQLiteHasNoLogins". Failed (no notice) when the server refuses.
TCommandResult RecreateUserLogin(TConnInfo& c, const QString& login, const QString& defaultPassword);

// The user manager's "Delete Login from Database": asks confirm "DropLogin" (cancelled on no); then, when the login is
// this database's, takes it out of the database and drops it (done with "LoginDropped"), or, when it still holds other
// rights, keeps it without this database's role ("LoginKeptOtherRights"). Any other account is refused with
// AccountLeftAloneText after the question; a file is refused with "SQLiteHasNoLogins" without asking. The user's rows
// stay. A statement the server refuses fails the command.
TCommandResult DropUserLogin(TConnInfo& c, const QString& login, const TConfirm& confirm);

// The server side of the user manager's "Delete User", after its question and before it deletes the user's rows.
// Only this database's login is touched: its user leaves the database and the login goes, unless it holds other
// rights (then it stays, "LoginKeptOtherRights"). A missing right refuses the command (LoginRightsRefusal) before
// anything is changed, and the caller keeps the rows. When the database user cannot be removed, the error
// "DeleteDBUserError" with the server's message is told and the work goes on. Failed with "DeleteLoginError" and the
// server's message when the server kept a login that it was asked to drop, or with the server's message when it
// could not say whose the login is: the caller then keeps the user's rows, so that the login is not left without its
// user. Another account is left as it is with the notice of AccountLeftAloneText (a reserved login or one the server
// does not have silently). For files nothing is done.
TCommandResult DeleteUserServerSide(TConnInfo& c, const QString& login);

// The administrator sets a user's password: this database's login receives the EncryptPassword result of the typed
// password, done with the notice "PasswordChanged". Any other account is refused with AccountLeftAloneText (the
// administrator's own changes through ChangeOwnPassword); a file with "SQLiteHasNoLogins". Failed when the server
// refuses.
TCommandResult SetUserPassword(TConnInfo& c, const QString& login, const QString& typedPassword);

// The administrator changes the password of the connection's own login (the dialog has compared the typed old
// password with the connection's): both passwords as typed; then the connection keeps the new password, done with
// the notice "PasswordChanged". A file is refused with "SQLiteHasNoLogins". Failed when the server refuses, and the
// connection's password stays as it was.
TCommandResult ChangeOwnPassword(TConnInfo& c, const QString& typedOldPassword, const QString& typedNewPassword);

// CreateRole, with the server's refusal to create the role (it exists already, say) as a notice: what the
// administrator reads wherever the console makes the role (the role command, a new database, the command line's
// create), with rights on the tables (the product's: RoleTableNames of schema/DBSchema.h). A database moved off the
// shared role of earlier builds says so ("SharedRoleMoved"). A grant that fails fails the result after that notice,
// with the server's message. Done and silent for files.
TCommandResult CreateRoleShowingRefusal(TConnInfo& c, const QStringList& tables);

// "SQLiteHasNoLogins" in the current language, the English text where no language file is there.
QString NoLoginsText();

// A notice about the role in the current language, naming the role in use: the language texts name the product's
// role "ROLEPAPERWELL", which QPW_ROLE_NAME may have replaced; a text that names no role gets the name appended.
// builtIn stands in when no language file has the key.
QString RoleNotice(TConnInfo& c, const QString& key, const QString& builtIn);

// The notice for a database that still uses the shared role of earlier builds ("SharedRoleInUse": its users reach
// the server's other product databases, and "Create Qir Paperwell Role" moves it); nothing otherwise, and nothing
// when the server will not tell (opening a database never fails for it).
std::optional<QString> SharedRoleNotice(TConnInfo& c);
// The text of that notice.
QString SharedRoleInUseText();

// The main window's "Create Qir Paperwell Role" and "Drop Qir Paperwell Role": CreateRoleShowingRefusal then the
// notice "CreatePWRole", or DropRole then "DropPWRole". The notices name the role in use. A file is refused with
// "SQLiteHasNoLogins". When the server refuses, the command fails with its message in place of the last notice.
TCommandResult CreateRoleCommand(TConnInfo& c, const QStringList& tables);
TCommandResult DropRoleCommand(TConnInfo& c);
