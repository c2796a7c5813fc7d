#include "LoginCommands.h"

#include "SecurityFunc.h"
#include "db/RunReported.h"
#include "i18n/LanStr.h"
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

QString reservedText(const QString& login) {
    return formatLan(QStringLiteral("ReservedLoginsLeftAlone"), login, ReservedText);
}

QString passwordChangedText() {
    return GetLanStr(QStringLiteral("PasswordChanged"), QStringLiteral("The password has been changed."));
}

// Runs the server work of a command that needs logins: refused on a file before anything is done, failed with the
// server's message when a statement is refused.
TCommandResult withLogins(TConnInfo& c, const std::function<void(TCommandResult&)>& work) {
    TCommandResult result;
    if (!HasServerLogins(c)) {
        result.refuse(TMessageKind::Notice, NoLoginsText());
        return result;
    }
    RunReported(result, [&] { work(result); });
    return result;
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

TCommandResult RecreateUserLogin(TConnInfo& c, const QString& login, const QString& defaultPassword) {
    return withLogins(c, [&](TCommandResult& result) {
        if (IsReservedLogin(login, c.DBInfo.DBType))
            return result.refuse(TMessageKind::Notice, reservedText(login));
        makeLogin(c, login, EncryptPassword(defaultPassword));
        result.tell(TMessageKind::Notice, formatLan(QStringLiteral("LoginCreatedWithDefPwd"), login,
                                                    QStringLiteral("The login \"%s\" has been created with the "
                                                                   "default password of the options.")));
    });
}

TCommandResult DropUserLogin(TConnInfo& c, const QString& login, const TConfirm& confirm) {
    return withLogins(c, [&](TCommandResult& result) {
        if (!confirm(formatLan(QStringLiteral("DropLogin"), login, QStringLiteral("Delete the server login \"%s\"?"))))
            return result.cancel();
        if (IsReservedLogin(login, c.DBInfo.DBType))
            return result.refuse(TMessageKind::Notice, reservedText(login));
        try {
            RevokeDBAccess(c, login);
            UseDatabase(c, c.DBInfo.DBName);
        } catch (const EDatabaseError&) {
            // A login without a user in this database is dropped all the same.
        }
        DropServerLogin(c, login);
        UseDatabase(c, c.DBInfo.DBName);
        result.tell(TMessageKind::Notice, formatLan(QStringLiteral("LoginDropped"), login,
                                                    QStringLiteral("The server login \"%s\" has been deleted.")));
    });
}

TCommandResult DeleteUserServerSide(TConnInfo& c, const QString& login) {
    TCommandResult result;
    if (!HasServerLogins(c) || IsReservedLogin(login, c.DBInfo.DBType))
        return result;
    RunReported(result, [&] {
        if (DBUserExists(c, login)) {
            try {
                RevokeDBAccess(c, login);
                UseDatabase(c, c.DBInfo.DBName);
            } catch (const EDatabaseError& e) {
                result.tell(TMessageKind::Error,
                            formatLan(QStringLiteral("DeleteDBUserError"), login,
                                      QStringLiteral("The database user \"%s\" could not be removed from the "
                                                     "database.")) +
                                QStringLiteral("\r\n") + e.message());
            }
        }
        if (LoginExists(c, login)) {
            try {
                DropServerLogin(c, login);
                UseDatabase(c, c.DBInfo.DBName);
            } catch (const EDatabaseError& e) {
                result.fail(formatLan(QStringLiteral("DeleteLoginError"), login,
                                      QStringLiteral("The server login \"%s\" could not be deleted.")) +
                                QStringLiteral("\r\n") + e.message(),
                            e.message());
            }
        }
    });
    return result;
}

TCommandResult SetUserPassword(TConnInfo& c, const QString& login, const QString& typedPassword) {
    return withLogins(c, [&](TCommandResult& result) {
        ChangeLoginPassword(c, login, QString(), true, typedPassword);
        UseDatabase(c, c.DBInfo.DBName);
        result.tell(TMessageKind::Notice, passwordChangedText());
    });
}

TCommandResult ChangeOwnPassword(TConnInfo& c, const QString& typedOldPassword, const QString& typedNewPassword) {
    return withLogins(c, [&](TCommandResult& result) {
        ChangeOwnLoginPassword(c, typedOldPassword, typedNewPassword);
        c.DBInfo.UserPassword = typedNewPassword;
        result.tell(TMessageKind::Notice, passwordChangedText());
    });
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

TCommandResult CreateRoleShowingRefusal(TConnInfo& c, const QStringList& tables) {
    TCommandResult result;
    RunReported(result, [&] {
        // The refusal comes first, as it happened, also when a grant fails afterwards.
        if (const std::optional<QString> refusal = AddRole(c))
            result.tell(TMessageKind::Notice, *refusal);
        GrantRoleRights(c, tables);
    });
    return result;
}

TCommandResult CreateRoleCommand(TConnInfo& c, const QStringList& tables) {
    return withLogins(c, [&](TCommandResult& result) {
        result.follow(CreateRoleShowingRefusal(c, tables));
        if (result.done())
            result.tell(TMessageKind::Notice,
                        RoleNotice(QStringLiteral("CreatePWRole"),
                                   QStringLiteral("The database role ROLEPAPERWELL has been set up and granted all "
                                                  "rights on the Qir Paperwell tables.")));
    });
}

TCommandResult DropRoleCommand(TConnInfo& c) {
    return withLogins(c, [&](TCommandResult& result) {
        if (DropRole(c) == TRoleDrop::Dropped)
            result.tell(TMessageKind::Notice,
                        RoleNotice(QStringLiteral("DropPWRole"),
                                   QStringLiteral("The database role ROLEPAPERWELL has been dropped.")));
        else
            result.tell(TMessageKind::Notice,
                        RoleNotice(QStringLiteral("PWRoleKept"),
                                   QStringLiteral("The database role ROLEPAPERWELL no longer has rights on this "
                                                  "database. It still holds rights on other databases of the server, "
                                                  "so it was kept.")));
    });
}
