/*
 * Creates a benchmark product database at a place and fills it with generated rows that depend
 * only on the shape. MakeProductDatabase removes any earlier copy, creates the empty MariaDB
 * database through a server connection, and has the product's creation code make the tables under
 * the place's own role (TCreationScope). It then opens a TBareConnection on the new database and
 * fills it in one transaction. Every value comes from one TShapeRandom seeded from the shape and
 * drawn in a fixed order: folder plan, groups, users, folders, rights. Moving or adding a draw
 * therefore changes every row after it. TRowWriter turns the rows into multi-row prepared inserts.
 */
#include "ProductDbGenerator.h"

#include "db/DBConnPoolFunc.h"
#include "permissions/FolderTree.h"
#include "permissions/QxTypes.h"
#include "schema/DBCreate.h"
#include "security/SecurityFunc.h"
#include "support/DateTimeFunc.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <array>
#include <numeric>
#include <random>
#include <vector>

QString EngineLabel(TBenchEngine engine) {
    return engine == TBenchEngine::SQLite ? QStringLiteral("SQLite") : QStringLiteral("MariaDB");
}

std::optional<TDBInfo> MariaDbServerInfo() {
    // Exactly four colon-separated parts are needed, so a password containing a colon gives no
    // server. A port that is not a number becomes 0. DBName stays empty, so the connection reaches
    // the server without choosing a database.
    const QStringList parts = qEnvironmentVariable("QPW_TEST_MARIADB").split(u':');
    if (parts.size() != 4)
        return std::nullopt;
    TDBInfo d;
    d.DBType = dbtMySQL;
    d.ServerName = parts[0];
    d.Port = parts[1].toInt();
    d.UserName = parts[2];
    d.UserPassword = parts[3];
    return d;
}

TDBInfo TBenchPlace::info() const {
    TDBInfo d;
    if (Engine == TBenchEngine::MariaDB) {
        // Without a configured server this falls back to a default TDBInfo, so only the type and
        // the name are set.
        d = MariaDbServerInfo().value_or(TDBInfo());
        d.DBType = dbtMySQL;
    } else {
        d.DBType = dbtAccess;
        d.SqliteFormat = true;
    }
    d.DBName = Name;
    return d;
}

QString TBenchPlace::roleName() const {
    return Engine == TBenchEngine::MariaDB ? QStringLiteral("qpwrole_") + Name : QString();
}

TBareConnection::TBareConnection(const TDBInfo& info) {
    // Qt identifies connections by name, so the atomic counter gives each bare connection a unique
    // name and several can be open side by side.
    static QAtomicInt counter;
    FName = QStringLiteral("qpw_bench_%1").arg(counter.fetchAndAddRelaxed(1));
    const bool server = info.DBType == dbtMySQL;
    QSqlDatabase d = QSqlDatabase::addDatabase(server ? QStringLiteral("QMYSQL") : QStringLiteral("QSQLITE"), FName);
    d.setDatabaseName(info.DBName);
    if (server) {
        d.setHostName(info.ServerName);
        d.setPort(info.Port);
        d.setUserName(info.UserName);
        d.setPassword(info.UserPassword);
    }
    if (!d.open())
        throw EDatabaseError(d.lastError().text());
    // The console's own connection talks utf8mb4; so must a connection that writes the same names beside it.
    if (server)
        exec(QStringLiteral("SET NAMES utf8mb4"));
}

TBareConnection::~TBareConnection() {
    // database(FName, false) fetches the connection without reopening it. Copies returned by db()
    // should be gone by now, as Qt warns when a connection still in use is removed.
    QSqlDatabase::database(FName, false).close();
    QSqlDatabase::removeDatabase(FName);
}

QSqlDatabase TBareConnection::db() const { return QSqlDatabase::database(FName, false); }

void TBareConnection::exec(const QString& sql) {
    QSqlQuery q(db());
    if (!q.exec(sql))
        throw EDatabaseError(sql + QStringLiteral(": ") + q.lastError().text());
}

