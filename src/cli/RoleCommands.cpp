// role create, role drop: the product's database role.
#include "Commands.h"

#include "i18n/LanStr.h"
#include "schema/DBSchema.h"
#include "security/LoginCommands.h"

namespace Admin {
namespace {

// RefusedWithoutLogins is checked first, and a refusal exits with Failed before the role is
// created or dropped. Creation grants rights on the tables that RoleTableNames lists.
int runRole(Context& c, bool create) {
    return WithProductDatabase(c, [&c, create](TConnInfo& conn) {
        if (RefusedWithoutLogins(c, conn))
            return int(Failed);
        return Report(c.console, create ? CreateRoleCommand(conn, RoleTableNames()) : DropRoleCommand(conn));
    });
}

} // namespace

// Both commands share runRole; each lambda fixes the create flag.
QList<Command> RoleCommands() {
    return {
        {QStringLiteral("role create"), QStringLiteral("role create [connection options]"),
         QStringLiteral("create the product's database role"),
         QStringLiteral("Creates the database role of the product and grants it every right on the product's tables "
                        "(SQL Server and MariaDB; SQLite files have no roles)."),
         0, 0, [](Context& c) { return runRole(c, true); }},
        {QStringLiteral("role drop"), QStringLiteral("role drop [connection options]"),
         QStringLiteral("drop the product's database role"),
         QStringLiteral("Drops the database role of the product (SQL Server and MariaDB)."), 0, 0,
         [](Context& c) { return runRole(c, false); }},
    };
}

} // namespace Admin
