/*
 * Builds the login and role commands on top of lower-level server calls and gathers each outcome
 * as messages in a TCommandResult. Most commands run through withLogins, which refuses on a
 * connection without server logins and otherwise runs the work under RunReported. An account is
 * changed only when AccountOwner rates it Owned, or also Missing when a login is recreated; any
 * other owner kind yields a text giving the reason it was left alone. After the server statements,
 * UseDatabase switches back to the connection's database. Texts come from GetLanStr with English
 * fallbacks and have the login or role placed into them by FormatText.
 */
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

QString reservedText(const QString& login) {
    return formatLan(QStringLiteral("ReservedLoginsLeftAlone"), login, ReservedText);
}

// A login that lost this database's role and stays for the rights it holds elsewhere.
QString keptOtherRightsText(const QString& login) {
    return formatLan(QStringLiteral("LoginKeptOtherRights"), login,
                     QStringLiteral("The server login \"%s\" holds other rights on the server, so it was kept; only "
                                    "its access to this database was taken away."));
}

QString passwordChangedText() {
    return GetLanStr(QStringLiteral("PasswordChanged"), QStringLiteral("The password has been changed."));
}

// Runs the server work of a command that needs logins: refused on a file before anything is done, failed with the
// server's message when a statement is refused.
TCommandResult withLogins(TConnInfo& c, const std::function<void(TCommandResult&)>& work) {
    // The work receives this same result, so every message it adds ends up in what is returned.
    TCommandResult result;
    // Checked before anything runs, so on a connection without server logins no statement is sent.
    if (!HasServerLogins(c)) {
        result.refuse(TMessageKind::Notice, NoLoginsText());
        return result;
    }
    RunReported(result, [&] { work(result); });
    return result;
}

// Runs the work when the login is this database's; refuses with the reason otherwise.
void ifOwned(TConnInfo& c, const QString& login, TCommandResult& result, const std::function<void()>& work) {
    // Any owner kind other than Owned is refused with a warning explaining the reason.
    const TAccountOwner owner = AccountOwner(c, login);
    if (owner == TAccountOwner::Owned)
        work();
    else
        result.refuse(TMessageKind::Warning, AccountLeftAloneText(c, login, owner));
}

} // namespace

// Owned yields an empty text; Foreign, the only case left after the switch, gets a text that also
// names the database's role in its second %s.
QString AccountLeftAloneText(TConnInfo& c, const QString& login, TAccountOwner owner) {
    switch (owner) {
    case TAccountOwner::Owned:
        return QString();
    case TAccountOwner::Reserved:
        return reservedText(login);
    case TAccountOwner::Administrator:
        return formatLan(QStringLiteral("LoginIsYours"), login,
                         QStringLiteral("\"%s\" is the server login you are connected with; %AppName% changes its "
                                        "password only through Change Password and never drops it."));
    case TAccountOwner::Missing:
        return formatLan(QStringLiteral("LoginNotOnServer"), login, QStringLiteral("The server has no login \"%s\"."));
    case TAccountOwner::Foreign:
        break;
    }
    return FormatText(GetLanStr(QStringLiteral("LoginNotOwned"),
                                QStringLiteral("The server login \"%s\" does not belong to this database (it is not a "
                                               "member of its role %s): it may be another program's or another "
                                               "database's, so %AppName% leaves it as it is.")),
                      {login, DatabaseRoleName(c)});
}

// Database access is revoked before the check, so the check sees the login without its access
// here; a login holding other rights is kept, a notice says so, and false is returned.
bool DropOwnedLogin(TConnInfo& c, const QString& login, TCommandResult& result) {
    RevokeDBAccess(c, login);
    UseDatabase(c, c.DBInfo.DBName);
    if (AccountHoldsOtherRights(c, login)) {
        result.tell(TMessageKind::Notice, keptOtherRightsText(login));
        return false;
    }
    DropServerLogin(c, login);
    UseDatabase(c, c.DBInfo.DBName);
    result.tell(TMessageKind::Notice, formatLan(QStringLiteral("LoginDropped"), login,
                                                QStringLiteral("The server login \"%s\" has been deleted.")));
    return true;
}

