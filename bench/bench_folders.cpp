// The folder tree and one user's permission levels at 1,000, 10,000 and 100,000 folders, on SQLite files and (when
// QPW_TEST_MARIADB names a server) on MariaDB. Each operation of the console runs beside the work it cannot avoid:
//   RawFetch / TreeLoad          the tree's statement with its rows read, against rows to a sorted tree;
//   ConnectionFetch, Records     the same statement through the console's connection, which holds every row at once,
//                                and the rows made node records (ReadFolderNodes): the parts of the tree load
//                                before the placing and the sorting;
//   ScanningBuild                the tree built by scanning every record once per placed node, then sorted, as the
//                                console used to, for comparison only;
//   UserLevelsRaw / UserLevels   the statement of one user's levels with its rows read, against LoadUserQx;
//   SaveBare / Save              the statements that SaveUserQx runs for 10,000 changed nodes, run bare through the
//                                connection, against SaveUserQx; each in a transaction rolled back after it;
//   UserReport, FolderReport     the effective-permissions report as CSV: the busiest user on every folder, and every
//                                user on one of the deepest folders, for what they cost beside the levels' load.
// The statements compared with are those the console ran: they are noted at the backend while it runs them. After the
// runs the ratios of this run are printed beside their targets. The program comes up as the console does
// (InitializeAtLoad), so that what the console's start-up sets counts here as well.
//
// Own option, beside Google Benchmark's: --folders=1000,10000,100000 the sizes.

#include "ProductDbGenerator.h"
#include "db/DBConnPoolFunc.h"
#include "permissions/FolderFunc.h"
#include "permissions/QxFunc.h"
#include "permissions/QxReport.h"
#include "runtime/Startup.h"
#include "support/Progress.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace {

// ------------------------------------------------------------------------------------------------------------------
// Noting the console's statements

struct TStatement {
    QString Sql;
    QVariantList Params;
};

// The statements run through the console's connections while Noting is on.
struct TStatementNotes {
    bool Noting = false;
    QList<TStatement> Statements;
};

TStatementNotes& Notes() {
    static TStatementNotes notes;
    return notes;
}

// The engine's backend, noting what it is asked to run.
class TNotingBackend : public TDbBackend {
public:
    explicit TNotingBackend(std::unique_ptr<TDbBackend> engine) : FEngine(std::move(engine)) {}
    void open() override { FEngine->open(); }
    void close() override { FEngine->close(); }
    bool isOpen() const override { return FEngine->isOpen(); }
    TDbResult exec(const QString& sql, const QVariantList& params) override {
        if (Notes().Noting)
            Notes().Statements.append({sql, params});
        return FEngine->exec(sql, params);
    }
    void execEach(const QString& sql, const QVariantList& params, const TDbRowReader& read) override {
        if (Notes().Noting)
            Notes().Statements.append({sql, params});
        FEngine->execEach(sql, params, read);
    }
    TDbResult execProcedure(const QString& name, const QList<std::pair<QString, QVariant>>& params) override {
        return FEngine->execProcedure(name, params);
    }
    QStringList tables() override { return FEngine->tables(); }
    void beginTransaction() override { FEngine->beginTransaction(); }
    void commit() override { FEngine->commit(); }
    void rollback() override { FEngine->rollback(); }

private:
    std::unique_ptr<TDbBackend> FEngine;
};

// The statements that work runs.
QList<TStatement> noted(const std::function<void()>& work) {
    Notes().Statements.clear();
    Notes().Noting = true;
    work();
    Notes().Noting = false;
    return std::exchange(Notes().Statements, {});
}

// ------------------------------------------------------------------------------------------------------------------
// The databases

// What the console reports progress to, and nothing is shown: the reports are made as in the console.
class TSilentProgress : public TProgressSink {
public:
    void start(int, bool) override {}
    void setPosition(int position) override { benchmark::DoNotOptimize(position); }
    void setHint(const QString& text) override { benchmark::DoNotOptimize(text.size()); }
    bool aborted() const override { return false; }
    void finish() override {}
};

QTemporaryDir& FilesDir() {
    static QTemporaryDir dir;
    return dir;
}

