#pragma once

#include "UserFunc.h"

#include <functional>

// What the user dialogs and the command line do with users: the same checks in the same order, the same messages
// (through the message boxes of i18n/MsgBox.h, which the command line prints), the row written in a transaction of
// its own, and the server login made or dropped through the login commands. Server failures of the login
// statements propagate as EDatabaseError; the callers show them.

enum class TUserOutcome {
    Done,
    Incomplete,      // "IncompleteInfo": a login, a name or a group is missing
    PasswordsDiffer, // "PasswordNotEqual"
    TooLong,         // "UserInfoTooLong": a login or a name longer than the column
    UnitNotValid,    // "UnitNotValid": the group is gone
    Failed,          // "AddUserFail" / "SaveUserInfoFail" with the database's message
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
// row still written; a file has no logins). Should the row then fail, the login made for it is dropped again, so
// that no login is ever left without its user. Done says nothing: the caller tells of the new user.
TUserOutcome AddUserCommand(TConnInfo& c, TNewUser& user);

// Saves a user's name and group. The name is trimmed (userName receives it). "SaveUserInfoFail" with the
// database's message when the row cannot be written.
TUserOutcome EditUserCommand(TConnInfo& c, const TUserInfo& user, QString& userName, qint32 unitId);

// Renames a user as typed in the user manager's list: the name trimmed (userName receives it), refused when blank or
// longer than the column, written as a bound value in a transaction of its own. The database's message when it
// cannot be written.
TUserOutcome RenameUserCommand(TConnInfo& c, qint32 userId, QString& userName);

// Deletes the permission rows of a user: DeleteUserQx of permissions/QxFunc.h, which the caller gives, as the rows
// belong to the permissions, the layer above the users.
using TUserQxDeleter = std::function<void(TConnInfo& c, qint32 userId)>;

// Deletes a user as the user manager does once the administrator has confirmed: first the server side (the
// database user and the login, unless reserved; failures shown), then the user's permission rows (deleteQx) and its
// row in one transaction. A login that the server would not drop keeps the rows as well (Failed), so that no login
// is left without its user. "DeleteLoginError" with the database's message when the rows cannot be deleted; they
// then stay.
TUserOutcome DeleteUserCommand(TConnInfo& c, const TUserInfo& user, const TUserQxDeleter& deleteQx);

// Deletes a group unless some user belongs to it ("UnitNotEmpty", a warning, and false). confirm is asked in
// between, where there is someone to ask; false from it leaves the group as well. Database errors propagate.
bool DeleteUnitCommand(TConnInfo& c, qint32 unitId, const std::function<bool()>& confirm = {});
