#pragma once

#include "db/ConnInfo.h"
#include "support/CommandResult.h"

#include <QString>

// What the windows and the command line do with logins and the role: each command runs the single operations of
// SecurityFunc.h, asks its question through the caller's TConfirm and returns what happened with the messages to
// show (support/CommandResult.h). On a file database the commands that need logins are refused with
// "SQLiteHasNoLogins" and change nothing. A statement that the server refuses fails the command with the server's
// message as the error's text, which is how the windows showed it.

// What CreateUserLogin did.
enum class TLoginOutcome {
    Done,           // the server work ran
    Reserved,       // a reserved login: nothing was done on the server
    NoServerLogins, // a file database: nothing was done
};

// The new-user dialog, before it writes the user's row: with createLogin and a login that is not reserved, the
// login is created with the EncryptPassword result of the typed password, given access to the connection's database
// and the role; then (in every case) the database is made current again. Failures propagate: the dialog must then
// not write the row. No message boxes. For files nothing is done.
TLoginOutcome CreateUserLogin(TConnInfo& c, const QString& login, const QString& typedPassword, bool createLogin);

// The user manager's "Recreate Login in Database": the login is created anew with the EncryptPassword result of
// defaultPassword (the options' default login password, which the caller passes), with access to the database and
// the role; done with the notice "LoginCreatedWithDefPwd" naming the login. A reserved login is left alone, refused
// with "ReservedLoginsLeftAlone"; a file is refused with "SQLiteHasNoLogins". Failed (no notice) when the server
// refuses.
TCommandResult RecreateUserLogin(TConnInfo& c, const QString& login, const QString& defaultPassword);

// The user manager's "Delete Login from Database": asks confirm "DropLogin" (cancelled on no); then takes the login
// out of the database (failures ignored) and drops it (a failure fails the command), done with the notice
// "LoginDropped". A reserved login is left alone, refused with "ReservedLoginsLeftAlone" after the question; a file is
// refused with "SQLiteHasNoLogins" without asking. The user's rows stay.
TCommandResult DropUserLogin(TConnInfo& c, const QString& login, const TConfirm& confirm);

// The server side of the user manager's "Delete User", after its question and before it deletes the user's rows:
// the database user and the login go when they exist and the login is not reserved. When the database user cannot
// be removed, the error "DeleteDBUserError" with the server's message is told and the work goes on. Failed with
// "DeleteLoginError" and the server's message when the server kept a login that it was asked to drop (or with the
// server's message when it could not say whether the user or the login exists): the caller then keeps the user's
// rows, so that the login is not left without its user. For files nothing is done.
TCommandResult DeleteUserServerSide(TConnInfo& c, const QString& login);

// The administrator sets a user's password: the login receives the EncryptPassword result of the typed password (a
// reserved login the typed password), done with the notice "PasswordChanged". A file is refused with
// "SQLiteHasNoLogins". Failed when the server refuses.
TCommandResult SetUserPassword(TConnInfo& c, const QString& login, const QString& typedPassword);

// The administrator changes the password of the connection's own login (the dialog has compared the typed old
// password with the connection's): both passwords as typed; then the connection keeps the new password, done with
// the notice "PasswordChanged". A file is refused with "SQLiteHasNoLogins". Failed when the server refuses, and the
// connection's password stays as it was.
TCommandResult ChangeOwnPassword(TConnInfo& c, const QString& typedOldPassword, const QString& typedNewPassword);

// CreateRole, with the server's refusal to create the role (it exists already, say) as a notice: what the
// administrator reads wherever the console makes the role (the role command, a new database, the command line's
// create), with rights on the tables (the product's: RoleTableNames of schema/DBSchema.h). A grant that fails fails the
// result after that notice, with the server's message. Done and silent for files.
TCommandResult CreateRoleShowingRefusal(TConnInfo& c, const QStringList& tables);

// "SQLiteHasNoLogins" in the current language, the English text where no language file is there.
QString NoLoginsText();

// A notice about the role in the current language, naming the role in use: the language texts name the product's
// role "ROLEPAPERWELL", which QPW_ROLE_NAME may have replaced; a text that names no role gets the name appended.
// builtIn stands in when no language file has the key.
QString RoleNotice(const QString& key, const QString& builtIn);

// The main window's "Create Qir Paperwell Role" and "Drop Qir Paperwell Role": CreateRoleShowingRefusal then the
// notice "CreatePWRole", or DropRole then "DropPWRole" (or "PWRoleKept" when a MariaDB role still serves other
// databases). The notices name the role in use. A file is refused with "SQLiteHasNoLogins". When the server refuses,
// the command fails with its message in place of the last notice.
TCommandResult CreateRoleCommand(TConnInfo& c, const QStringList& tables);
TCommandResult DropRoleCommand(TConnInfo& c);