// One generated database of an engine and size, made at its first use in the run and removed at the run's end, with
// the console's connection to it and a bare one beside it.
class TBenchDb {
public:
    TBenchDb(TBenchEngine engine, int folders) {
        FPlace.Engine = engine;
        FPlace.Name = engine == TBenchEngine::SQLite
                          ? FilesDir().filePath(QStringLiteral("folders%1.qpw").arg(folders))
                          : QStringLiteral("qpw_bench_%1_%2").arg(folders).arg(QCoreApplication::applicationPid());
        FContents = MakeProductDatabase(FPlace, {.Folders = folders});
        std::fprintf(stderr,
                     "%s, %d folders: made in %.1f s (%d hidden, %d with own rows, %d with the marker, %d own "
                     "rows, %d of user %d)\n",
                     qPrintable(EngineLabel(engine)), folders, FContents.Seconds, FContents.HiddenFolders,
                     FContents.OwnRightFolders, FContents.MarkedFolders, FContents.OwnRows, FContents.BusiestUserRows,
                     BusiestUserID);
        TDBInfo d = FPlace.info();
        FConn = AddConnInfo(d, true);
        QString error;
        if (!OpenDB(FConn, d, {.SkipLookups = true}, error))
            throw EDatabaseError(error);
        FBare = std::make_unique<TBareConnection>(d);
    }
    ~TBenchDb() {
        FBare.reset();
        FConn->Close();
        RemoveConnInfo(FConn);
        RemoveProductDatabase(FPlace);
    }
    TBenchDb(const TBenchDb&) = delete;
    TBenchDb& operator=(const TBenchDb&) = delete;

    TConnInfo& conn() { return *FConn; }
    QSqlDatabase bare() const { return FBare->db(); }

private:
    TBenchPlace FPlace;
    TFolderDbContents FContents;
    TConnInfoPtr FConn;
    std::unique_ptr<TBareConnection> FBare;
};

std::map<std::pair<TBenchEngine, int>, std::unique_ptr<TBenchDb>>& Databases() {
    static std::map<std::pair<TBenchEngine, int>, std::unique_ptr<TBenchDb>> databases;
    return databases;
}

TBenchDb& benchDb(TBenchEngine engine, int folders) {
    auto& db = Databases()[{engine, folders}];
    if (!db)
        db = std::make_unique<TBenchDb>(engine, folders);
    return *db;
}

// Runs the statement on the bare connection as the console's backend runs it (prepared only when it has values) and
// reads every value of every row; returns the number of rows.
qsizetype readBare(const QSqlDatabase& db, const TStatement& statement) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool ran = false;
    if (statement.Params.isEmpty()) {
        ran = q.exec(statement.Sql);
    } else if (q.prepare(statement.Sql)) {
        for (const QVariant& value : statement.Params)
            q.addBindValue(value);
        ran = q.exec();
    }
    if (!ran)
        throw EDatabaseError(q.lastError().text());
    const int columns = q.record().count();
    qsizetype rows = 0;
    for (; q.next(); ++rows)
        for (int i = 0; i < columns; ++i)
            benchmark::DoNotOptimize(q.value(i));
    return rows;
}

// The folder ids of the tree in its order.
std::vector<qint32> treeOrder(const TFolderTree& tree) {
    std::vector<qint32> ids;
    tree.forEach([&ids](TFolderNode* node) { ids.push_back(node->Data.DBID); });
    return ids;
}

// The tree loaded once, for the measurements that work on a loaded tree.
TFolderTree& loadedTree(TBenchEngine engine, int folders) {
    static std::map<std::pair<TBenchEngine, int>, std::unique_ptr<TFolderTree>> trees;
    auto& tree = trees[{engine, folders}];
    if (!tree) {
        tree = std::make_unique<TFolderTree>();
        LoadFolderTree(benchDb(engine, folders).conn(), *tree, nullptr, nullptr);
    }
    return *tree;
}

// ------------------------------------------------------------------------------------------------------------------
// The scanning build: for comparison only

// The tree as the console used to build it: for every placed node the whole record array is scanned for its children
// (so the work grows with the square of the folders), then the tree is sorted. The progress counts the scanned
// records and is reported when its whole-number percentage moves.
class TScanningBuild {
public:
    TScanningBuild(TFolderTree& tree, const std::vector<std::unique_ptr<TFolderNode>>& records, TProgressSink& progress)
        : FTree(tree), FRecords(records), FProgress(progress), FCount(qint64(records.size())) {}

