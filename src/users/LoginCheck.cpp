/*
 * Compares the database's user rows with the server accounts that hold its role and turns each
 * mismatch into a finding, then optionally repairs them. findings() builds the list: the
 * shared-role finding first when there is one, then one per user row that has a problem, then the
 * member logins that no row names, with both sides compared through LoginKey. CheckLogins returns
 * that list as it is. RepairLogins rebuilds it after leaving the shared role, completes default
 * roles and drops orphans only when the confirm callback accepts the question. Both run through
 * onServer, which refuses databases without server logins.
 */
#include "LoginCheck.h"

#include "UserFunc.h"
#include "db/RunReported.h"
#include "i18n/LanStr.h"
#include "security/LoginCommands.h"
#include "security/SecurityFunc.h"
#include "support/StrFunc.h"

#include <QSet>

namespace {

// Fetches the text GetLanStr gives for key, with english passed as its default, and fills its
// single %s with the login.
QString lanText(const char* key, const QString& login, const QString& english) {
    return FormatText(GetLanStr(QLatin1String(key), english), {login});
}

// What is wrong with a user's login, if anything.
std::optional<TLoginFinding> userFinding(TConnInfo& c, const TUserInfo& user, bool member) {
    // A row that another program wrote with a login no server account can have: there is none to ask about.
    const TAccountOwner owner = member                           ? TAccountOwner::Owned
                                : !CanBeLogin(c, user.LoginName) ? TAccountOwner::Missing
                                                                 : AccountOwner(c, user.LoginName);
    // A member counts as Owned without asking the server, and only the remaining logins reach
    // AccountOwner. Reserved gives no finding, Owned gives one only when the default role is
    // missing, Missing gives MissingLogin, and every other owner falls to ForeignLogin.
    switch (owner) {
    case TAccountOwner::Reserved:
        return std::nullopt;
    case TAccountOwner::Owned:
        if (!LacksDefaultRole(c, user.LoginName))
            return std::nullopt;
        return TLoginFinding{TLoginFindingKind::NoDefaultRole, user.LoginName, user.Userid, TLoginAction::Found,
                             lanText("LoginNoDefaultRole", user.LoginName,
                                     QStringLiteral("The server login \"%s\" holds this database's role, but not as "
                                                    "its default role: it does not reach the database when it logs "
                                                    "in."))};
    case TAccountOwner::Missing:
        return TLoginFinding{TLoginFindingKind::MissingLogin, user.LoginName, user.Userid, TLoginAction::Found,
                             AccountLeftAloneText(c, user.LoginName, owner)};
    default:
        return TLoginFinding{TLoginFindingKind::ForeignLogin, user.LoginName, user.Userid, TLoginAction::Found,
                             AccountLeftAloneText(c, user.LoginName, owner)};
    }
}

QList<TLoginFinding> findings(TConnInfo& c) {
    QList<TLoginFinding> found;
    // The shared-role finding is appended before any other, and RepairLogins relies on finding it
    // at the front of the list.
    if (UsesSharedRole(c))
        found.append({TLoginFindingKind::SharedRole, RoleName(), 0, TLoginAction::Found, SharedRoleInUseText()});
    QSet<QString> members;
    // Read once and used twice: as a key set for the user pass and again, in its own order, for
    // the orphan pass.
    const QStringList memberLogins = DatabaseRoleMembers(c);
    for (const QString& login : memberLogins)
        members.insert(LoginKey(c, login));
    QSet<QString> withUser;
    for (const TUserInfo& user : ReadUsers(c, 0)) {
        const QString key = LoginKey(c, user.LoginName);
        withUser.insert(key);
        // A user is a member when its LoginKey is among the members' keys, so the comparison is
        // the same on both sides.
        if (const std::optional<TLoginFinding> f = userFinding(c, user, members.contains(key)))
            found.append(*f);
    }
    // Runs after every user row has been seen, so orphans always come after the user findings.
    for (const QString& login : memberLogins)
        if (!withUser.contains(LoginKey(c, login)))
            found.append({TLoginFindingKind::OrphanAccount, login, 0, TLoginAction::Found,
                          lanText("LoginWithoutUser", login,
                                  QStringLiteral("The server login \"%s\" holds this database's role, but no user of "
                                                 "the database has it: an addition that did not finish, or a user "
                                                 "deleted by another program."))});
    return found;
}

// Runs the work on a server database: refused on a file, failed with the server's message.
TCommandResultWith<QList<TLoginFinding>>
onServer(TConnInfo& c, const std::function<void(TCommandResultWith<QList<TLoginFinding>>&)>& work) {
    TCommandResultWith<QList<TLoginFinding>> result;
    // Refused as a Notice and work never runs, so Value stays empty.
    if (!HasServerLogins(c)) {
        result.refuse(TMessageKind::Notice, NoLoginsText());
        return result;
    }
    RunReported(result, [&] { work(result); });
    return result;
}

// Drops the logins without a user that are still this database's and still without a user.
void dropOrphans(TConnInfo& c, QList<TLoginFinding>& all, TCommandResult& result) {
    for (TLoginFinding& f : all) {
        if (f.Kind != TLoginFindingKind::OrphanAccount)
            continue;
        // Kept is set before the checks, so every skip below leaves the finding as Kept.
        f.Action = TLoginAction::Kept;
        // The lock lasts for this iteration only and is released before the next login is taken.
        const TLoginLock lock(c, f.Login);
        if (!lock.held() || ReadUserByLogin(c, f.Login) || AccountOwner(c, f.Login) != TAccountOwner::Owned)
            continue; // an addition of it is running, a user was added meanwhile, or the account changed hands
        TCommandResult dropped;
        // When DropOwnedLogin returns true the finding is Dropped. When it returns false the
        // finding is Repaired and the messages of that attempt are added to result.
        f.Action = DropOwnedLogin(c, f.Login, dropped) ? TLoginAction::Dropped : TLoginAction::Repaired;
        if (f.Action == TLoginAction::Repaired)
            result.Messages += dropped.Messages;
    }
}

// An empty result means there is no orphan, and RepairLogins then asks nothing. Two orphans "a"
// and "b" give "Drop the 2 server logins ...: a, b?".
QString orphansQuestion(const QList<TLoginFinding>& all) {
    QStringList logins;
    for (const TLoginFinding& f : all)
        if (f.Kind == TLoginFindingKind::OrphanAccount)
            logins.append(f.Login);
    if (logins.isEmpty())
        return QString();
    return FormatText(GetLanStr(QStringLiteral("DropLoginsWithoutUser"),
                                QStringLiteral("Drop the %s server logins that hold this database's role but belong to "
                                               "no user: %s?")),
                      {QString::number(logins.size()), logins.join(QStringLiteral(", "))});
}

} // namespace

