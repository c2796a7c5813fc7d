// version: the schema version of a product database, whatever it is.
#include "Commands.h"

#include "schema/DBSchema.h"

namespace Admin {
namespace {

int runVersion(Context& c) {
    int code = Success;
    TConnInfoPtr conn = OpenProductDatabase(c, code, Versions::AnyMarked);
    if (!conn)
        return code;
    c.out() << VersionToText(GetDBVer(*conn)) << Qt::endl;
    return Success;
}

} // namespace

QList<Command> VersionCommands() {
    return {{QStringLiteral("version"), QStringLiteral("version [connection options]"),
             QStringLiteral("print the schema version of a database"),
             QStringLiteral("Prints the version mark of a product database, e.g. \"10.2\"."), 0, 0, runVersion}};
}

} // namespace Admin