    void build() {
        FProgress.start(100, false);
        if (!FRecords.empty())
            addChildren(nullptr);
        FProgress.finish();
        FTree.sort();
    }

private:
    void addChildren(TFolderNode* parent) {
        const qint32 parentId = parent ? parent->Data.DBID : RootFolderID;
        for (const auto& read : FRecords) {
            const TNodeData& record = read->Data;
            ++FPasses;
            if (record.ParentFolderID != parentId)
                continue;
            TFolderNode* where = record.FileType == SystemFolderType ? (parent ? parent->parent() : nullptr) : parent;
            TFolderNode* node = FTree.add(where, record);
            if (!node)
                continue;
            if (record.DBID == parentId) {
                parent = node;
                continue;
            }
            report();
            addChildren(node);
        }
    }
    void report() {
        const int percent = int(std::lround(double(FPasses) / double(FCount) / double(FCount) * 100));
        if (percent == FShown)
            return;
        FShown = percent;
        const qint64 passes = std::min(qint64(std::lround(double(FPasses) / double(FCount))), FCount);
        FProgress.setHint(QStringLiteral("%1 / %2 ").arg(passes).arg(FCount));
        FProgress.setPosition(percent);
    }

    TFolderTree& FTree;
    const std::vector<std::unique_ptr<TFolderNode>>& FRecords;
    TProgressSink& FProgress;
    const qint64 FCount;
    qint64 FPasses = 0;
    int FShown = 0;
};

// ------------------------------------------------------------------------------------------------------------------
// The measurements

// A measurement that cannot go on says why and ends its run.
template <typename Work> void guarded(benchmark::State& state, Work work) {
    try {
        work();
    } catch (const EDatabaseError& e) {
        state.SkipWithError(e.what());
    }
}

void rawFetch(benchmark::State& state, TBenchEngine engine, int folders) {
    guarded(state, [&] {
        TBenchDb& db = benchDb(engine, folders);
        const QList<TStatement> statements = noted([&] {
            TFolderTree tree;
            LoadFolderTree(db.conn(), tree, nullptr, nullptr);
        });
        qsizetype rows = 0;
        for (auto _ : state)
            rows = readBare(db.bare(), statements.value(0));
        state.counters["rows"] = double(rows);
    });
}

void connectionFetch(benchmark::State& state, TBenchEngine engine, int folders) {
    guarded(state, [&] {
        TBenchDb& db = benchDb(engine, folders);
        const QList<TStatement> statements = noted([&] { ReadFolderNodes(db.conn()); });
        qsizetype rows = 0;
        for (auto _ : state)
            rows = db.conn().Conn->exec(statements.value(0).Sql, statements.value(0).Params).Rows.size();
        state.counters["rows"] = double(rows);
    });
}

void records(benchmark::State& state, TBenchEngine engine, int folders) {
    guarded(state, [&] {
        TBenchDb& db = benchDb(engine, folders);
        std::vector<std::unique_ptr<TFolderNode>> records;
        for (auto _ : state) {
            records = ReadFolderNodes(db.conn());
            // Left out as in the tree load, where the records are moved into the nodes.
            state.PauseTiming();
            records.clear();
            state.ResumeTiming();
        }
    });
}

// Builds the tree once per iteration. Taking it down again is the next load's work in the console; it is left out,
// as the raw fetch has nothing to take down. A build that gives another tree than the console's ends the run.
template <typename Build>
void measureTreeBuilds(benchmark::State& state, TBenchEngine engine, int folders, bool compare, Build build) {
    TFolderTree tree;
    for (auto _ : state) {
        build(tree);
        state.PauseTiming();
        if (compare && treeOrder(tree) != treeOrder(loadedTree(engine, folders))) {
            state.SkipWithError("the build gave another tree than the console's");
            break;
        }
        tree.clear();
        state.ResumeTiming();
    }
}

void treeLoad(benchmark::State& state, TBenchEngine engine, int folders) {
    guarded(state, [&] {
        TConnInfo& c = benchDb(engine, folders).conn();
        TSilentProgress progress;
        measureTreeBuilds(state, engine, folders, false,
                          [&](TFolderTree& tree) { LoadFolderTree(c, tree, nullptr, &progress); });
        state.counters["nodes"] = double(loadedTree(engine, folders).size());
    });
}