namespace {

// Rows of one table written through a prepared statement of many rows, prepared once and bound again for every
// batch: a server then gets one round trip per batch instead of one per row.
class TRowWriter {
public:
    // FBatchRows is 999 divided by the column count. For example, the 17 folder columns give 58
    // rows (986 values), the three qx columns 333 rows and the two dw columns 499 rows.
    TRowWriter(const QSqlDatabase& db, const QString& table, const QStringList& columns)
        : FDb(db), FTable(table), FColumns(columns), FBatchRows(MaxValues / int(columns.size())), FFull(db) {}

    void add(const QVariantList& row) {
        FPending.append(row);
        // FPending is a flat list of values, so a batch is full when it holds FBatchRows times the
        // column count.
        if (FPending.size() < qsizetype(FBatchRows) * FColumns.size())
            return;
        // The full-batch statement is prepared only once a full batch exists; a table with fewer
        // rows never prepares it.
        if (!FFullPrepared) {
            prepare(FFull, FBatchRows);
            FFullPrepared = true;
        }
        write(FFull);
    }
    // Writes the rows of the last, shorter batch.
    void finish() {
        if (FPending.isEmpty())
            return;
        QSqlQuery rest(FDb);
        // The remainder gets a statement of its own size. With 1,000 folders, 17 full batches of
        // 58 write 986 rows and leave 14 for this one.
        prepare(rest, int(FPending.size() / FColumns.size()));
        write(rest);
    }

private:
    // The fewest bound values per statement that every engine's build takes (older SQLite builds stop at 999).
    static constexpr int MaxValues = 999;

    void prepare(QSqlQuery& q, int rows) const {
        // One row's placeholder group, such as "(?,?,?)" for three columns.
        const QString one = u'(' + QStringList(FColumns.size(), QStringLiteral("?")).join(u',') + u')';
        const QString sql = QStringLiteral("insert into %1(%2) values ").arg(FTable, FColumns.join(u',')) +
                            QStringList(rows, one).join(u',');
        if (!q.prepare(sql))
            throw EDatabaseError(FTable + QStringLiteral(": ") + q.lastError().text());
    }
    void write(QSqlQuery& q) {
        // Row r, column c sits at index r times the column count plus c, which matches the order
        // of the placeholders in the prepared text.
        for (qsizetype i = 0; i < FPending.size(); ++i)
            q.bindValue(int(i), FPending[i]);
        if (!q.exec())
            throw EDatabaseError(FTable + QStringLiteral(": ") + q.lastError().text());
        // Clearing lets the next batch bind again from index 0.
        FPending.clear();
    }

