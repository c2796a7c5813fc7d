// users list, add, edit, passwd, delete: the product's users and their server logins.
#include "Commands.h"

#include "permissions/QxFunc.h"
#include "security/LoginCommands.h"
#include "security/SecurityFunc.h"
#include "users/UserCommands.h"

namespace Admin {
namespace {

// These option names are used both by the handlers' isSet and value lookups and by UsersCommands,
// which builds the QCommandLineOption objects from them. Renaming one changes the accepted flag
// and the lookups together.
const QString NameOption = QStringLiteral("name");
const QString GroupOption = QStringLiteral("group");
const QString NoLoginOption = QStringLiteral("no-login");
const QString NewPasswordOption = QStringLiteral("new-password-stdin");

// A user as the plain listing shows it: id, login, name and group id, separated by tabs.
void printUser(QTextStream& out, const TUserInfo& user) {
    // Prints four tab-separated columns in the same order as the "id", "login", "name" and
    // "groupId" keys of userObject. Only the two free-text fields pass through PlainField; the ids
    // are printed as numbers.
    out << user.Userid << "\t" << PlainField(user.LoginName) << "\t" << PlainField(user.UserName) << "\t" << user.UnitID
        << "\n";
}

// PrintListing is given both userObject and printUser, so the JSON keys and the plain columns
// describe the same four fields.
QJsonObject userObject(const TUserInfo& user) {
    return {{QStringLiteral("id"), user.Userid},
            {QStringLiteral("login"), user.LoginName},
            {QStringLiteral("name"), user.UserName},
            {QStringLiteral("groupId"), user.UnitID}};
}

// PrintListing receives the rows from ReadUsers and both formatters. The lambda itself always
// returns Success, so any other exit code comes from WithProductDatabase.
int runUsersList(Context& c) {
    return WithProductDatabase(c, [&c](TConnInfo& conn) {
        PrintListing(c, ReadUsers(conn, 0), userObject, printUser);
        return Success;
    });
}

// The group id of --group when it is given; a usage error (said on standard error) when it is no number.
bool groupOption(Context& c, std::optional<qint32>& group) {
    // Without --group the optional stays empty and the result is still true. runUsersEdit then
    // keeps the user's current group through value_or.
    if (!c.parser.isSet(GroupOption))
        return true;
    // NumberArgument gives an empty optional for text that is no number. has_value turns that into
    // false, and each caller then returns UsageError.
    group = NumberArgument(c, c.parser.value(GroupOption), QStringLiteral("--group"));
    return group.has_value();
}

// What users add needs before it opens the database: a name and a group. The new password's source is asked for
// only where a login is made, which an SQLite file never does.
bool addUsage(Context& c, std::optional<qint32>& group) {
    const bool login = !c.parser.isSet(NoLoginOption);
    // Adding needs both --name and --group, while edit needs only one of them.
    if (!c.parser.isSet(NameOption) || !c.parser.isSet(GroupOption)) {
        c.err() << "users add needs --name and --group." << Qt::endl;
        return false;
    }
    // This combination is rejected as a usage error rather than quietly ignored.
    if (!login && c.parser.isSet(NewPasswordOption)) {
        c.err() << "--no-login makes no login, so it takes no --new-password-stdin." << Qt::endl;
        return false;
    }
    // --group is known to be set here, so a true result means group holds a value. runUsersAdd
    // depends on this when it dereferences *group.
    return groupOption(c, group);
}

int runUsersAdd(Context& c) {
    std::optional<qint32> group;
    // All usage checks run before WithProductDatabase, so a bad command line never connects.
    if (!addUsage(c, group))
        return UsageError;
    return WithProductDatabase(c, [&](TConnInfo& conn) {
        TNewUser user;
        // The LOGIN word is the only positional word the "users add" entry declares.
        user.LoginName = c.words.value(0);
        user.UserName = c.parser.value(NameOption);
        user.UnitID = *group;
        user.CreateLogin = !c.parser.isSet(NoLoginOption);
        // A file has no logins: there the row alone is written, as the window does, and no password is read.
        if (user.CreateLogin && HasServerLogins(conn)) {
            // The password source is checked only after connecting, once it is known the engine
            // has logins. A file therefore needs no --new-password-stdin, and this usage error
            // comes after the database was opened.
            if (!NewPasswordGiven(c))
                return int(UsageError);
            const std::optional<QString> password = ReadNewPassword(c);
            if (!password)
                return int(UsageError);
            // Standard input supplies the password once, so the same text fills both the password
            // and its confirmation.
            user.Password = user.Confirmation = *password;
        }
        // Any result of Report other than Success becomes Failed, and nothing is printed then.
        if (Report(c.console, AddUserCommand(conn, user)) != Success)
            return int(Failed);
        // The printed line is built from user after AddUserCommand has run, in the order id,
        // group, login, name. Writing it through printUser makes it look like a line of the
        // listing.
        printUser(c.out(), {user.Userid, user.UnitID, user.LoginName, user.UserName});
        return int(Success);
    });
}

// Runs the work on the user whose id is the command's first word. An id that is no number is a usage error; one
// that the database does not have is a failure, said on standard error.
int withUser(Context& c, const std::function<int(TConnInfo&, const TUserInfo&)>& work) {
    // The id is parsed before connecting, so "abc" fails with UsageError and no database is
    // opened.
    const std::optional<qint32> id = NumberArgument(c, c.words.value(0), QStringLiteral("The user id"));
    if (!id)
        return UsageError;
    return WithProductDatabase(c, [&](TConnInfo& conn) {
        // An empty result from ReadUser is the not-found case. Otherwise work's return value
        // becomes the command's exit code.
        if (const std::optional<TUserInfo> user = ReadUser(conn, *id))
            return work(conn, *user);
        c.err() << "The database has no user with the id " << *id << "." << Qt::endl;
        return int(Failed);
    });
}

int runUsersEdit(Context& c) {
    std::optional<qint32> group;
    // With neither option there would be nothing to change, so this is a usage error before any
    // connection.
    if (!c.parser.isSet(NameOption) && !c.parser.isSet(GroupOption)) {
        c.err() << "users edit changes the name, the group or both: give --name, --group or both." << Qt::endl;
        return UsageError;
    }
    if (!groupOption(c, group))
        return UsageError;
    return withUser(c, [&](TConnInfo& conn, const TUserInfo& user) {
        // A field that is not given keeps its stored value, so EditUserCommand always receives a
        // full name and group. Example: --group 5 alone on a user named "N" in group 2 sends name
        // "N" and group 5.
        QString name = c.parser.isSet(NameOption) ? c.parser.value(NameOption) : user.UserName;
        const qint32 unitId = group.value_or(user.UnitID);
        if (Report(c.console, EditUserCommand(conn, user, name, unitId)) != Success)
            return int(Failed);
        // The line is printed from the values just sent, with the login unchanged.
        printUser(c.out(), {user.Userid, unitId, user.LoginName, name});
        return int(Success);
    });
}

int runUsersPasswd(Context& c) {
    // Here the password source is checked before connecting. Unlike add, passwd can do nothing
    // without a password.
    if (!NewPasswordGiven(c))
        return UsageError;
    return withUser(c, [&c](TConnInfo& conn, const TUserInfo& user) {
        // If RefusedWithoutLogins refuses, the command fails before anything is read from standard
        // input.
        if (RefusedWithoutLogins(c, conn))
            return int(Failed);
        const std::optional<QString> password = ReadNewPassword(c);
        if (!password)
            return int(UsageError);
        // Report's result is returned directly as the exit code, whereas add and edit map every
        // non-Success result to Failed.
        return Report(c.console, SetUserPassword(conn, user.LoginName, *password));
    });
}

int runUsersDelete(Context& c) {
    // No question: the command itself is the administrator's decision.
    return withUser(c, [&c](TConnInfo& conn, const TUserInfo& user) {
        // The exit code is whatever Report returns for DeleteUserCommand. The help text's exit
        // code 1 for a kept login comes from this path.
        return Report(c.console, DeleteUserCommand(conn, user, DeleteUserQx));
    });
}

// Both commands that read a new password (add and passwd) get the shared password help on a line
// of its own.
QString withNewPasswordHelp(const QString& help) { return help + u'\n' + QLatin1String(NewPasswordHelp); }

} // namespace

// The two numbers after each help text match the positional words the handler reads: none for
// list, and one (LOGIN or ID) for every other command.
QList<Command> UsersCommands() {
    // The third argument to QCommandLineOption is the value name, so --name and --group take a
    // value, while --new-password-stdin and --no-login are plain flags.
    const QCommandLineOption name(NameOption, QString(), QStringLiteral("name"));
    const QCommandLineOption group(GroupOption, QString(), QStringLiteral("id"));
    const QCommandLineOption newPassword(NewPasswordOption, QString());
    return {
        {QStringLiteral("users list"),
         QStringLiteral("users list [--json] [connection options]"),
         QStringLiteral("list the users"),
         QStringLiteral("Lists the users by name, one per line: the id, the login, the name and the group id, "
                        "separated by tabs. With --json a JSON array of objects with \"id\", \"login\", \"name\" and "
                        "\"groupId\".") +
             QLatin1String(PlainFieldHelp),
         0,
         0,
         runUsersList,
         {{QStringLiteral("json"), QString()}}},
        {QStringLiteral("users add"),
         QStringLiteral("users add LOGIN --name NAME --group ID [--no-login] [--new-password-stdin] "
                        "[connection options]"),
         QStringLiteral("add a user, with its server login"),
         withNewPasswordHelp(QStringLiteral(
             "Adds a user with the next free id and prints it as the listing does (id, login, name, group id). The "
             "login and the name are trimmed and may have 20 characters each; the group must exist. The server "
             "login of the same name is made with the new password and given the database's own role, unless "
             "--no-login is given or the login is a reserved one; an SQLite file has no logins, so there only the "
             "user is written and no password is asked for. An existing server account is used only when it holds "
             "this database's role and no user has it (what an interrupted addition leaves; it gets the new "
             "password); any other account is refused and left as it is (--no-login records the user without "
             "touching it). The rights to make the login are checked before anything is made. Should the user "
             "not be written, the login made for it is dropped again.")),
         1,
         1,
         runUsersAdd,
         {name, group, {NoLoginOption, QString()}, newPassword}},
        {QStringLiteral("users edit"),
         QStringLiteral("users edit ID [--name NAME] [--group ID] [connection options]"),
         QStringLiteral("change a user's name or group"),
         QStringLiteral("Gives the user of the id a new name (trimmed, at most 20 characters), another group, or "
                        "both, and prints the user as saved (id, login, name, group id). The login stays."),
         1,
         1,
         runUsersEdit,
         {name, group}},
        {QStringLiteral("users passwd"),
         QStringLiteral("users passwd ID [--new-password-stdin] [connection options]"),
         QStringLiteral("set the password of a user's login"),
         withNewPasswordHelp(QStringLiteral(
             "Sets the password of the server login of the user of the id (SQL Server and MariaDB; an SQLite file "
             "has no logins). Only a login of this database, one that holds its role, is changed; any other "
             "(another program's or another database's, the administrator's own, a reserved one) is refused and "
             "left as it is.")),
         1,
         1,
         runUsersPasswd,
         {newPassword}},
        {QStringLiteral("users delete"), QStringLiteral("users delete ID [connection options]"),
         QStringLiteral("delete a user, its permissions and its login"),
         QStringLiteral("Deletes the user of the id without asking: first its server login, when that holds this "
                        "database's role (one that holds other rights on the server only loses the role), then its "
                        "folder permissions and the user itself. Any other login (another program's or another "
                        "database's, the administrator's own, a reserved one) is left as it is and only the user is "
                        "deleted. When the server keeps a login it was asked to drop, the user stays as well (exit "
                        "code 1), so that no login is left without its user."),
         1, 1, runUsersDelete},
    };
}

} // namespace Admin
