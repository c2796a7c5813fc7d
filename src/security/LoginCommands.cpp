#include "LoginCommands.h"

#include "SecurityFunc.h"
#include "i18n/LanStr.h"
#include "i18n/MsgBox.h"
#include "support/Cipher.h"
#include "support/StrFunc.h"

namespace {

const QString ReservedText = QStringLiteral("The login \"%s\" is a reserved server login and was left unchanged.");

// The language text of the key with the login put in; builtIn is the English text where no language file is loaded.
QString formatLan(const QString& key, const QString& arg, const QString& builtIn) {
    return FormatText(GetLanStr(key, builtIn), {arg});
}

// Creates the login with the password and gives it the database and the role, leaving the database current.
void makeLogin(TConnInfo& c, const QString& login, const QString& password) {
    const QString db = c.DBInfo.DBName;
    AddLogin(c, login, password);
    UseDatabase(c, db);
    GrantDBAccess(c, login, db);
    UseDatabase(c, db);
}

bool sayNoLogins(const TConnInfo& c) {
    if (HasServerLogins(c))
        return false;
    ShowInfoMsg(NoLoginsText());
    return true;
}

} // namespace

TLoginOutcome CreateUserLogin(TConnInfo& c, const QString& login, const QString& typedPassword, bool createLogin) {
    if (!HasServerLogins(c))
        return TLoginOutcome::NoServerLogins;
    const bool reserved = IsReservedLogin(login, c.DBInfo.DBType);
    if (createLogin && !reserved)
        makeLogin(c, login, EncryptPassword(typedPassword));
    UseDatabase(c, c.DBInfo.DBName);
    return createLogin && reserved ? TLoginOutcome::Reserved : TLoginOutcome::Done;
}

TLoginOutcome RecreateUserLogin(TConnInfo& c, const QString& login, const QString& defaultPassword) {
    if (sayNoLogins(c))
        return TLoginOutcome::NoServerLogins;
    if (IsReservedLogin(login, c.DBInfo.DBType)) {
        ShowInfoMsg(formatLan(QStringLiteral("ReservedLoginsLeftAlone"), login, ReservedText));
        return TLoginOutcome::Reserved;
    }
    makeLogin(c, login, EncryptPassword(defaultPassword));
    ShowInfoMsg(
        formatLan(QStringLiteral("LoginCreatedWithDefPwd"), login,
                  QStringLiteral("The login \"%s\" has been created with the default password of the options.")));
    return TLoginOutcome::Done;
}

TLoginOutcome DropUserLogin(TConnInfo& c, const QString& login) {
    if (sayNoLogins(c))
        return TLoginOutcome::NoServerLogins;
    if (!ConfirmMsg(formatLan(QStringLiteral("DropLogin"), login, QStringLiteral("Delete the server login \"%s\"?"))))
        return TLoginOutcome::Cancelled;
    if (IsReservedLogin(login, c.DBInfo.DBType)) {
        ShowInfoMsg(formatLan(QStringLiteral("ReservedLoginsLeftAlone"), login, ReservedText));
        return TLoginOutcome::Reserved;
    }
    try {
        RevokeDBAccess(c, login);
        UseDatabase(c, c.DBInfo.DBName);
    } catch (const EDatabaseError&) {
        // A login without a user in this database is dropped all the same.
    }
    DropServerLogin(c, login);
    UseDatabase(c, c.DBInfo.DBName);
    ShowInfoMsg(
        formatLan(QStringLiteral("LoginDropped"), login, QStringLiteral("The server login \"%s\" has been deleted.")));
    return TLoginOutcome::Done;
}