void scanningBuild(benchmark::State& state, TBenchEngine engine, int folders) {
    guarded(state, [&] {
        TConnInfo& c = benchDb(engine, folders).conn();
        TSilentProgress progress;
        measureTreeBuilds(state, engine, folders, true,
                          [&](TFolderTree& tree) { TScanningBuild(tree, ReadFolderNodes(c), progress).build(); });
    });
}

void userLevelsRaw(benchmark::State& state, TBenchEngine engine, int folders, qint32 user) {
    guarded(state, [&] {
        TBenchDb& db = benchDb(engine, folders);
        TFolderTree& tree = loadedTree(engine, folders);
        const QList<TStatement> statements = noted([&] { LoadUserQx(db.conn(), user, tree); });
        qsizetype rows = 0;
        for (auto _ : state)
            rows = readBare(db.bare(), statements.value(0));
        state.counters["rows"] = double(rows);
    });
}

void userLevels(benchmark::State& state, TBenchEngine engine, int folders, qint32 user) {
    guarded(state, [&] {
        TBenchDb& db = benchDb(engine, folders);
        TFolderTree& tree = loadedTree(engine, folders);
        size_t set = 0;
        for (auto _ : state)
            set = LoadUserQx(db.conn(), user, tree).size();
        state.counters["nodes set"] = double(set);
    });
}

constexpr int ChangedNodes = 10000;

// Up to ChangedNodes nodes spread over the tree get new levels for the busiest user: inheriting, own levels and no
// right in turn, each marked as changed.
void changeLevels(TConnInfo& c, TFolderTree& tree) {
    ResetTreeQx(tree);
    LoadUserQx(c, BusiestUserID, tree);
    const std::vector<TFolderNode*> nodes = tree.nodes();
    const size_t count = std::min(nodes.size(), size_t(ChangedNodes));
    constexpr std::array<TQXLevel, 5> levels = {TQXLevel::QxInherited, TQXLevel::QxRead, TQXLevel::QxEdit,
                                                TQXLevel::QxNone, TQXLevel::QxFull};
    for (size_t i = 0; i < count; ++i) {
        TFolderNode* node = nodes[i * nodes.size() / count];
        SetNodeQx(node, levels[i % levels.size()]);
        SetQxModified(node, true);
    }
}

// Each save runs in a transaction that is rolled back outside the measured time, so that every run starts from the
// same rows.
template <typename Save> void measureSaves(benchmark::State& state, TConnInfo& c, Save save) {
    for (auto _ : state) {
        StartTrans(c);
        save();
        state.PauseTiming();
        RollbackTrans(c);
        state.ResumeTiming();
    }
}

void saveBare(benchmark::State& state, TBenchEngine engine, int folders) {
    guarded(state, [&] {
        TConnInfo& c = benchDb(engine, folders).conn();
        TFolderTree& tree = loadedTree(engine, folders);
        changeLevels(c, tree);
        StartTrans(c);
        const QList<TStatement> statements = noted([&] { SaveUserQx(c, BusiestUserID, tree); });
        RollbackTrans(c);
        measureSaves(state, c, [&] {
            for (const TStatement& s : statements)
                c.Conn->exec(s.Sql, s.Params);
        });
        state.counters["statements"] = double(statements.size());
    });
}

void save(benchmark::State& state, TBenchEngine engine, int folders) {
    guarded(state, [&] {
        TConnInfo& c = benchDb(engine, folders).conn();
        TFolderTree& tree = loadedTree(engine, folders);
        changeLevels(c, tree);
        measureSaves(state, c, [&] { SaveUserQx(c, BusiestUserID, tree); });
        state.counters["changed"] = double(std::min(tree.size(), ChangedNodes));
    });
}

// One of the folders with the most folders above it.
qint32 deepestFolder(const TFolderTree& tree) {
    qint32 deepest = RootFolderID;
    int most = 0;
    tree.forEach([&](TFolderNode* node) {
        int depth = 0;
        for (const TFolderNode* up = node->parent(); up; up = up->parent())
            ++depth;
        if (depth > most) {
            most = depth;
            deepest = node->Data.DBID;
        }
    });
    return deepest;
}

