// The console's peak memory with a large folder tree shown: the peak resident size (getrusage) of this process once
// it has started a QApplication, loaded the whole tree and one user's levels (the user with the most rows) and shown
// them in a tree view with every folder expanded ("Expand All"), painted once. The database is made first by a child
// run of this program, so that making it counts nothing here.
//
//   bench_folders_memory [--folders=N] [--engine=sqlite|mariadb]     measures (100,000 folders on SQLite unless given)
//   bench_folders_memory --make --engine=E --name=NAME --folders=N   the child: makes the database and leaves it

#include "ProductDbGenerator.h"
#include "db/DBConnPoolFunc.h"
#include "permissions/FolderFunc.h"
#include "permissions/QxFunc.h"
#include "permissions/ui/FolderTreeModel.h"
#include "runtime/Startup.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeView>

#include <sys/resource.h>

#include <cstdio>

namespace {

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024; // kilobytes on Linux
}

QString option(const QStringList& args, const QString& name, const QString& fallback) {
    const QString prefix = QStringLiteral("--") + name + u'=';
    for (const QString& arg : args)
        if (arg.startsWith(prefix))
            return arg.mid(prefix.size());
    return fallback;
}

TBenchEngine engineOf(const QStringList& args) {
    return option(args, QStringLiteral("engine"), QStringLiteral("sqlite")) == QLatin1String("mariadb")
               ? TBenchEngine::MariaDB
               : TBenchEngine::SQLite;
}

int makeDatabase(const QStringList& args) {
    const TBenchPlace place{engineOf(args), option(args, QStringLiteral("name"), QString())};
    try {
        const TFolderDbContents made =
            MakeProductDatabase(place, {.Folders = option(args, QStringLiteral("folders"), {}).toInt()});
        std::fprintf(stderr, "made %d folders in %.1f s\n", made.Folders, made.Seconds);
    } catch (const EDatabaseError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

// Loads and shows the tree; returns the number of nodes shown.
int loadAndShow(const TBenchPlace& place) {
    TDBInfo d = place.info();
    TConnInfoPtr c = AddConnInfo(d, true);
    QString error;
    if (!OpenDB(c, d, {.SkipLookups = true}, error))
        throw EDatabaseError(error);
    TFolderTree tree;
    LoadFolderTree(*c, tree, nullptr, nullptr);
    ResetTreeQx(tree);
    LoadUserQx(*c, BusiestUserID, tree);
    TFolderTreeModel model(tree); // the user manager's model, with the permission pictures
    QTreeView view;
    view.setHeaderHidden(true);
    view.setModel(&model);
    view.resize(649, 455);
    view.show();
    view.expandAll();
    QApplication::processEvents();
    view.grab();
    c->Close();
    RemoveConnInfo(c);
    return tree.size();
}

int measure(const QStringList& args) {
    const TBenchEngine engine = engineOf(args);
    const int folders = option(args, QStringLiteral("folders"), QStringLiteral("100000")).toInt();
    QTemporaryDir dir;
    const TBenchPlace place{engine, engine == TBenchEngine::SQLite
                                        ? dir.filePath(QStringLiteral("folders.qpw"))
                                        : QStringLiteral("qpw_benchmem_%1").arg(QCoreApplication::applicationPid())};
    const int made =
        QProcess::execute(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--make"), QStringLiteral("--engine=") + EngineLabel(engine).toLower(),
                           QStringLiteral("--name=") + place.Name, QStringLiteral("--folders=%1").arg(folders)});
    if (made != 0) {
        std::fprintf(stderr, "the database could not be made\n");
        return 1;
    }
    // What an empty view costs, as the level that the tree adds to.
    {
        QTreeView empty;
        empty.show();
        QApplication::processEvents();
    }
    const double before = peakMegabytes();
    int result = 0;
    try {
        const int shown = loadAndShow(place);
        const double peak = peakMegabytes();
        std::printf("%s, %d folders (%d shown, all expanded): peak resident size %.1f MB, %.1f MB of it before the "
                    "tree was loaded; target at most 150 MB: %s\n",
                    qPrintable(EngineLabel(engine)), folders, shown, peak, before, peak <= 150 ? "met" : "MISSED");
    } catch (const EDatabaseError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        result = 1;
    }
    RemoveProductDatabase(place);
    return result;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settings;
    // Nothing of the measurement reaches the user's own settings.
    qputenv("QPW_REGISTRY_FILE", settings.filePath(QStringLiteral("registry.reg")).toLocal8Bit());
    const QStringList args = [&] {
        QStringList list;
        for (int i = 1; i < argc; ++i)
            list.append(QString::fromLocal8Bit(argv[i]));
        return list;
    }();
    // Up as the console comes up, so that what its start-up sets counts here as well.
    if (args.contains(QStringLiteral("--make"))) {
        QCoreApplication app(argc, argv);
        InitializeAtLoad();
        const int result = makeDatabase(args);
        FinalizeAtExit();
        return result;
    }
    QApplication app(argc, argv);
    InitializeAtLoad();
    const int result = measure(args);
    FinalizeAtExit();
    return result;
}
