/*
 * Keeps one process-wide list of shared connection objects, plus the current one, in
 * function-local statics. Entry 0 is the work object that InitDBPool makes; the other entries are
 * the history, and every lookup, count and removal skips entry 0. OpenDB copies a description into
 * an object, connects, and for recorded objects of engines with product tables reads the login's
 * user id and the dbinfo variables. On failure it keeps or drops the entry. Whatever the outcome,
 * it re-sorts the history by LastOpenTime through recencyOrder, which LimitDBHistory also uses to
 * rank file and server entries separately.
 */
#include "DBConnPoolFunc.h"

#include <QFileInfo>

#include <algorithm>
#include <numeric>

namespace {

// Engines whose databases carry the product's user and variable tables.
bool hasProductTables(const TDBInfo& d) {
    // AccessFile and Unsupported are left out; a type-0 file in SQLite format counts here because
    // engine() reports it as Sqlite.
    return d.engine() != TDbEngine::AccessFile && d.engine() != TDbEngine::Unsupported;
}

// CheckTable answers 1 and 2 set the id directly (-1 unknown, -9) without querying; any other
// answer looks the login name up, and no matching row leaves -1.
void LookupUserID(TConnInfo& c, const TDBInfo& d) {
    switch (CheckTable(c, QStringLiteral("czy"))) {
    case 1:
        c.DBInfo.UserID = -1;
        return;
    case 2:
        c.DBInfo.UserID = -9;
        return;
    }
    TMyQuery q(*c.Conn);
    OpenSQLText(q, QStringLiteral("select * from czy where loginname=?"), false, {d.UserName});
    c.DBInfo.UserID = q.eof() ? -1 : q.asInteger(QStringLiteral("userid"));
}

// The list is cleared first, so a database without a dbinfo table leaves it empty; each row
// becomes one escaped line with Changed off.
void LoadVarList(TConnInfo& c) {
    c.VarList.clear();
    if (CheckTable(c, QStringLiteral("dbinfo")) != 0)
        return;
    TMyQuery q(*c.Conn);
    OpenSQLText(q, QStringLiteral("select * from dbinfo"), false);
    for (; !q.eof(); q.next()) {
        TVarInfo v;
        v.VValue = q.asString(QStringLiteral("vvalue"));
        v.VInfo = q.asString(QStringLiteral("vinfo"));
        // Only the low byte counts: 1 reads as read-only, 256 does not.
        v.ReadOnly = (q.asInteger(QStringLiteral("vreadonly")) & 0xff) != 0;
        v.VName = q.asString(QStringLiteral("vname"));
        v.VType = quint8(q.asInteger(QStringLiteral("vtype")));
        v.ID = q.asInteger(QStringLiteral("id"));
        c.VarList.append(VarInfoToLine(v));
    }
}

// The ranks of entries by last use: later first; among equal times the entry that stood later first.
QList<int> recencyOrder(const QList<std::pair<int, QDateTime>>& items) {
    QList<int> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    // Later times rank first, and a tie puts the higher index first: times (t1, t2, t2) with t2
    // later give the order [2, 1, 0].
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (items[a].second != items[b].second)
            return items[a].second > items[b].second;
        return a > b;
    });
    return order;
}

} // namespace

TConnInfoArr& DBPool() {
    static TConnInfoArr pool;
    return pool;
}

// Null before InitDBPool or after FreeDBPool.
TConnInfoPtr WorkConnInfo() { return DBPool().isEmpty() ? nullptr : DBPool().first(); }

TConnInfoPtr& CurConnInfo() {
    static TConnInfoPtr current;
    return current;
}

void InitDBPool() {
    // Freeing first means a second call closes the old entries and leaves exactly one work entry.
    FreeDBPool();
    auto work = std::make_shared<TConnInfo>();
    work->RecordHistory = false;
    DBPool().append(work);
}

void FreeDBPool() {
    // The current pointer is dropped before the entries close, so it cannot outlive the pool's
    // clear.
    CurConnInfo().reset();
    for (const TConnInfoPtr& c : DBPool())
        c->Close();
    DBPool().clear();
}

