#pragma once

#include "db/ConnInfo.h"

#include <QString>

// What the windows and the command line do with logins and the role: each command runs the single operations of
// SecurityFunc.h, asks where it must and reports through the message boxes of i18n/MsgBox.h. On a file database
// the commands that need logins say "SQLiteHasNoLogins" and change nothing.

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

// The user manager's "Recreate Login in Database": the login is created anew with the EncryptPassword result of
// defaultPassword (the options' default login password, which the caller passes), with access to the database and
// the role, and "LoginCreatedWithDefPwd" names the login. A reserved login is left alone with
// "ReservedLoginsLeftAlone"; a file says "SQLiteHasNoLogins". Failures propagate (no notice then).
TLoginOutcome RecreateUserLogin(TConnInfo& c, const QString& login, const QString& defaultPassword);

// The user manager's "Delete Login from Database": asks "DropLogin"; then takes the login out of the database
// (failures ignored) and drops it (failures propagate), then "LoginDropped". A reserved login is left alone with
// "ReservedLoginsLeftAlone" after the question; a file says "SQLiteHasNoLogins" without asking. The user's rows
// stay.
TLoginOutcome DropUserLogin(TConnInfo& c, const QString& login);

// The server side of the user manager's "Delete User", after its question and before it deletes the user's rows:
// the database user and the login go when they exist and the login is not reserved. A failure is shown
// ("DeleteDBUserError" or "DeleteLoginError" with the server's message) and the work goes on; nothing propagates.
// For files nothing is done. False when the server kept a login that it was asked to drop: the caller then keeps
// the user's rows, so that the login is not left without its user.
bool DeleteUserServerSide(TConnInfo& c, const QString& login);

// The administrator sets a user's password: the login receives the EncryptPassword result of the typed password (a
// reserved login the typed password), then "PasswordChanged". A file says "SQLiteHasNoLogins". Failures propagate.
TLoginOutcome SetUserPassword(TConnInfo& c, const QString& login, const QString& typedPassword);

// The administrator changes the password of the connection's own login (the dialog has compared the typed old
// password with the connection's): both passwords as typed; then the connection keeps the new password and
// "PasswordChanged" is shown. A file says "SQLiteHasNoLogins". Failures propagate and leave the connection's
// password as it was.
TLoginOutcome ChangeOwnPassword(TConnInfo& c, const QString& typedOldPassword, const QString& typedNewPassword);

// CreateRole, and the server's refusal to create the role (it exists already, say) shown with ShowInfoMsg: what
// the administrator sees wherever the console makes the role (the role command, a new database, the command line's
// create), with rights on the tables (the product's: RoleTableNames of schema/DBSchema.h). Grant failures
// propagate. Nothing for files.
void CreateRoleShowingRefusal(TConnInfo& c, const QStringList& tables);

// "SQLiteHasNoLogins" in the current language, the English text where no language file is there.
QString NoLoginsText();

// A notice about the role in the current language, naming the role in use: the language texts name the product's
// role "ROLEPAPERWELL", which QPW_ROLE_NAME may have replaced; a text that names no role gets the name appended.
// builtIn stands in when no language file has the key.
QString RoleNotice(const QString& key, const QString& builtIn);

// The main window's "Create Qir Paperwell Role" and "Drop Qir Paperwell Role": CreateRoleShowingRefusal then
// "CreatePWRole", or DropRole then "DropPWRole" (or "PWRoleKept" when a MariaDB role still serves other databases).
// The notices name the role in use. A file says "SQLiteHasNoLogins". Failures propagate and the notice is not
// shown.
TLoginOutcome CreateRoleCommand(TConnInfo& c, const QStringList& tables);
TLoginOutcome DropRoleCommand(TConnInfo& c);