    QSqlDatabase FDb;
    QString FTable;
    QStringList FColumns;
    int FBatchRows;
    QSqlQuery FFull;
    bool FFullPrepared = false;
    QVariantList FPending;
};

// A fixed generator: std::mt19937 gives the same numbers with every standard library.
class TShapeRandom {
public:
    explicit TShapeRandom(quint32 seed) : FGen(seed) {}
    // Returns 0 to n-1, so n must be positive.
    int below(int n) { return int(FGen() % quint32(n)); }
    bool percent(int p) { return below(100) < p; }
    template <typename T, size_t N> const T& pick(const std::array<T, N>& items) { return items[size_t(below(N))]; }

private:
    std::mt19937 FGen;
};

// How many of a hundred folders lie at each depth below the root (1 to 12): most of them in the middle.
constexpr std::array<int, 12> DepthWeights = {1, 3, 7, 12, 16, 17, 15, 11, 8, 5, 3, 2};

const std::array<const char16_t*, 16> EnglishWords = {
    u"Contracts", u"invoices", u"Reports", u"meeting minutes", u"Designs",   u"archive", u"Customers", u"projects",
    u"HR",        u"budget",   u"Drafts",  u"quality",         u"SUPPLIERS", u"legal",   u"Templates", u"scans"};
const std::array<const char16_t*, 10> ChineseWords = {u"合同", u"报告",     u"设计文档", u"会议纪要", u"档案",
                                                      u"发票", u"客户资料", u"预算",     u"供应商",   u"模板"};

// Names as people type them: letter case of every kind, numbers and years, one in seven in Chinese.
QString folderName(TShapeRandom& random) {
    // A number from 1 to 2000 feeds both name forms.
    const int number = 1 + random.below(2000);
    if (random.percent(14))
        return QStringLiteral("%1年%2").arg(2000 + number % 27).arg(QString::fromUtf16(random.pick(ChineseWords)));
    QString word = QString::fromUtf16(random.pick(EnglishWords));
    // Cases 2 and 3 keep the word's listed case, so half the English names keep it, a quarter are
    // lower case and a quarter upper case.
    switch (random.below(4)) {
    case 0:
        word = word.toLower();
        break;
    case 1:
        word = word.toUpper();
        break;
    default:
        break;
    }
    return QStringLiteral("%1 %2").arg(word).arg(number);
}

struct TPlannedFolder {
    qint32 Id;
    qint32 Parent;
    int Level;
};

int drawDepth(TShapeRandom& random) {
    // The weights add up to 100, so the roll is 0 to 99 and each weight is a percentage. For
    // example, a roll of 12 passes depth 1 (12-1=11), depth 2 (11-3=8) and depth 3 (8-7=1), then
    // stops at 1<12 and returns 4.
    int roll = random.below(std::accumulate(DepthWeights.begin(), DepthWeights.end(), 0));
    size_t depth = 0;
    while (roll >= DepthWeights[depth])
        roll -= DepthWeights[depth++];
    return int(depth) + 1;
}

// Every folder hangs below one made before it, at a depth drawn from DepthWeights (or nearer the root while that
// depth has no parents yet).
std::vector<TPlannedFolder> planFolders(TShapeRandom& random, int count) {
    // byLevel[n] holds the ids placed at level n, with the root alone at index 0. There are 13
    // entries so that level 12 can hold children.
    std::vector<std::vector<qint32>> byLevel(DepthWeights.size() + 1);
    byLevel[0].push_back(RootFolderID);
    std::vector<TPlannedFolder> folders;
    folders.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        int level = drawDepth(random);
        // byLevel[0] always holds the root, so this walk toward the root ends at level 1 at the
        // latest. For example, the first folder always goes directly below the root.
        while (byLevel[size_t(level - 1)].empty())
            --level;
        const std::vector<qint32>& parents = byLevel[size_t(level - 1)];
        // Ordinary folder ids follow the system folders consecutively, in plan order.
        const qint32 id = LastSystemFolderID + 1 + i;
        // The parent is chosen uniformly among all folders one level up made so far.
        folders.push_back({id, parents[size_t(random.below(int(parents.size())))], level});
        byLevel[size_t(level)].push_back(id);
    }
    return folders;
}

void writeGroupsAndUsers(const QSqlDatabase& db, TShapeRandom& random, const TFolderDbShape& shape) {
    TRowWriter groups(db, QStringLiteral("dw"), {QStringLiteral("unitid"), QStringLiteral("unit")});
    // Group ids run from 2 to Groups+1; every third one gets a Chinese name.
    for (int g = 2; g <= shape.Groups + 1; ++g)
        groups.add({g, g % 3 == 0 ? QStringLiteral("部门 %1").arg(g) : QStringLiteral("Department %1").arg(g)});
    groups.finish();
    TRowWriter users(
        db, QStringLiteral("czy"),
        {QStringLiteral("userid"), QStringLiteral("loginname"), QStringLiteral("username"), QStringLiteral("unitid")});
    for (int u = 1; u <= shape.Users; ++u)
        users.add({u, QStringLiteral("user%1").arg(u, 4, 10, QLatin1Char('0')),
                   u % 5 == 0 ? QStringLiteral("张伟%1").arg(u) : QStringLiteral("User %1").arg(u),
                   1 + random.below(shape.Groups + 1)});
    users.finish();
}

