#pragma once

#include "UserFunc.h"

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
};

// Adds a user. The login, the name, the password and its confirmation are trimmed alike (the dialog shows the
// trimmed texts); the lengths are checked before any server work. With CreateLogin the login is made with the
// EncryptPassword result of the password, given the database and the role (a reserved login is left alone and the
// row still written; a file has no logins). Should the row then fail, the login made for it is dropped again, so
// that no login is ever left without its user. "AddUserSuccess" when done.
TUserOutcome AddUserCommand(TConnInfo& c, TNewUser& user);

// Saves a user's name and group. The name is trimmed (userName receives it). "SaveUserInfoFail" with the
// database's message when the row cannot be written.
TUserOutcome EditUserCommand(TConnInfo& c, const TUserInfo& user, QString& userName, qint32 unitId);