// Returns nothing when no right is missing; otherwise the missing rights are joined with "; ", so
// two items X and Y read "It lacks: X; Y."
std::optional<QString> LoginRightsRefusal(TConnInfo& c) {
    const QStringList missing = MissingLoginRights(c);
    if (missing.isEmpty())
        return std::nullopt;
    return FormatText(GetLanStr(QStringLiteral("LoginRightsMissing"),
                                QStringLiteral("The server login you are connected with may not make logins for this "
                                               "database. It lacks: %s. Nothing was changed.")),
                      {missing.join(QStringLiteral("; "))});
}

// The password is encrypted once and used on both paths; here ChangeLoginPassword is passed false
// with the encrypted value, while SetUserPassword passes true with the typed one.
TLoginMade MakeUserLogin(TConnInfo& c, const QString& login, const QString& typedPassword, TAccountOwner owner) {
    const QString db = c.DBInfo.DBName;
    const QString password = EncryptPassword(typedPassword);
    if (owner == TAccountOwner::Owned) {
        // The account is the database's already: it needs the password, and on MariaDB its default role once more.
        // Its user is in the role, and SQL Server refuses to map a login to a second user (sp_grantdbaccess).
        // The default role comes first: it may need rights that the administrator lacks, and a takeover refused there
        // leaves the login's password as it was.
        CompleteDBAccess(c, login);
        ChangeLoginPassword(c, login, QString(), false, password);
        UseDatabase(c, db);
        return TLoginMade::TakenOver;
    }
    // Any owner other than Owned creates a new login; RecreateUserLogin calls this only for
    // Missing or Owned.
    AddLogin(c, login, password);
    UseDatabase(c, db);
    GrantDBAccess(c, login, db);
    UseDatabase(c, db);
    return TLoginMade::Created;
}

// Errors are caught and reported as an error message with the server's text on a new line, never
// thrown to the caller.
void UndoUserLogin(TConnInfo& c, const QString& login, TCommandResult& result) {
    try {
        RevokeDBAccess(c, login);
        DropServerLogin(c, login);
        UseDatabase(c, c.DBInfo.DBName);
        result.tell(TMessageKind::Notice,
                    formatLan(QStringLiteral("LoginRemovedAgain"), login,
                              QStringLiteral("The server login \"%s\" that was made for the user has been removed "
                                             "again.")));
    } catch (const EDatabaseError& e) {
        result.tell(TMessageKind::Error,
                    formatLan(QStringLiteral("LoginLeftBehind"), login,
                              QStringLiteral("The server login \"%s\" was made for the user but could not be removed "
                                             "again. Add the user again to complete it, or remove the login with the "
                                             "check of logins.")) +
                        QStringLiteral("\r\n") + e.message());
    }
}

// Returns a refusal without changing anything for a reserved login, for missing rights, or for an
// owner other than Missing or Owned.
TCommandResult RecreateUserLogin(TConnInfo& c, const QString& login, const QString& defaultPassword) {
    return withLogins(c, [&](TCommandResult& result) {
        // A reserved login is known by its name; the rights come before the question whose the account is, which an
        // administrator who may not read the server's accounts cannot have answered.
        if (IsReservedLogin(login, c.DBInfo.DBType))
            return result.refuse(TMessageKind::Warning, AccountLeftAloneText(c, login, TAccountOwner::Reserved));
        if (const std::optional<QString> refusal = LoginRightsRefusal(c))
            return result.refuse(TMessageKind::Error, *refusal);
        const TAccountOwner owner = AccountOwner(c, login);
        if (owner != TAccountOwner::Missing && owner != TAccountOwner::Owned)
            return result.refuse(TMessageKind::Warning, AccountLeftAloneText(c, login, owner));
        // The result of MakeUserLogin is not used, so a takeover and a new login give the same
        // notice.
        MakeUserLogin(c, login, defaultPassword, owner);
        result.tell(TMessageKind::Notice, formatLan(QStringLiteral("LoginCreatedWithDefPwd"), login,
                                                    QStringLiteral("The login \"%s\" has been created with the "
                                                                   "default password of the options.")));
    });
}