void writeFolders(const QSqlDatabase& db, TShapeRandom& random, const std::vector<TPlannedFolder>& folders,
                  TFolderDbContents& contents) {
    TRowWriter writer(db, QStringLiteral("folders"),
                      QStringLiteral("folderid,flevel,foldername,fatherfolderid,folderauthor,keywords,createddate,"
                                     "createdtime,updateddate,updatedtime,iconid,kz1,kz2,mindex,foldertype,"
                                     "foldervisible,recycled")
                          .split(u','));
    const QDateTime first(QDate(2012, 1, 1), QTime(8, 0));
    const QString empty = QStringLiteral("");
    for (const TPlannedFolder& f : folders) {
        // Creation falls within about 14 years after 2012-01-01 08:00, with up to 36,000 seconds
        // added, so times lie between 08:00 and just before 18:00.
        const QDateTime created = first.addSecs(qint64(random.below(14 * 365)) * 86400 + random.below(36000));
        const QDateTime updated = created.addSecs(qint64(random.below(400)) * 86400);
        // About one folder in a hundred gets foldervisible 0.
        const bool hidden = random.percent(1);
        contents.HiddenFolders += hidden ? 1 : 0;
        // mindex repeats the id, so sibling order follows creation order.
        writer.add({f.Id, f.Level, folderName(random), f.Parent, empty, empty, DateToInt(0, created),
                    TimeToInt(created), DateToInt(0, updated), TimeToInt(updated), 0, empty, empty, f.Id,
                    int(OrdinaryFolderType), hidden ? 0 : 1, 0});
    }
    writer.finish();
    contents.Folders = int(folders.size());
}

// One to five users other than the busiest, each once.
std::vector<int> otherUsers(TShapeRandom& random, int users) {
    std::vector<int> chosen;
    // The target count of 1 to 5 is fixed once, and draws repeat until that many distinct users
    // are chosen.
    for (const int count = 1 + random.below(5); int(chosen.size()) < count;) {
        // Drawn from 2 to users, so BusiestUserID (1) is never among them.
        const int user = 2 + random.below(users - 1);
        if (std::find(chosen.begin(), chosen.end(), user) == chosen.end())
            chosen.push_back(user);
    }
    return chosen;
}

// One folder in ten inherits (the marker), two carry own rows: the busiest user's and those of a few others.
void writeRights(const QSqlDatabase& db, TShapeRandom& random, const std::vector<TPlannedFolder>& folders,
                 const TFolderDbShape& shape, TFolderDbContents& contents) {
    // Repeated entries weight the draw: QxEdit comes up three times in eight and QxRead twice.
    constexpr std::array<TQXLevel, 8> levels = {TQXLevel::QxList, TQXLevel::QxRead,     TQXLevel::QxRead,
                                                TQXLevel::QxEdit, TQXLevel::QxEditMemo, TQXLevel::QxEdit,
                                                TQXLevel::QxEdit, TQXLevel::QxFull};
    TRowWriter writer(db, QStringLiteral("qx"),
                      {QStringLiteral("userid"), QStringLiteral("folderid"), QStringLiteral("qx")});
    const auto own = [&](qint32 user, qint32 folder, TQXLevel level) {
        writer.add({user, folder, int(level)});
        ++contents.OwnRows;
        contents.BusiestUserRows += user == BusiestUserID ? 1 : 0;
    };
    // The busiest user holds QxFull on the root as well.
    own(BusiestUserID, RootFolderID, TQXLevel::QxFull);
    for (const TPlannedFolder& f : folders) {
        const int roll = random.below(100);
        // A roll below 10 (10%) writes the marker and a roll from 10 to 29 (20%) writes own rows;
        // the other 70% of folders get no qx row.
        if (roll < 10) {
            // The marker row uses userid -1 and is not counted among OwnRows.
            writer.add({-1, f.Id, int(TQXLevel::QxInherited)});
            ++contents.MarkedFolders;
        } else if (roll < 30) {
            own(BusiestUserID, f.Id, TQXLevel::QxFull);
            for (int user : otherUsers(random, shape.Users))
                own(user, f.Id, random.pick(levels));
            ++contents.OwnRightFolders;
        }
    }
    writer.finish();
}

