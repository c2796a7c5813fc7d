// logins check: users without their server login, and server logins of the database without their user.
#include "Commands.h"

#include "users/LoginCheck.h"

namespace Admin {
namespace {

// The option names are shared by the parser lookups in runLoginsCheck and the option list of
// LoginsCommands, so both always use the same spelling.
const QString RepairOption = QStringLiteral("repair");
const QString YesOption = QStringLiteral("yes");

// A finding as a line: kind, login, user id (0 for none), what was done, and what it means, separated by tabs.
void printFinding(QTextStream& out, const TLoginFinding& f) {
    // The kind and the action are printed by name, not as numbers, as in the JSON form.
    out << LoginFindingKindName(f.Kind) << "\t" << PlainField(f.Login) << "\t" << f.UserId << "\t"
        << LoginActionName(f.Action) << "\t" << PlainField(f.Detail) << "\n";
}

// Unlike the plain line, the login and the detail go into the JSON object as they are, without
// PlainField; the keys are those that the command's help text lists.
QJsonObject findingObject(const TLoginFinding& f) {
    return {{QStringLiteral("kind"), LoginFindingKindName(f.Kind)},
            {QStringLiteral("login"), f.Login},
            {QStringLiteral("userId"), f.UserId},
            {QStringLiteral("action"), LoginActionName(f.Action)},
            {QStringLiteral("detail"), f.Detail}};
}

// Nothing is left out of order: every finding was repaired or its login dropped.
bool allMended(const QList<TLoginFinding>& findings) {
    // An empty list passes this loop and returns true, so a run with no findings exits with
    // Success.
    for (const TLoginFinding& f : findings)
        if (f.Action != TLoginAction::Repaired && f.Action != TLoginAction::Dropped)
            return false;
    return true;
}

int runLoginsCheck(Context& c) {
    // This check runs before any connection is opened, so a misused --yes costs no database work
    // and exits with UsageError.
    if (c.parser.isSet(YesOption) && !c.parser.isSet(RepairOption)) {
        c.err() << "--yes answers the question of --repair: give --repair as well." << Qt::endl;
        return UsageError;
    }
    // The findings are the command's output; its notices go with the errors.
    c.console.noticesOnErr = true;
    return WithProductDatabase(c, [&c](TConnInfo& conn) {
        const bool repair = c.parser.isSet(RepairOption);
        const bool yes = c.parser.isSet(YesOption);
        bool declined = false;
        const TCommandResultWith<QList<TLoginFinding>> result =
            repair ? RepairLogins(conn, [&](const QString&) { return yes || !(declined = true); }) : CheckLogins(conn);
        // When the check or repair itself fails, nothing is listed and the exit code is Failed.
        if (Report(c.console, result) != Success)
            return int(Failed);
        PrintListing(c, result.Value, findingObject, printFinding);
        // This note comes after the listing, so it follows the findings.
        if (declined)
            c.err() << "The logins without a user were kept: give --yes to drop them." << Qt::endl;
        // A plain check with any finding fails here, as do logins kept because --yes was missing.
        // Only findings that were repaired or dropped count as mended.
        return int(allMended(result.Value) ? Success : Failed);
    });
}

} // namespace

QList<Command> LoginsCommands() {
    return {
        {QStringLiteral("logins check"),
         QStringLiteral("logins check [--repair [--yes]] [--json] [connection options]"),
         QStringLiteral("find users without their server login and logins without their user"),
         QStringLiteral(
             "Compares the users of the database with the server logins that hold the database's role (SQL Server and "
             "MariaDB; an SQLite file has no logins). One line per finding: the kind, the login, the user id (0 for "
             "none), what was done and what it means, separated by tabs. Kinds: shared-role (the database still uses "
             "the role that earlier versions shared among all databases of the server), missing-login (the server "
             "has no login for the user), foreign-login (the user's login is an account that does not hold the "
             "database's role: it is left alone), no-default-role (the login does not reach the database when it "
             "logs in), orphan-account (a login holds the database's role but no user has it). What was done: found, "
             "or with --repair repaired (the move off the shared role, the default role), dropped, kept (the logins "
             "without a user, unless --yes is given) or left (a missing login is made again with \"Recreate Login in "
             "Database\"; an account that is not the database's is never touched; a default role that the server's "
             "administrator chose stays). With --json a JSON array of "
             "objects with \"kind\", \"login\", \"userId\", \"action\" and \"detail\". Exit code 0 when nothing is out "
             "of order or everything was mended, 1 otherwise.") +
             QLatin1String(PlainFieldHelp),
         0,
         0,
         runLoginsCheck,
         {{RepairOption, QString()}, {YesOption, QString()}, {QStringLiteral("json"), QString()}}},
    };
}

} // namespace Admin
