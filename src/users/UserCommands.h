#pragma once

#include "UserFunc.h"
#include "support/CommandResult.h"

#include <functional>

// What the user dialogs and the command line do with users: the same checks in the same order, the same messages
// (returned with the result for the caller to show or print, see support/CommandResult.h), the row written in a
// transaction of its own, and the server login made or dropped through the login commands. A statement that fails
// where a command names no failure of its own (a refused login, a read) fails the command with the database's
// message as the error's text.

enum class TUserOutcome {
    Done,
    Incomplete,      // "IncompleteInfo": a login, a name or a group is missing
    PasswordsDiffer, // "PasswordNotEqual"
    TooLong,         // "UserInfoTooLong": a login or a name longer than the column
    UnitNotValid,    // "UnitNotValid": the group is gone
    Failed,          // "AddUserFail" / "SaveUserInfoFail" with the database's message
};

// A user command's result, with the outcome that the dialogs act on.
struct TUserResult : TCommandResult {
    TUserOutcome Outcome = TUserOutcome::Done;
};

// "PasswordNotEqual" in the current language: a password and its confirmation differ.
QString PasswordNotEqualText();

struct TNewUser {
    QString LoginName;
    QString UserName;
    QString Password;
    QString Confirmation;
    qint32 UnitID = 0; // 0: no group chosen
    bool CreateLogin = true;
    qint32 Userid = 0; // the id the user received, once added
};

// Adds a user. The login, the name, the password and its confirmation are trimmed alike (the dialog shows the
// trimmed texts); the lengths are checked before any server work. With CreateLogin the login is made with the
// EncryptPassword result of the password, given the database and the role (a reserved login is left alone and the
// row still written; a file has no logins, and there the password is not compared). Before anything is made the
// administrator's rights are checked (LoginRightsRefusal), then whose the account is: a missing one is made, this
// database's own without a user is taken over ("LoginTakenOver"), any other is refused ("LoginHasUser",
// AccountLeftAloneText). Should the row then fail, the login made for it is dropped again ("LoginRemovedAgain"), so
// that no login is left without its user, or the error "LoginLeftBehind" says it could not be. Done says nothing
// else: the caller tells of the new user.
TUserResult AddUserCommand(TConnInfo& c, TNewUser& user);

// Saves a user's name and group. The name is trimmed (userName receives it). "SaveUserInfoFail" with the
// database's message when the row cannot be written.
TUserResult EditUserCommand(TConnInfo& c, const TUserInfo& user, QString& userName, qint32 unitId);

// Renames a user as typed in the user manager's list: the name trimmed (userName receives it), refused when blank or
// longer than the column, written as a bound value in a transaction of its own. Failed with the database's message
// when it cannot be written.
TUserResult RenameUserCommand(TConnInfo& c, qint32 userId, QString& userName);

// Deletes the permission rows of a user: DeleteUserQx of permissions/QxFunc.h, which the caller gives, as the rows
// belong to the permissions, the layer above the users.
using TUserQxDeleter = std::function<void(TConnInfo& c, qint32 userId)>;

// Deletes a user as the user manager does once the administrator has confirmed: first the server side
// (DeleteUserServerSide: the database user and the login, unless reserved), then the user's permission rows
// (deleteQx) and its row in one transaction. A login that the server would not drop keeps the rows as well (Failed),
// so that no login is left without its user. "DeleteLoginError" with the database's message when the rows cannot be
// deleted; they then stay.
TUserResult DeleteUserCommand(TConnInfo& c, const TUserInfo& user, const TUserQxDeleter& deleteQx);

// Deletes a group unless some user belongs to it (refused with the warning "UnitNotEmpty"). confirm is asked in
// between, where there is someone to ask; false from it cancels, and the group stays. Failed with the database's
// message when a statement fails.
TCommandResult DeleteUnitCommand(TConnInfo& c, qint32 unitId, const std::function<bool()>& confirm = {});