void fillRows(TBareConnection& bare, const TFolderDbShape& shape, TFolderDbContents& contents) {
    QSqlDatabase db = bare.db();
    TShapeRandom random(shape.Seed);
    // The plan is drawn before the transaction and before any other draw, so its random numbers
    // come first.
    const std::vector<TPlannedFolder> folders = planFolders(random, shape.Folders);
    if (!db.transaction())
        throw EDatabaseError(db.lastError().text());
    try {
        writeGroupsAndUsers(db, random, shape);
        writeFolders(db, random, folders, contents);
        writeRights(db, random, folders, shape, contents);
        if (!db.commit())
            throw EDatabaseError(db.lastError().text());
    } catch (...) {
        // Rolling back before rethrowing leaves no partly written rows behind on any failure.
        db.rollback();
        throw;
    }
}

// The product's role for as long as the creation runs: a role of the place's own where the engine has roles.
class TCreationScope {
public:
    explicit TCreationScope(const TBenchPlace& place)
        : FRole(place.roleName().isEmpty() ? RoleName() : SetRoleName(place.roleName())) {}
    ~TCreationScope() { SetRoleName(FRole); }
    TCreationScope(const TCreationScope&) = delete;
    TCreationScope& operator=(const TCreationScope&) = delete;

private:
    QString FRole;
};

void createProductTables(const TBenchPlace& place) {
    TDBInfo d = place.info();
    TConnInfoPtr c = AddConnInfo(d, true);
    QString error;
    if (!OpenDB(c, d, {.SkipLookups = true, .MustExist = false}, error))
        throw EDatabaseError(error);
    TCommandResult result;
    {
        // The scope ends before the connection closes, so the role is restored even if
        // CreateProductDatabase throws.
        TCreationScope scope(place);
        result = CreateProductDatabase(*c);
    }
    c->Close();
    RemoveConnInfo(c);
    // The result is checked only after the connection info is removed, so a failed creation leaves
    // no registered connection.
    if (!result.done())
        throw EDatabaseError(result.texts().join(u'\n'));
}

} // namespace

TFolderDbContents MakeProductDatabase(const TBenchPlace& place, const TFolderDbShape& shape) {
    QElapsedTimer clock;
    clock.start();
    // Removing first lets a rerun with the same name start from nothing.
    RemoveProductDatabase(place);
    if (place.Engine == TBenchEngine::MariaDB)
        TBareConnection(MariaDbServerInfo().value_or(TDBInfo())).exec(QStringLiteral("CREATE DATABASE ") + place.Name);
    createProductTables(place);
    TFolderDbContents contents;
    {
        // The bare connection is closed when this block ends, before the time is read.
        TBareConnection bare(place.info());
        fillRows(bare, shape, contents);
    }
    // The time covers removal, creation and filling together.
    contents.Seconds = double(clock.elapsed()) / 1000;
    return contents;
}

void RemoveProductDatabase(const TBenchPlace& place) {
    if (place.Engine == TBenchEngine::SQLite) {
        // Besides the file itself, any rollback journal is removed too. A missing file only makes
        // QFile::remove return false, which is ignored.
        QFile::remove(place.Name);
        QFile::remove(place.Name + QStringLiteral("-journal"));
        return;
    }
    TBareConnection admin(MariaDbServerInfo().value_or(TDBInfo()));
    // IF EXISTS makes a missing database or role no error.
    admin.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + place.Name);
    admin.exec(QStringLiteral("DROP ROLE IF EXISTS ") + place.roleName());
}