void report(benchmark::State& state, TBenchEngine engine, int folders, TQxReportKind kind) {
    guarded(state, [&] {
        TConnInfo& c = benchDb(engine, folders).conn();
        TFolderTree& tree = loadedTree(engine, folders);
        const qint32 id = kind == TQxReportKind::User ? BusiestUserID : deepestFolder(tree);
        qsizetype rows = 0;
        for (auto _ : state) {
            const TCommandResultWith<TQxReport> made = MakeQxReport(c, tree, kind, id);
            if (!made.done())
                throw EDatabaseError(made.texts().join(u'\n'));
            benchmark::DoNotOptimize(QxReportCsv(made.Value));
            rows = made.Value.Rows.size();
        }
        state.counters["rows"] = double(rows);
    });
}

// ------------------------------------------------------------------------------------------------------------------
// Registration and the ratios

// A user with a few hundred own rows at 100,000 folders, where the busiest has twenty thousand.
constexpr qint32 TypicalUserID = 150;

QString measurementName(const char* what, TBenchEngine engine, int folders) {
    return QStringLiteral("%1/%2/%3").arg(QLatin1String(what), EngineLabel(engine)).arg(folders);
}

// Each measurement is repeated and its median compared, the repetitions of all measurements in a random order, so
// that other work on the machine disturbs the two sides of a ratio alike; the scanning build from 100,000 folders on
// runs once, as one run takes half a minute.
// The measurements' kinds in the order they are registered, for the summary.
QStringList& MeasurementKinds() {
    static QStringList kinds;
    return kinds;
}

void registerFor(TBenchEngine engine, int folders) {
    const auto add = [&](const char* what, auto function) {
        if (!MeasurementKinds().contains(QLatin1String(what)))
            MeasurementKinds().append(QLatin1String(what));
        const bool once = QLatin1String(what) == QLatin1String("ScanningBuild") && folders >= 100000;
        return benchmark::RegisterBenchmark(measurementName(what, engine, folders).toUtf8().constData(), function)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Repetitions(once ? 1 : 5)
            ->ReportAggregatesOnly(!once);
    };
    add("RawFetch", [=](benchmark::State& s) { rawFetch(s, engine, folders); });
    add("ConnectionFetch", [=](benchmark::State& s) { connectionFetch(s, engine, folders); });
    add("Records", [=](benchmark::State& s) { records(s, engine, folders); });
    add("TreeLoad", [=](benchmark::State& s) { treeLoad(s, engine, folders); });
    add("ScanningBuild", [=](benchmark::State& s) { scanningBuild(s, engine, folders); });
    for (const auto& [label, user] : {std::pair{"Busiest", BusiestUserID}, std::pair{"Typical", TypicalUserID}}) {
        add((QByteArray("UserLevelsRaw") + label).constData(),
            [=](benchmark::State& s) { userLevelsRaw(s, engine, folders, user); });
        add((QByteArray("UserLevels") + label).constData(),
            [=](benchmark::State& s) { userLevels(s, engine, folders, user); });
    }
    add("SaveBare", [=](benchmark::State& s) { saveBare(s, engine, folders); });
    add("Save", [=](benchmark::State& s) { save(s, engine, folders); });
    add("UserReport", [=](benchmark::State& s) { report(s, engine, folders, TQxReportKind::User); });
    add("FolderReport", [=](benchmark::State& s) { report(s, engine, folders, TQxReportKind::Folder); });
}

// Keeps the seconds per iteration of every measurement while the console reporter prints them.
class TKeepingReporter : public benchmark::ConsoleReporter {
public:
    // Plain text: the output is kept in files and the README.
    TKeepingReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median)
                continue;
            const QString name = QString::fromStdString(run.run_name.function_name);
            if (median || !FSeconds.contains(name))
                FSeconds[name] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
    }
    std::optional<double> seconds(const QString& name) const {
        const auto it = FSeconds.find(name);
        return it == FSeconds.end() ? std::nullopt : std::optional(it->second);
    }

private:
    std::map<QString, double> FSeconds;
};

struct TRatio {
    const char* Title;
    const char* Slow; // measured over
    const char* Fast;
    const char* Target; // nothing: shown for what it tells
    bool AtMost;        // the target is an upper bound
    double Bound;
};

