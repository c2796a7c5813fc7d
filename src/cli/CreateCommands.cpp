// create: a whole product database in an empty database.
#include "Commands.h"

#include "schema/DBCreate.h"
#include "schema/DBSchema.h"

namespace Admin {
namespace {

int runCreate(Context& c) {
    int code = Success;
    // mustExist false allows an SQLite file to be created. On failure, the code is OpenDatabase's
    // UsageError or Failed.
    TConnInfoPtr conn = OpenDatabase(c, false, code);
    if (!conn)
        return code;
    // The progress goes to standard error, and Report closes its line before the result's
    // messages.
    LineProgress progress(c.console, QStringLiteral("Creating the tables"));
    return Report(c.console, CreateProductDatabase(*conn, &progress));
}

} // namespace

// Both word counts are 0, so the command takes no words after its name, only the connection
// options.
QList<Command> CreateCommands() {
    return {{QStringLiteral("create"), QStringLiteral("create [connection options]"),
             QStringLiteral("fill an empty database with the schema"),
             QStringLiteral("Creates every table, index and fixed row of a product database of version %1 in an "
                            "empty database (an SQLite file is made when it does not exist), with the users, groups "
                            "and permissions tables.")
                 .arg(CurrentDBVersion),
             0, 0, runCreate}};
}

} // namespace Admin
