#include "UserCommands.h"

#include "UnitFunc.h"
#include "db/Transaction.h"
#include "i18n/LanStr.h"
#include "i18n/MsgBox.h"
#include "security/LoginCommands.h"
#include "security/SecurityFunc.h"
#include "support/StrFunc.h"

namespace {

QString text(const char* key, const QString& english) { return GetLanStr(QLatin1String(key), english); }

TUserOutcome refuse(TUserOutcome outcome) {
    switch (outcome) {
    case TUserOutcome::Incomplete:
        ShowWarningMsg(text("IncompleteInfo", QStringLiteral("Please enter the login name and the name, and select a "
                                                             "group.")));
        break;
    case TUserOutcome::PasswordsDiffer:
        ShowErrorMsg(PasswordNotEqualText());
        break;
    case TUserOutcome::TooLong:
        ShowErrorMsg(text("UserInfoTooLong", QStringLiteral("The login name and the name can have at most 20 "
                                                            "characters each.")));
        break;
    case TUserOutcome::UnitNotValid:
        ShowErrorMsg(text("UnitNotValid", QStringLiteral("The selected group no longer exists. Please select another "
                                                         "group.")));
        break;
    default:
        break;
    }
    return outcome;
}

// The checks that both dialogs make, in their order, before anything is written. The edit dialog does not change the
// login, so only a new one is measured.
TUserOutcome checkUser(TConnInfo& c, const QString& login, const QString& name, qint32 unitId, bool passwordsMatch,
                       bool newLogin) {
    if (login.isEmpty() || name.isEmpty() || unitId <= 0)
        return TUserOutcome::Incomplete;
    if (!passwordsMatch)
        return TUserOutcome::PasswordsDiffer;
    if ((newLogin && login.size() > MaxLoginNameLength) || name.size() > MaxUserNameLength)
        return TUserOutcome::TooLong;
    if (!UnitExists(c, unitId))
        return TUserOutcome::UnitNotValid;
    return TUserOutcome::Done;
}

void showDeleteLoginError(const QString& login, const EDatabaseError& e) {
    ShowErrorMsg(FormatText(text("DeleteLoginError",
                                 QStringLiteral("An error occurred while deleting the user with the login \"%s\".")),
                            {login}) +
                 QStringLiteral("\r\n") + e.message());
}

// Takes back the login made for a user whose row could not be written. Should that fail as well, the administrator
// learns which login is left.
void dropLoginAgain(TConnInfo& c, const QString& login) {
    try {
        RevokeDBAccess(c, login);
        DropServerLogin(c, login);
        UseDatabase(c, c.DBInfo.DBName);
    } catch (const EDatabaseError& e) {
        showDeleteLoginError(login, e);
    }
}

} // namespace

QString PasswordNotEqualText() {
    return text("PasswordNotEqual",
                QStringLiteral("The two passwords do not match. Please type the same password in both fields."));
}

TUserOutcome AddUserCommand(TConnInfo& c, TNewUser& user) {
    user.LoginName = user.LoginName.trimmed();
    user.UserName = user.UserName.trimmed();
    user.Password = user.Password.trimmed();
    user.Confirmation = user.Confirmation.trimmed();
    const TUserOutcome outcome =
        checkUser(c, user.LoginName, user.UserName, user.UnitID, user.Password == user.Confirmation, true);
    if (outcome != TUserOutcome::Done)
        return refuse(outcome);
    const bool loginMade =
        CreateUserLogin(c, user.LoginName, user.Password, user.CreateLogin) == TLoginOutcome::Done && user.CreateLogin;
    try {
        qint32 userId = 0;
        RunInTransaction(c, [&] {
            userId = GetNewUserID(c);
            InsertUser(c, {userId, user.UnitID, user.LoginName, user.UserName});
        });
        user.Userid = userId;
    } catch (const EDatabaseError& e) {
        if (loginMade)
            dropLoginAgain(c, user.LoginName);
        ShowErrorMsg(text("AddUserFail", QStringLiteral("The user could not be added.")) + QStringLiteral("\r\n") +
                     e.message());
        return TUserOutcome::Failed;
    }
    return TUserOutcome::Done;
}

TUserOutcome EditUserCommand(TConnInfo& c, const TUserInfo& user, QString& userName, qint32 unitId) {
    userName = userName.trimmed();
    if (const TUserOutcome outcome = checkUser(c, user.LoginName, userName, unitId, true, false);
        outcome != TUserOutcome::Done)
        return refuse(outcome);
    try {
        RunInTransaction(c, [&] { UpdateUser(c, userName, unitId, user.Userid); });
    } catch (const EDatabaseError& e) {
        ShowErrorMsg(text("SaveUserInfoFail", QStringLiteral("The user information could not be saved.")) +
                     QStringLiteral("\r\n") + e.message());
        return TUserOutcome::Failed;
    }
    return TUserOutcome::Done;
}

TUserOutcome RenameUserCommand(TConnInfo& c, qint32 userId, QString& userName) {
    userName = userName.trimmed();
    if (userName.isEmpty())
        return refuse(TUserOutcome::Incomplete);
    if (userName.size() > MaxUserNameLength)
        return refuse(TUserOutcome::TooLong);
    try {
        RunInTransaction(c, [&] { RenameUser(c, userId, userName); });
    } catch (const EDatabaseError& e) {
        ShowErrorMsg(e.message());
        return TUserOutcome::Failed;
    }
    return TUserOutcome::Done;
}

TUserOutcome DeleteUserCommand(TConnInfo& c, const TUserInfo& user, const TUserQxDeleter& deleteQx) {
    // The login goes first, and the rows only once it is gone: a user whose rows went while its login stayed would
    // leave a login that no list shows and no command reaches. The server's refusal has been shown.
    if (!DeleteUserServerSide(c, user.LoginName))
        return TUserOutcome::Failed;
    try {
        RunInTransaction(c, [&] {
            deleteQx(c, user.Userid);
            DeleteUserRow(c, user.Userid);
        });
    } catch (const EDatabaseError& e) {
        showDeleteLoginError(user.LoginName, e);
        return TUserOutcome::Failed;
    }
    return TUserOutcome::Done;
}

bool DeleteUnitCommand(TConnInfo& c, qint32 unitId, const std::function<bool()>& confirm) {
    if (UnitHasUsers(c, unitId)) {
        ShowWarningMsg(text("UnitNotEmpty", QStringLiteral("This group still has users and cannot be deleted. Move its "
                                                           "users to another group or delete them first.")));
        return false;
    }
    if (confirm && !confirm())
        return false;
    DeleteUnitRow(c, unitId);
    return true;
}