bool IsInDBPool(const TConnInfo* c) {
    return std::any_of(DBPool().cbegin(), DBPool().cend(), [c](const TConnInfoPtr& p) { return p.get() == c; });
}

bool OpenDB(const TConnInfoPtr& c, TDBInfo& d, const TOpenOptions& options, TOpenError& error) {
    // Cleared up front so that a success hands back an empty error.
    error = TOpenError();
    bool result = false;
    try {
        c->Close();
        // An SQLite file takes no password.
        if (d.DBType == dbtAccess && d.SqliteFormat)
            d.UserPassword.clear();
        // Only the connection fields are copied; the object's DBVer and DBConfig stay as they
        // were, and UserID goes back to -1 until LookupUserID runs.
        c->DBInfo.DBType = d.DBType;
        c->DBInfo.ServerName = d.ServerName;
        c->DBInfo.DBName = d.DBName;
        c->DBInfo.Port = d.Port;
        c->DBInfo.UserName = d.UserName;
        c->DBInfo.UserPassword = d.UserPassword;
        c->DBInfo.SqliteFormat = d.SqliteFormat;
        c->DBInfo.UserID = -1;
        c->RecordHistory = options.RecordHistory;

        const bool sqliteFile = d.engine() == TDbEngine::Sqlite;
        // The option is removed on every open, so a force-create set by an earlier open never
        // reaches an existing file or a file that must exist.
        c->Conn->options().removeAll(QStringLiteral("ForceCreateDatabase=True"));
        if (sqliteFile && !QFileInfo::exists(LiteralFilePath(d.DBName))) {
            if (options.MustExist) {
                // This early return leaves the object in the pool whatever its RecordHistory,
                // unlike a connect failure.
                error = DescribeMissingFile(d);
                SortDBPool();
                return false;
            }
            c->Conn->options().append(QStringLiteral("ForceCreateDatabase=True"));
        }
        c->ConnectNow();
        result = true;
        if (!options.SkipLookups && options.RecordHistory && hasProductTables(d)) {
            LookupUserID(*c, d);
            LoadVarList(*c);
        }
    } catch (const EDatabaseError& e) {
        error = DescribeConnectFailure(d, e);
        // RecordHistory was just set from options, so an object opened for history, or the work
        // object, stays with ActiveWhenExit off; any other object is removed from the pool.
        if (c->RecordHistory || c == WorkConnInfo())
            c->ActiveWhenExit = false;
        else
            RemoveConnInfo(c);
    }
    // Closing and connecting marked the object's time of last use.
    SortDBPool();
    return result;
}

// Same call; joined() gives the sentence, then the details on a line of their own.
bool OpenDB(const TConnInfoPtr& c, TDBInfo& d, const TOpenOptions& options, QString& errorMsg) {
    TOpenError error;
    const bool opened = OpenDB(c, d, options, error);
    errorMsg = error.joined();
    return opened;
}

void ReloadVarList(TConnInfo& c) { LoadVarList(c); }

TConnInfoPtr FindConnInfo(const TDBInfo& d) {
    // Files match by exact, case-sensitive path; server databases by type and server name only, so
    // port and database name do not tell two entries apart.
    for (qsizetype i = 1; i < DBPool().size(); ++i) {
        const TConnInfoPtr& c = DBPool()[i];
        const TDBInfo& e = c->DBInfo;
        if (e.isFile() ? (d.isFile() && e.DBName == d.DBName) : (e.DBType == d.DBType && e.ServerName == d.ServerName))
            return c;
    }
    return nullptr;
}

TConnInfoPtr AddConnInfo(const TDBInfo& d, bool alwaysNew) {
    if (!alwaysNew) {
        if (TConnInfoPtr found = FindConnInfo(d)) {
            // The found entry takes all of d, including UserID and DBVer.
            found->DBInfo = d;
            return found;
        }
    }
    auto c = std::make_shared<TConnInfo>();
    // A new entry is not remembered until AddFileHistory or AddServerHistory marks it; its use
    // time starts now.
    c->RecordHistory = false;
    c->DBInfo = d;
    c->LastOpenTime = QDateTime::currentDateTime();
    DBPool().append(c);
    return c;
}

