// Writes COUNT integer values PREFIX0 ... into the key Software\Writers of the given registry file, one save each,
// so that two of these running at once show whether saves lose each other's values.
#include "support/Registry.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: reg_writer FILE PREFIX COUNT\n");
        return 2;
    }
    RegistryStore store(args[1]);
    const int count = args[3].toInt();
    for (int i = 0; i < count; ++i) {
        Registry reg(store);
        if (!reg.openKey(QStringLiteral("Software\\Writers"), true) ||
            !reg.writeInteger(args[2] + QString::number(i), i) || !reg.closeKey())
            return 1;
    }
    return 0;
}