// The question is asked before any ownership or rights lookup; declining ends the command as
// cancelled.
TCommandResult DropUserLogin(TConnInfo& c, const QString& login, const TConfirm& confirm) {
    return withLogins(c, [&](TCommandResult& result) {
        if (!confirm(formatLan(QStringLiteral("DropLogin"), login, QStringLiteral("Delete the server login \"%s\"?"))))
            return result.cancel();
        // Here ownership is checked before the administrator's rights, the opposite order to
        // RecreateUserLogin.
        ifOwned(c, login, result, [&] {
            if (const std::optional<QString> refusal = LoginRightsRefusal(c))
                return result.refuse(TMessageKind::Error, *refusal);
            DropOwnedLogin(c, login, result);
        });
    });
}

// Unlike the other commands, a connection without server logins gives an empty result with no
// refusal or notice.
TCommandResult DeleteUserServerSide(TConnInfo& c, const QString& login) {
    TCommandResult result;
    if (!HasServerLogins(c))
        return result;
    RunReported(result, [&] {
        const TAccountOwner owner = AccountOwner(c, login);
        // Foreign and Administrator accounts get a notice; Missing and Reserved ones are passed
        // over without a message.
        if (owner == TAccountOwner::Foreign || owner == TAccountOwner::Administrator)
            result.tell(TMessageKind::Notice, AccountLeftAloneText(c, login, owner));
        if (owner != TAccountOwner::Owned)
            return;
        if (const std::optional<QString> refusal = LoginRightsRefusal(c))
            return result.refuse(TMessageKind::Error, *refusal);
        if (DBUserExists(c, login)) {
            try {
                RevokeDBAccess(c, login);
                UseDatabase(c, c.DBInfo.DBName);
            } catch (const EDatabaseError& e) {
                // A failure to remove the database user is reported, and the work goes on to the
                // server login.
                result.tell(TMessageKind::Error,
                            formatLan(QStringLiteral("DeleteDBUserError"), login,
                                      QStringLiteral("The database user \"%s\" could not be removed from the "
                                                     "database.")) +
                                QStringLiteral("\r\n") + e.message());
            }
        }
        // A login with rights elsewhere is kept, and the command ends with a notice.
        if (AccountHoldsOtherRights(c, login))
            return result.tell(TMessageKind::Notice, keptOtherRightsText(login));
        if (LoginExists(c, login)) {
            try {
                DropServerLogin(c, login);
                UseDatabase(c, c.DBInfo.DBName);
            } catch (const EDatabaseError& e) {
                // fail receives the full text and the server's message separately.
                result.fail(formatLan(QStringLiteral("DeleteLoginError"), login,
                                      QStringLiteral("The server login \"%s\" could not be deleted.")) +
                                QStringLiteral("\r\n") + e.message(),
                            e.message());
            }
        }
    });
    return result;
}

// Only an Owned login has its password set; the typed password is passed as typed.
TCommandResult SetUserPassword(TConnInfo& c, const QString& login, const QString& typedPassword) {
    return withLogins(c, [&](TCommandResult& result) {
        ifOwned(c, login, result, [&] {
            ChangeLoginPassword(c, login, QString(), true, typedPassword);
            UseDatabase(c, c.DBInfo.DBName);
            result.tell(TMessageKind::Notice, passwordChangedText());
        });
    });
}

// Not checked for ownership: it changes the connected login's own password.
TCommandResult ChangeOwnPassword(TConnInfo& c, const QString& typedOldPassword, const QString& typedNewPassword) {
    return withLogins(c, [&](TCommandResult& result) {
        ChangeOwnLoginPassword(c, typedOldPassword, typedNewPassword);
        // When the server call throws, this assignment is skipped and the stored password stays as
        // it was.
        c.DBInfo.UserPassword = typedNewPassword;
        result.tell(TMessageKind::Notice, passwordChangedText());
    });
}

