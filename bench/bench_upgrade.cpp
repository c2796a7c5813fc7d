// The upgrade of a 4.7 SQLite database of 100,000 documents and 20,000 folders to the current version: the time of
// each step and of the whole run. The old database is made once (tests/schema/OldDatabases, the rows of the upgrade's
// tests in the same shape, a fixed seed); each iteration upgrades a fresh copy of it, so that every run starts from
// 4.7. The whole run counts the copy the upgrade makes of the file before its first step. A run takes seconds: one
// iteration. After the runs the steps of the last one are printed, the four longest marked.
//
// Own options, beside Google Benchmark's: --folders=N --documents=N the size of the old database.

#include "db/DBConnPoolFunc.h"
#include "runtime/Startup.h"
#include "schema/DBUpgrade.h"
#include "schema/OldDatabases.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

TOldDbSize& Size() {
    static TOldDbSize size{.Folders = 20000, .Documents = 100000};
    return size;
}

QTemporaryDir& FilesDir() {
    static QTemporaryDir dir;
    return dir;
}

// The 4.7 database, made at its first use in the run.
const QString& OldDatabase() {
    static const QString file = [] {
        const QString made = FilesDir().filePath(QStringLiteral("old-4.7.qpw"));
        QElapsedTimer clock;
        clock.start();
        TConnInfoPtr c = OpenOldDatabase(SQLiteFile(made));
        MakeOldDatabase(*c, QStringLiteral("4.7"), LargeOldDatabase(Size()));
        c->Close();
        RemoveConnInfo(c);
        std::fprintf(stderr, "4.7 database of %d folders and %d documents: made in %.1f s\n", Size().Folders,
                     Size().Documents, double(clock.elapsed()) / 1000);
        return made;
    }();
    return file;
}

// The steps of the last run and its whole time, for the table after the runs.
struct TLastRun {
    QList<TStepRun> Steps;
    qint64 Milliseconds = 0;
};
TLastRun& LastRun() {
    static TLastRun run;
    return run;
}

// A fresh copy of the old database, with no copy of an earlier run beside it.
QString FreshCopy() {
    const QString copy = FilesDir().filePath(QStringLiteral("upgraded.qpw"));
    for (const QString& file : {copy, copy + QStringLiteral(".before-4.7")})
        QFile::remove(file);
    if (!QFile::copy(OldDatabase(), copy))
        throw EDatabaseError(QStringLiteral("The old database could not be copied to ") + copy);
    return copy;
}

void BM_UpgradeFrom4_7(benchmark::State& state) {
    for (auto _ : state) {
        // The making of the old database and its copy are no part of the upgrade's time, nor of its processor time.
        state.PauseTiming();
        TConnInfoPtr c = OpenOldDatabase(SQLiteFile(FreshCopy()));
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        const TUpgradeOutcome outcome = RunUpgrade(*c, nullptr);
        const qint64 nanoseconds = clock.nsecsElapsed();
        state.SetIterationTime(double(nanoseconds) / 1e9);
        c->Close();
        RemoveConnInfo(c);
        if (outcome.Result != TUpgradeResult::Done) {
            state.SkipWithError(qPrintable(UpgradeOutcomeText(outcome)));
            break;
        }
        LastRun() = {outcome.Steps, nanoseconds / 1000000};
    }
    state.counters["documents"] = Size().Documents;
    state.counters["folders"] = Size().Folders;
}
BENCHMARK(BM_UpgradeFrom4_7)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Every step of the last run in the order they ran, with its share of the whole; the four longest are marked.
void PrintSteps() {
    const TLastRun& run = LastRun();
    if (run.Steps.isEmpty())
        return;
    QList<qint64> times;
    for (const TStepRun& step : run.Steps)
        times.append(step.Milliseconds);
    std::sort(times.begin(), times.end(), std::greater<>());
    const qint64 fourthLongest = times.value(std::min<qsizetype>(3, times.size() - 1));
    qint64 inSteps = 0;
    std::printf("\n%-6s %10s %7s %11s\n", "step", "ms", "share", "statements");
    for (const TStepRun& step : run.Steps) {
        inSteps += step.Milliseconds;
        std::printf("%-6s %10lld %6.1f%% %11d%s\n", qPrintable(step.Version), static_cast<long long>(step.Milliseconds),
                    100.0 * double(step.Milliseconds) / double(std::max<qint64>(run.Milliseconds, 1)), step.Statements,
                    step.Milliseconds >= fourthLongest ? "  *" : "");
    }
    std::printf("%-6s %10lld   (the copy of the file before the first step, and the reading of the mark)\n", "other",
                static_cast<long long>(run.Milliseconds - inSteps));
    std::printf("%-6s %10lld\n", "all", static_cast<long long>(run.Milliseconds));
}

int NumberOption(const QString& arg, const QString& name, int current) {
    bool ok = false;
    const int n = arg.mid(name.size()).toInt(&ok);
    return ok && n > 0 ? n : current;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Nothing of the measurements reaches the user's own settings.
    qputenv("QPW_REGISTRY_FILE", FilesDir().filePath(QStringLiteral("registry.reg")).toLocal8Bit());
    std::vector<char*> benchmarkArgs = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QStringLiteral("--folders=")))
            Size().Folders = NumberOption(arg, QStringLiteral("--folders="), Size().Folders);
        else if (arg.startsWith(QStringLiteral("--documents=")))
            Size().Documents = NumberOption(arg, QStringLiteral("--documents="), Size().Documents);
        else
            benchmarkArgs.push_back(argv[i]);
    }
    int benchmarkArgc = int(benchmarkArgs.size());
    benchmark::Initialize(&benchmarkArgc, benchmarkArgs.data());
    InitializeAtLoad();
    benchmark::RunSpecifiedBenchmarks();
    PrintSteps();
    benchmark::Shutdown();
    FinalizeAtExit();
    return 0;
}