const TRatio Ratios[] = {
    {"tree load / raw fetch", "TreeLoad", "RawFetch", "<= 1.5x", true, 1.5},
    {"connection fetch / raw fetch", "ConnectionFetch", "RawFetch", nullptr, true, 0},
    {"node records / raw fetch", "Records", "RawFetch", nullptr, true, 0},
    {"scanning build / tree load", "ScanningBuild", "TreeLoad", ">= 100x", false, 100},
    {"user levels / raw (busiest user)", "UserLevelsBusiest", "UserLevelsRawBusiest", "<= 1.5x", true, 1.5},
    {"user levels / raw (typical user)", "UserLevelsTypical", "UserLevelsRawTypical", "<= 1.5x", true, 1.5},
    {"save / bare statements", "Save", "SaveBare", "<= 2x", true, 2},
};

// The medians in milliseconds, one line per measurement and engine.
void printMedians(const TKeepingReporter& kept, const std::vector<TBenchEngine>& engines,
                  const std::vector<int>& sizes) {
    std::printf("\nMedians of this run, ms\n%-22s %-8s", "", "");
    for (int folders : sizes)
        std::printf(" %12d", folders);
    std::printf("\n");
    for (const QString& kind : MeasurementKinds()) {
        for (TBenchEngine engine : engines) {
            std::printf("%-22s %-8s", qPrintable(kind), qPrintable(EngineLabel(engine)));
            for (int folders : sizes) {
                const std::optional<double> s =
                    kept.seconds(measurementName(kind.toLatin1().constData(), engine, folders));
                if (s)
                    std::printf(" %12.3f", *s * 1000);
                else
                    std::printf(" %12s", "-");
            }
            std::printf("\n");
        }
    }
}

void printRatios(const TKeepingReporter& kept, const std::vector<TBenchEngine>& engines,
                 const std::vector<int>& sizes) {
    std::printf("\nRatios of this run (the targets hold at %d folders)\n", sizes.back());
    std::printf("%-34s %9s", "", "folders");
    for (TBenchEngine engine : engines)
        std::printf(" %12s", qPrintable(EngineLabel(engine)));
    std::printf("   target\n");
    for (const TRatio& ratio : Ratios) {
        for (int folders : sizes) {
            std::printf("%-34s %9d", ratio.Title, folders);
            bool allMet = true, anyMeasured = false;
            for (TBenchEngine engine : engines) {
                const std::optional<double> slow = kept.seconds(measurementName(ratio.Slow, engine, folders));
                const std::optional<double> fast = kept.seconds(measurementName(ratio.Fast, engine, folders));
                if (!slow || !fast) {
                    std::printf(" %12s", "-");
                    continue;
                }
                const double value = *slow / *fast;
                anyMeasured = true;
                allMet = allMet && (ratio.AtMost ? value <= ratio.Bound : value >= ratio.Bound);
                std::printf(" %10.2fx ", value);
            }
            const bool judged = ratio.Target && anyMeasured && folders == sizes.back();
            std::printf("   %s%s\n", judged ? ratio.Target : "", judged ? (allMet ? "  met" : "  MISSED") : "");
        }
    }
}

std::vector<int> parseSizes(const QString& text) {
    std::vector<int> sizes;
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts))
        if (const int n = part.toInt(); n > 0)
            sizes.push_back(n);
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Nothing of the measurements reaches the user's own settings.
    qputenv("QPW_REGISTRY_FILE", FilesDir().filePath(QStringLiteral("registry.reg")).toLocal8Bit());

    std::vector<int> sizes = {1000, 10000, 100000};
    char interleaving[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> benchmarkArgs = {argv[0], interleaving};
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QStringLiteral("--folders=")))
            sizes = parseSizes(arg.mid(10));
        else
            benchmarkArgs.push_back(argv[i]);
    }
    int benchmarkArgc = int(benchmarkArgs.size());
    benchmark::Initialize(&benchmarkArgc, benchmarkArgs.data());

    InitializeAtLoad();
    SetBackendFactory([](const TDBInfo& info, bool createFile) -> std::unique_ptr<TDbBackend> {
        return std::make_unique<TNotingBackend>(MakeEngineBackend(info, createFile));
    });
    std::vector<TBenchEngine> engines = {TBenchEngine::SQLite};
    if (MariaDbServerInfo())
        engines.push_back(TBenchEngine::MariaDB);
    for (TBenchEngine engine : engines)
        for (int folders : sizes)
            registerFor(engine, folders);

    TKeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (!sizes.empty()) {
        printMedians(reporter, engines, sizes);
        printRatios(reporter, engines, sizes);
    }
    benchmark::Shutdown();
    Databases().clear();
    SetBackendFactory({});
    FinalizeAtExit();
    return 0;
}
