#include "AdminCommands.h"
#include "app/main.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    InitializeAtLoad();
    QTextStream out(stdout);
    QTextStream err(stderr);
    QTextStream in(stdin);
    const int result = Admin::Run(app.arguments().mid(1), out, err, in);
    out.flush();
    err.flush();
    FinalizeAtExit();
    return result;
}