bool DeleteUserServerSide(TConnInfo& c, const QString& login) {
    if (!HasServerLogins(c) || IsReservedLogin(login, c.DBInfo.DBType))
        return true;
    if (DBUserExists(c, login)) {
        try {
            RevokeDBAccess(c, login);
            UseDatabase(c, c.DBInfo.DBName);
        } catch (const EDatabaseError& e) {
            ShowErrorMsg(formatLan(QStringLiteral("DeleteDBUserError"), login,
                                   QStringLiteral("The database user \"%s\" could not be removed from the database.")) +
                         QStringLiteral("\r\n") + e.message());
        }
    }
    if (LoginExists(c, login)) {
        try {
            DropServerLogin(c, login);
            UseDatabase(c, c.DBInfo.DBName);
        } catch (const EDatabaseError& e) {
            ShowErrorMsg(formatLan(QStringLiteral("DeleteLoginError"), login,
                                   QStringLiteral("The server login \"%s\" could not be deleted.")) +
                         QStringLiteral("\r\n") + e.message());
            return false;
        }
    }
    return true;
}

TLoginOutcome SetUserPassword(TConnInfo& c, const QString& login, const QString& typedPassword) {
    if (sayNoLogins(c))
        return TLoginOutcome::NoServerLogins;
    ChangeLoginPassword(c, login, QString(), true, typedPassword);
    UseDatabase(c, c.DBInfo.DBName);
    ShowInfoMsg(GetLanStr(QStringLiteral("PasswordChanged"), QStringLiteral("The password has been changed.")));
    return TLoginOutcome::Done;
}

TLoginOutcome ChangeOwnPassword(TConnInfo& c, const QString& typedOldPassword, const QString& typedNewPassword) {
    if (sayNoLogins(c))
        return TLoginOutcome::NoServerLogins;
    ChangeOwnLoginPassword(c, typedOldPassword, typedNewPassword);
    c.DBInfo.UserPassword = typedNewPassword;
    ShowInfoMsg(GetLanStr(QStringLiteral("PasswordChanged"), QStringLiteral("The password has been changed.")));
    return TLoginOutcome::Done;
}

QString NoLoginsText() {
    return GetLanStr(QStringLiteral("SQLiteHasNoLogins"),
                     QStringLiteral("An SQLite file database has no server logins or roles; this command does nothing "
                                    "here."));
}

QString RoleNotice(const QString& key, const QString& builtIn) {
    const QString productRole = QStringLiteral("ROLEPAPERWELL");
    QString text = GetLanStr(key, builtIn);
    text.replace(productRole, RoleName());
    if (!text.contains(RoleName()))
        text += QStringLiteral(" (") + RoleName() + u')';
    return text;
}

void CreateRoleShowingRefusal(TConnInfo& c, const QStringList& tables) {
    // The refusal comes first, as it happened, also when a grant fails afterwards.
    if (const std::optional<QString> refusal = AddRole(c))
        ShowInfoMsg(*refusal);
    GrantRoleRights(c, tables);
}

TLoginOutcome CreateRoleCommand(TConnInfo& c, const QStringList& tables) {
    if (sayNoLogins(c))
        return TLoginOutcome::NoServerLogins;
    CreateRoleShowingRefusal(c, tables);
    ShowInfoMsg(
        RoleNotice(QStringLiteral("CreatePWRole"),
                   QStringLiteral("The database role ROLEPAPERWELL has been set up and granted all rights on the "
                                  "Qir Paperwell tables.")));
    return TLoginOutcome::Done;
}

TLoginOutcome DropRoleCommand(TConnInfo& c) {
    if (sayNoLogins(c))
        return TLoginOutcome::NoServerLogins;
    if (DropRole(c) == TRoleDrop::Dropped)
        ShowInfoMsg(RoleNotice(QStringLiteral("DropPWRole"),
                               QStringLiteral("The database role ROLEPAPERWELL has been dropped.")));
    else
        ShowInfoMsg(
            RoleNotice(QStringLiteral("PWRoleKept"),
                       QStringLiteral("The database role ROLEPAPERWELL no longer has rights on this database. It "
                                      "still holds rights on other databases of the server, so it was kept.")));
    return TLoginOutcome::Done;
}
