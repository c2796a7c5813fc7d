#include "AdminCommands.h"
#include "runtime/Startup.h"
#include "security/SecurityFunc.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    InitializeAtLoad();
    // A server shared by several test runs gives each its own role; every real installation uses the standard name.
    if (const QString role = qEnvironmentVariable("QPW_ROLE_NAME"); !role.isEmpty()) {
        try {
            SetRoleName(role);
        } catch (const std::invalid_argument&) {
            QTextStream(stderr) << "QPW_ROLE_NAME is not a plain identifier." << Qt::endl;
            return 2;
        }
    }
    QTextStream out(stdout);
    QTextStream err(stderr);
    QTextStream in(stdin);
    Admin::Console console{out, err, in, ::isatty(STDERR_FILENO) == 1};
    const int result = Admin::Run(app.arguments().mid(1), console);
    out.flush();
    err.flush();
    FinalizeAtExit();
    return result;
}
