#include "UserCommands.h"

#include "UnitFunc.h"
#include "db/RunReported.h"
#include "db/Transaction.h"
#include "i18n/LanStr.h"
#include "security/LoginCommands.h"
#include "security/SecurityFunc.h"
#include "support/StrFunc.h"

namespace {

QString text(const char* key, const QString& english) { return GetLanStr(QLatin1String(key), english); }

// The refusal's message, with the icon of its box.
TCommandMessage refusalOf(TUserOutcome outcome) {
    switch (outcome) {
    case TUserOutcome::Incomplete:
        return {TMessageKind::Warning, text("IncompleteInfo", QStringLiteral("Please enter the login name and the "
                                                                             "name, and select a group."))};
    case TUserOutcome::PasswordsDiffer:
        return {TMessageKind::Error, PasswordNotEqualText()};
    case TUserOutcome::TooLong:
        return {TMessageKind::Error, text("UserInfoTooLong", QStringLiteral("The login name and the name can have at "
                                                                            "most 20 characters each."))};
    default: // TUserOutcome::UnitNotValid, the last of the refusals
        return {TMessageKind::Error, text("UnitNotValid", QStringLiteral("The selected group no longer exists. Please "
                                                                         "select another group."))};
    }
}

void refuse(TUserResult& result, TUserOutcome outcome) {
    result.Outcome = outcome;
    const TCommandMessage message = refusalOf(outcome);
    result.refuse(message.Kind, message.Text);
}

// Runs a command (see RunReported); a failed result has the outcome Failed.
TUserResult reported(const std::function<void(TUserResult&)>& work) {
    TUserResult result;
    RunReported(result, [&] { work(result); });
    if (result.Status == TCommandResult::Failed)
        result.Outcome = TUserOutcome::Failed;
    return result;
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

QString deleteLoginErrorText(const QString& login, const EDatabaseError& e) {
    return FormatText(text("DeleteLoginError",
                           QStringLiteral("An error occurred while deleting the user with the login \"%s\".")),
                      {login}) +
           QStringLiteral("\r\n") + e.message();
}

// Whether the new user's login may be made, before anything is: the administrator must have the rights, and the
// account must be missing, or be this database's and be left without a user (an addition that was interrupted). The
// rights come first: an administrator who may not read the server's accounts learns what it lacks, not the server's
// refusal to tell whose the account is. A reserved login is left alone and the row written, as without a login. A
// refusal says why.
std::optional<TAccountOwner> loginToMake(TConnInfo& c, const QString& login, TUserResult& result) {
    if (IsReservedLogin(login, c.DBInfo.DBType))
        return std::nullopt;
    // What is known without asking the server comes first: the administrator's own login is never a user's.
    if (IsConnectionLogin(c, login)) {
        result.refuse(TMessageKind::Error, AccountLeftAloneText(c, login, TAccountOwner::Administrator));
        return std::nullopt;
    }
    if (const std::optional<QString> refusal = LoginRightsRefusal(c)) {
        result.refuse(TMessageKind::Error, *refusal);
        return std::nullopt;
    }
    const TAccountOwner owner = AccountOwner(c, login);
    if (owner == TAccountOwner::Owned)
        if (const std::optional<TUserInfo> user = ReadUserByLogin(c, login)) {
            result.refuse(TMessageKind::Error,
                          FormatText(text("LoginHasUser", QStringLiteral("The login \"%s\" already belongs to the "
                                                                         "user %s of this database.")),
                                     {login, QString::number(user->Userid)}));
            return std::nullopt;
        }
    if (owner != TAccountOwner::Missing && owner != TAccountOwner::Owned) {
        result.refuse(TMessageKind::Error, AccountLeftAloneText(c, login, owner));
        return std::nullopt;
    }
    return owner;
}

} // namespace

QString PasswordNotEqualText() {
    return text("PasswordNotEqual",
                QStringLiteral("The two passwords do not match. Please type the same password in both fields."));
}

TUserResult AddUserCommand(TConnInfo& c, TNewUser& user) {
    user.LoginName = user.LoginName.trimmed();
    user.UserName = user.UserName.trimmed();
    user.Password = user.Password.trimmed();
    user.Confirmation = user.Confirmation.trimmed();
    const bool withLogin = user.CreateLogin && HasServerLogins(c);
    return reported([&](TUserResult& result) {
        const TUserOutcome outcome = checkUser(c, user.LoginName, user.UserName, user.UnitID,
                                               !withLogin || user.Password == user.Confirmation, true);
        if (outcome != TUserOutcome::Done)
            return refuse(result, outcome);
        bool loginMade = false;
        // Held until the row is written: until then the login looks like one that an addition left without its
        // user, which another session would take over or drop.
        std::optional<TLoginLock> lock;
        if (withLogin) {
            lock.emplace(c, user.LoginName);
            if (!lock->held())
                return result.refuse(TMessageKind::Error,
                                     FormatText(text("LoginBusy", QStringLiteral("Another session is adding the "
                                                                                 "server login \"%s\" or dropping it "
                                                                                 "at this moment; nothing was "
                                                                                 "changed. Try again once it has "
                                                                                 "finished.")),
                                                {user.LoginName}));
            const std::optional<TAccountOwner> owner = loginToMake(c, user.LoginName, result);
            if (!result.done())
                return;
            if (owner) {
                if (MakeUserLogin(c, user.LoginName, user.Password, *owner) == TLoginMade::TakenOver)
                    result.tell(TMessageKind::Notice,
                                FormatText(text("LoginTakenOver",
                                                QStringLiteral("The server login \"%s\" had been left without its "
                                                               "user by an interrupted addition; it has been given the "
                                                               "new password.")),
                                           {user.LoginName}));
                loginMade = true;
            }
            UseDatabase(c, c.DBInfo.DBName);
        }
        try {
            qint32 userId = 0;
            RunInTransaction(c, [&] {
                userId = GetNewUserID(c);
                InsertUser(c, {userId, user.UnitID, user.LoginName, user.UserName});
            });
            user.Userid = userId;
        } catch (const EDatabaseError& e) {
            result.fail(text("AddUserFail", QStringLiteral("The user could not be added.")) + QStringLiteral("\r\n") +
                            e.message(),
                        e.message());
            if (loginMade)
                UndoUserLogin(c, user.LoginName, result);
        }
    });
}

TUserResult EditUserCommand(TConnInfo& c, const TUserInfo& user, QString& userName, qint32 unitId) {
    userName = userName.trimmed();
    return reported([&](TUserResult& result) {
        if (const TUserOutcome outcome = checkUser(c, user.LoginName, userName, unitId, true, false);
            outcome != TUserOutcome::Done)
            return refuse(result, outcome);
        try {
            RunInTransaction(c, [&] { UpdateUser(c, userName, unitId, user.Userid); });
        } catch (const EDatabaseError& e) {
            result.fail(text("SaveUserInfoFail", QStringLiteral("The user information could not be saved.")) +
                            QStringLiteral("\r\n") + e.message(),
                        e.message());
        }
    });
}

TUserResult RenameUserCommand(TConnInfo& c, qint32 userId, QString& userName) {
    userName = userName.trimmed();
    return reported([&](TUserResult& result) {
        if (userName.isEmpty())
            return refuse(result, TUserOutcome::Incomplete);
        if (userName.size() > MaxUserNameLength)
            return refuse(result, TUserOutcome::TooLong);
        RunInTransaction(c, [&] { RenameUser(c, userId, userName); });
    });
}

TUserResult DeleteUserCommand(TConnInfo& c, const TUserInfo& user, const TUserQxDeleter& deleteQx) {
    return reported([&](TUserResult& result) {
        // The login goes first, and the rows only once it is gone: a user whose rows went while its login stayed
        // would leave a login that no list shows and no command reaches.
        result.follow(DeleteUserServerSide(c, user.LoginName));
        if (!result.done())
            return;
        try {
            RunInTransaction(c, [&] {
                deleteQx(c, user.Userid);
                DeleteUserRow(c, user.Userid);
            });
        } catch (const EDatabaseError& e) {
            result.fail(deleteLoginErrorText(user.LoginName, e), e.message());
        }
    });
}

TCommandResult DeleteUnitCommand(TConnInfo& c, qint32 unitId, const std::function<bool()>& confirm) {
    TCommandResult result;
    RunReported(result, [&] {
        if (UnitHasUsers(c, unitId))
            result.refuse(TMessageKind::Warning,
                          text("UnitNotEmpty", QStringLiteral("This group still has users and cannot be deleted. Move "
                                                              "its users to another group or delete them first.")));
        else if (confirm && !confirm())
            result.cancel();
        else
            DeleteUnitRow(c, unitId);
    });
    return result;
}