QString NoLoginsText() {
    return GetLanStr(QStringLiteral("SQLiteHasNoLogins"),
                     QStringLiteral("An SQLite file database has no server logins or roles; this command does nothing "
                                    "here."));
}

// The placeholder word in the built-in texts becomes the actual role; when a language text lacks
// both, the role is appended in parentheses, so "Role dropped." turns into "Role dropped. (R)" for
// a role named R.
QString RoleNotice(TConnInfo& c, const QString& key, const QString& builtIn) {
    const QString productRole = QStringLiteral("ROLEPAPERWELL");
    // The database's own role name is used when the connection has server logins, the shared
    // RoleName otherwise.
    const QString role = HasServerLogins(c) ? DatabaseRoleName(c) : RoleName();
    QString text = GetLanStr(key, builtIn);
    text.replace(productRole, role);
    if (!text.contains(role))
        text += QStringLiteral(" (") + role + u')';
    return text;
}

// Has no check for server logins itself; CreateRoleCommand gives it one through withLogins.
TCommandResult CreateRoleShowingRefusal(TConnInfo& c, const QStringList& tables) {
    TCommandResult result;
    RunReported(result, [&] {
        // The refusal comes first, as it happened, also when a grant fails afterwards.
        if (const std::optional<QString> refusal = AddRole(c))
            result.tell(TMessageKind::Notice, *refusal);
        GrantRoleRights(c, tables);
        // Users of the shared role are moved to the database's own role after the grants, with a
        // notice naming both roles.
        if (UsesSharedRole(c)) {
            MoveFromSharedRole(c);
            result.tell(TMessageKind::Notice,
                        FormatText(GetLanStr(QStringLiteral("SharedRoleMoved"),
                                             QStringLiteral("The database no longer uses the role %s that earlier "
                                                            "versions shared among all databases of the server: its "
                                                            "users now hold its own role %s.")),
                                   {RoleName(), DatabaseRoleName(c)}));
        }
    });
    return result;
}

QString SharedRoleInUseText() {
    return FormatText(GetLanStr(QStringLiteral("SharedRoleInUse"),
                                QStringLiteral("This database still uses the role %s that earlier versions shared "
                                               "among all databases of the server, so its users can reach the "
                                               "server's other Qir Paperwell databases. Run \"Create Qir Paperwell "
                                               "Role\" (paperwell-admin role create) to give it a role of its own.")),
                      {RoleName()});
}

// Returns the warning text only when the shared role is in use; any database error while checking
// gives no text.
std::optional<QString> SharedRoleNotice(TConnInfo& c) {
    try {
        if (UsesSharedRole(c))
            return SharedRoleInUseText();
    } catch (const EDatabaseError&) {
        // An administrator who may not read the server's accounts still opens the database; the role command and the
        // check of logins tell the cause when they are run.
    }
    return std::nullopt;
}

TCommandResult CreateRoleCommand(TConnInfo& c, const QStringList& tables) {
    return withLogins(c, [&](TCommandResult& result) {
        // The messages of the role creation are merged into this result, and the success notice
        // follows only when the result still counts as done.
        result.follow(CreateRoleShowingRefusal(c, tables));
        if (result.done())
            result.tell(TMessageKind::Notice,
                        RoleNotice(c, QStringLiteral("CreatePWRole"),
                                   QStringLiteral("The database role ROLEPAPERWELL has been set up and granted all "
                                                  "rights on the Qir Paperwell tables.")));
    });
}

// The notice names the role that RoleNotice works out for this connection.
TCommandResult DropRoleCommand(TConnInfo& c) {
    return withLogins(c, [&](TCommandResult& result) {
        DropRole(c);
        result.tell(TMessageKind::Notice, RoleNotice(c, QStringLiteral("DropPWRole"),
                                                     QStringLiteral("The database role ROLEPAPERWELL has been "
                                                                    "dropped.")));
    });
}
