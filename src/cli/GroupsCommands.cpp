// groups list, add, rename, delete: the groups of the product's users.
#include "Commands.h"

#include "users/UnitFunc.h"
#include "users/UserCommands.h"

namespace Admin {
namespace {

// A group as the plain listing shows it: id and name, separated by a tab.
void printGroup(QTextStream& out, const TUnit& unit) { out << unit.UnitID << "\t" << PlainField(unit.Unit) << "\n"; }

int runGroupsList(Context& c) {
    return WithProductDatabase(c, [&c](TConnInfo& conn) {
        PrintListing(
            c, ReadUnits(conn),
            [](const TUnit& unit) {
                return QJsonObject{{QStringLiteral("id"), unit.UnitID}, {QStringLiteral("name"), unit.Unit}};
            },
            printGroup);
        return Success;
    });
}

int runGroupsAdd(Context& c) {
    return WithProductDatabase(c, [&c](TConnInfo& conn) {
        printGroup(c.out(), AddUnit(conn, c.words.value(0)));
        return Success;
    });
}

// Runs the work on the group whose id is the command's first word. An id that is no number is a usage error; one
// that the database does not have is a failure, said on standard error.
int withGroup(Context& c, const std::function<int(TConnInfo&, qint32)>& work) {
    const std::optional<qint32> id = NumberArgument(c, c.words.value(0), QStringLiteral("The group id"));
    if (!id)
        return UsageError;
    return WithProductDatabase(c, [&](TConnInfo& conn) {
        if (UnitExists(conn, *id))
            return work(conn, *id);
        c.err() << "The database has no group with the id " << *id << "." << Qt::endl;
        return int(Failed);
    });
}

int runGroupsRename(Context& c) {
    return withGroup(c, [&c](TConnInfo& conn, qint32 id) {
        printGroup(c.out(), {id, RenameUnit(conn, id, c.words.value(1))});
        return int(Success);
    });
}

int runGroupsDelete(Context& c) {
    // No question: the command itself is the administrator's decision.
    return withGroup(c, [&c](TConnInfo& conn, qint32 id) { return Report(c.console, DeleteUnitCommand(conn, id)); });
}

} // namespace

QList<Command> GroupsCommands() {
    return {
        {QStringLiteral("groups list"),
         QStringLiteral("groups list [--json] [connection options]"),
         QStringLiteral("list the groups of the users"),
         QStringLiteral("Lists the groups by name, one per line: the id and the name, separated by a tab. With --json "
                        "a JSON array of objects with \"id\" and \"name\".") +
             QLatin1String(PlainFieldHelp),
         0,
         0,
         runGroupsList,
         {{QStringLiteral("json"), QString()}}},
        {QStringLiteral("groups add"), QStringLiteral("groups add NAME [connection options]"),
         QStringLiteral("add a group"),
         QStringLiteral("Adds a group with the next free id and prints it as the listing does (id, tab, name). The "
                        "name is stored as given, cut to its first 50 characters; a blank name is stored empty."),
         1, 1, runGroupsAdd},
        {QStringLiteral("groups rename"), QStringLiteral("groups rename ID NAME [connection options]"),
         QStringLiteral("rename a group"),
         QStringLiteral("Gives the group of the id a new name, cut to 50 characters as when adding, and prints the "
                        "group as stored (id, tab, name)."),
         2, 2, runGroupsRename},
        {QStringLiteral("groups delete"), QStringLiteral("groups delete ID [connection options]"),
         QStringLiteral("delete a group without users"),
         QStringLiteral("Deletes the group of the id without asking. A group that still has users is refused (exit "
                        "code 1): move or delete its users first."),
         1, 1, runGroupsDelete},
    };
}

} // namespace Admin