QString LoginFindingKindName(TLoginFindingKind kind) {
    switch (kind) {
    case TLoginFindingKind::SharedRole:
        return QStringLiteral("shared-role");
    case TLoginFindingKind::MissingLogin:
        return QStringLiteral("missing-login");
    case TLoginFindingKind::ForeignLogin:
        return QStringLiteral("foreign-login");
    case TLoginFindingKind::NoDefaultRole:
        return QStringLiteral("no-default-role");
    case TLoginFindingKind::OrphanAccount:
        // OrphanAccount and any value outside the cases both reach the return after the switch.
        break;
    }
    return QStringLiteral("orphan-account");
}

QString LoginActionName(TLoginAction action) {
    switch (action) {
    case TLoginAction::Found:
        return QStringLiteral("found");
    case TLoginAction::Repaired:
        return QStringLiteral("repaired");
    case TLoginAction::Dropped:
        return QStringLiteral("dropped");
    case TLoginAction::Kept:
        return QStringLiteral("kept");
    case TLoginAction::Left:
        // Left and any value outside the cases both reach "left".
        break;
    }
    return QStringLiteral("left");
}

TCommandResultWith<QList<TLoginFinding>> CheckLogins(TConnInfo& c) {
    // Reads only. Every finding keeps the action Found.
    return onServer(c, [&](TCommandResultWith<QList<TLoginFinding>>& result) { result.Value = findings(c); });
}

TCommandResultWith<QList<TLoginFinding>> RepairLogins(TConnInfo& c, const TConfirm& dropOrphans) {
    return onServer(c, [&](TCommandResultWith<QList<TLoginFinding>>& result) {
        QList<TLoginFinding>& all = result.Value;
        all = findings(c);
        // The shared role can only be the first finding, because findings() puts it there.
        if (!all.isEmpty() && all.first().Kind == TLoginFindingKind::SharedRole) {
            // Its users hold the database's role afterwards: what is left to find is found again.
            TLoginFinding moved = all.first();
            // After the move the findings are read again. The earlier shared-role finding is kept
            // at the front, marked Repaired.
            MoveFromSharedRole(c);
            moved.Action = TLoginAction::Repaired;
            all = QList<TLoginFinding>{moved} + findings(c);
        }
        for (TLoginFinding& f : all)
            if (f.Kind == TLoginFindingKind::NoDefaultRole) {
                // The default role is set, then checked again: only a login that now has it counts
                // as Repaired.
                CompleteDBAccess(c, f.Login);
                // A default role that the server's administrator chose stays: the login is then as it was found.
                f.Action = LacksDefaultRole(c, f.Login) ? TLoginAction::Left : TLoginAction::Repaired;
            } else if (f.Kind == TLoginFindingKind::MissingLogin || f.Kind == TLoginFindingKind::ForeignLogin) {
                // Nothing is done for these; they are only marked.
                f.Action = TLoginAction::Left;
            }
        // ::dropOrphans names this file's function, since the parameter dropOrphans hides it. When
        // there is no question, or the answer is no, every orphan is marked Kept.
        if (const QString question = orphansQuestion(all); !question.isEmpty() && dropOrphans(question))
            ::dropOrphans(c, all, result);
        else
            for (TLoginFinding& f : all)
                if (f.Kind == TLoginFindingKind::OrphanAccount)
                    f.Action = TLoginAction::Kept;
    });
}