TConnInfoPtr FindFileConnInfo(const QString& path) {
    for (qsizetype i = 1; i < DBPool().size(); ++i)
        if (DBPool()[i]->DBInfo.isFile() && DBPool()[i]->DBInfo.DBName.compare(path, Qt::CaseInsensitive) == 0)
            return DBPool()[i];
    return nullptr;
}

TConnInfoPtr AddFileHistory(const QString& path, bool activeWhenExit) {
    TDBInfo d;
    d.DBType = dbtAccess;
    d.DBName = path;
    d.Port = 0;
    d.SqliteFormat = IsSQLiteFile(path);
    // The case-insensitive path search comes first; AddConnInfo's own search would compare paths
    // case-sensitively.
    TConnInfoPtr c = FindFileConnInfo(path);
    if (!c)
        c = AddConnInfo(d, false);
    c->ActiveWhenExit = activeWhenExit;
    c->RecordHistory = true;
    return c;
}

TConnInfoPtr AddServerHistory(const TDBInfo& d, bool activeWhenExit) {
    TConnInfoPtr c = AddConnInfo(d, false);
    c->ActiveWhenExit = activeWhenExit;
    c->RecordHistory = true;
    return c;
}

void RemoveConnInfo(const TConnInfoPtr& c) {
    // Starting at 1 keeps the work entry; an object not in the pool is left open and untouched.
    for (qsizetype i = 1; i < DBPool().size(); ++i) {
        if (DBPool()[i] == c) {
            c->Close();
            DBPool().removeAt(i);
            return;
        }
    }
}

void SortDBPool() {
    TConnInfoArr& pool = DBPool();
    // With fewer than three entries there is at most one history entry, so there is nothing to
    // order.
    if (pool.size() < 3)
        return;
    QList<std::pair<int, QDateTime>> items;
    for (qsizetype i = 1; i < pool.size(); ++i)
        items.append({int(i), pool[i]->LastOpenTime});
    // Entry 0 stays first; the history follows in recencyOrder's ranks.
    TConnInfoArr sorted{pool.first()};
    for (int k : recencyOrder(items))
        sorted.append(pool[items[k].first]);
    pool = sorted;
}

int CountConnInfo(bool onlyConnected) {
    int n = 0;
    for (qsizetype i = 1; i < DBPool().size(); ++i)
        if (onlyConnected ? ConnInfoActive(DBPool()[i].get()) : ConnInfoExists(DBPool()[i].get()))
            ++n;
    return n;
}

int CountFileConnInfo(bool onlyConnected) {
    int n = 0;
    for (qsizetype i = 1; i < DBPool().size(); ++i) {
        const TConnInfo* c = DBPool()[i].get();
        if (c->DBInfo.isFile() && (onlyConnected ? ConnInfoActive(c) : ConnInfoExists(c)))
            ++n;
    }
    return n;
}

void LimitDBHistory(int max) {
    QList<std::pair<int, QDateTime>> files, servers;
    for (qsizetype i = 1; i < DBPool().size(); ++i) {
        const TConnInfo* c = DBPool()[i].get();
        // Only entries that ConnInfoExists accepts are ranked. With max 2 and three such files,
        // the oldest file loses RecordHistory but stays in the pool; max 0 unmarks every ranked
        // entry.
        if (ConnInfoExists(c))
            (c->DBInfo.isFile() ? files : servers).append({int(i), c->LastOpenTime});
    }
    for (const auto* list : {&files, &servers}) {
        const QList<int> order = recencyOrder(*list);
        for (qsizetype rank = max; rank < order.size(); ++rank)
            DBPool()[(*list)[order[rank]].first]->RecordHistory = false;
    }
}

bool ServerDBActive(const TConnInfo* c, bool flag) {
    // A null object or a false flag gives false whatever the pool holds.
    return CountConnInfo(true) > 0 && c && flag && c->DBInfo.DBType != dbtAccess;
}
