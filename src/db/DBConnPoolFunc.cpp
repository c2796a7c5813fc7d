#include "DBConnPoolFunc.h"

#include "security/PasswordStore.h"
#include "support/DateTimeFunc.h"
#include "support/PathFunc.h"
#include "support/ProductInfo.h"
#include "support/RegValues.h"
#include "support/StrFunc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <numeric>

namespace {

// Engines whose databases carry the product's user and variable tables.
bool hasProductTables(const TDBInfo& d) {
    return d.engine() != TDbEngine::AccessFile && d.engine() != TDbEngine::Unsupported;
}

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

TConnInfoPtr WorkConnInfo() { return DBPool().isEmpty() ? nullptr : DBPool().first(); }

TConnInfoPtr& CurConnInfo() {
    static TConnInfoPtr current;
    return current;
}

void InitDBPool() {
    FreeDBPool();
    auto work = std::make_shared<TConnInfo>();
    work->RecordHistory = false;
    DBPool().append(work);
}

void FreeDBPool() {
    CurConnInfo().reset();
    for (const TConnInfoPtr& c : DBPool())
        c->Close();
    DBPool().clear();
}

bool IsInDBPool(const TConnInfo* c) {
    return std::any_of(DBPool().cbegin(), DBPool().cend(), [c](const TConnInfoPtr& p) { return p.get() == c; });
}

bool OpenDB(const TConnInfoPtr& c, TDBInfo& d, const TOpenOptions& options, TOpenError& error) {
    error = TOpenError();
    bool result = false;
    try {
        c->Close();
        // An SQLite file takes no password.
        if (d.DBType == dbtAccess && d.SqliteFormat)
            d.UserPassword.clear();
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
        c->Conn->options().removeAll(QStringLiteral("ForceCreateDatabase=True"));
        if (sqliteFile && !QFileInfo::exists(LiteralFilePath(d.DBName))) {
            if (options.MustExist) {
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
        if (c->RecordHistory || c == WorkConnInfo())
            c->ActiveWhenExit = false;
        else
            RemoveConnInfo(c);
    }
    // Closing and connecting marked the object's time of last use.
    SortDBPool();
    return result;
}

bool OpenDB(const TConnInfoPtr& c, TDBInfo& d, const TOpenOptions& options, QString& errorMsg) {
    TOpenError error;
    const bool opened = OpenDB(c, d, options, error);
    errorMsg = error.joined();
    return opened;
}

void ReloadVarList(TConnInfo& c) { LoadVarList(c); }

TConnInfoPtr FindConnInfo(const TDBInfo& d) {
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
            found->DBInfo = d;
            return found;
        }
    }
    auto c = std::make_shared<TConnInfo>();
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

TConnInfoPtr FindConnInfoByType(quint8 code) {
    for (qsizetype i = 1; i < DBPool().size(); ++i) {
        const qint8 type = DBPool()[i]->DBInfo.DBType;
        if (code == FirstHistoryEntry || (code == AnyServerType && type != dbtAccess) || type == qint8(code))
            return DBPool()[i];
    }
    return nullptr;
}

TConnInfoPtr AddFileHistory(const QString& path, bool activeWhenExit) {
    TDBInfo d;
    d.DBType = dbtAccess;
    d.DBName = path;
    d.Port = 0;
    d.SqliteFormat = IsSQLiteFile(path);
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
    if (pool.size() < 3)
        return;
    QList<std::pair<int, QDateTime>> items;
    for (qsizetype i = 1; i < pool.size(); ++i)
        items.append({int(i), pool[i]->LastOpenTime});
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
    return CountConnInfo(true) > 0 && c && flag && c->DBInfo.DBType != dbtAccess;
}

// ---------------------------------------------------------------------------------------------------------------
// The history in the settings

namespace {

QString valueName(int k, const char* field) { return QStringLiteral("DBPool[%1].%2").arg(k).arg(QLatin1String(field)); }

// The password's names in the keyring and in the entry's settings values.
SavedPasswordId passwordId(int k, const TDBInfo& d) { return {KeyringKeyOf(d), valueName(k, "UserPassword")}; }

// The passwords of one save of the history.
struct HistoryPasswords {
    SavedPasswords& Store;
    bool Save;                 // the user's choice to save passwords
    QStringList FormerKeyring; // the keyring entries that the history as it was refers to
    QStringList Keyring;       // those that the history as it is saved now refers to
};

void referToKeyring(Registry& reg, int k, const QString& keyringKey, HistoryPasswords& passwords) {
    // Tells the next start to ask the keyring, and under which name.
    reg.writeString(valueName(k, "KeyringEntry"), keyringKey);
    passwords.Keyring.append(keyringKey);
}

// Returns false when the password was to be saved but was left out, as it would not read back as it is: such a
// password would fail every later opening with a password nobody typed.
bool writePassword(Registry& reg, int k, const TDBInfo& d, HistoryPasswords& passwords) {
    if (!passwords.Save || d.isFile())
        return true;
    const SavedPasswordId id = passwordId(k, d);
    if (d.UserPassword.isEmpty()) {
        // A password that the keyring did not give at start is unknown, not empty: the keyring keeps it.
        if (passwords.FormerKeyring.contains(id.KeyringKey))
            referToKeyring(reg, k, id.KeyringKey, passwords);
        return true;
    }
    switch (passwords.Store.save(id, d.UserPassword)) {
    case PasswordHome::Keyring:
        referToKeyring(reg, k, id.KeyringKey, passwords);
        return true;
    case PasswordHome::Settings:
        return true;
    case PasswordHome::Unsaved:
        // The keyring did not take it now, but still holds the copy it took before: that one is kept.
        if (passwords.FormerKeyring.contains(id.KeyringKey))
            referToKeyring(reg, k, id.KeyringKey, passwords);
        break;
    }
    return false;
}

// Returns false when the password was left out (see writePassword).
bool writeEntry(Registry& reg, int k, const TConnInfo& c, HistoryPasswords& passwords) {
    const TDBInfo& d = c.DBInfo;
    reg.writeInteger(valueName(k, "DBType"), d.DBType);
    if (!d.ServerName.isEmpty())
        reg.writeString(valueName(k, "ServerName"), d.ServerName);
    if (!d.DBName.isEmpty())
        reg.writeString(valueName(k, "DBName"), d.DBName);
    if (!d.UserName.isEmpty())
        reg.writeString(valueName(k, "UserName"), d.UserName);
    if (d.Port != 0)
        reg.writeString(valueName(k, "Port"), QString::number(d.Port));
    reg.writeString(valueName(k, "LastOpenTime"), DateTimeToStrSep(u'.', c.LastOpenTime));
    reg.writeInteger(valueName(k, "ActiveWhenExit"), c.ActiveWhenExit ? 1 : 0);
    return writePassword(reg, k, d, passwords);
}

// The keyring entries that the saved history refers to.
QStringList keyringEntries(const Registry& reg) {
    QStringList keys;
    for (int k = 1; reg.valueExists(valueName(k, "DBType")); ++k)
        if (const QString key = reg.readString(valueName(k, "KeyringEntry")).value_or(QString()); !key.isEmpty())
            keys.append(key);
    return keys;
}

void readEntry(Registry& reg, int k, const QString& dataDir, SavedPasswords& passwords) {
    TDBInfo d;
    const qint32 type = ReadIntDef(reg, valueName(k, "DBType"), 1, false);
    d.DBType = qint8((type < -2 || type > dbtSQLite) ? 1 : type);
    auto text = [&](const char* field) { return reg.readString(valueName(k, field)).value_or(QString()).trimmed(); };
    d.ServerName = text("ServerName");
    d.DBName = text("DBname");
    d.UserName = text("UserName");
    if (d.isFile()) {
        d.Port = 0;
        if (!d.DBName.isEmpty())
            d.DBName = ExpandRelativeFile(dataDir, d.DBName);
        // Files here are SQLite files: each is marked as such again, so that it opens after a restart.
        d.SqliteFormat = d.DBType == dbtAccess && IsSQLiteFile(d.DBName);
    } else {
        bool ok = false;
        d.Port = text("Port").toInt(&ok);
        if (!ok)
            d.Port = DefaultPort(d.DBType);
        const QString keyringKey = text("KeyringEntry");
        d.UserPassword = passwords.load({keyringKey, valueName(k, "UserPassword")}, !keyringKey.isEmpty());
    }
    TConnInfoPtr c = AddConnInfo(d, false);
    c->LastOpenTime = StrToDateTimeSep(reg.readString(valueName(k, "LastOpenTime")).value_or(QString()), false);
    c->ActiveWhenExit = ReadBoolDef(reg, valueName(k, "ActiveWhenExit"), false, false);
    c->RecordHistory = true;
}

const QStringList SampleNames = {QStringLiteral("esample.qpw"), QStringLiteral("sample.qpw")};

// The folder of the samples that seed the history: userDir with its copies made where missing, or dataDir itself
// when no user folder is given or it cannot be made.
QString samplesFolder(const QString& dataDir, const QString& userDir) {
    if (userDir.isEmpty() || !QDir().mkpath(userDir))
        return dataDir;
    for (const QString& name : SampleNames) {
        const QString copy = userDir + u'/' + name;
        // The installed file is read-only; its copy is the user's to change.
        if (!QFileInfo::exists(copy) && QFile::copy(dataDir + u'/' + name, copy))
            QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::WriteOwner);
    }
    return userDir;
}

void seedSamples(const QString& folder, bool chineseFirst, bool activeWhenSeeded) {
    const QString english = folder + u'/' + SampleNames[0];
    const QString chinese = folder + u'/' + SampleNames[1];
    if (chineseFirst) {
        AddFileHistory(english, false);
        AddFileHistory(chinese, activeWhenSeeded);
    } else {
        AddFileHistory(english, activeWhenSeeded);
        AddFileHistory(chinese, false);
    }
}

} // namespace

QString KeyringKeyOf(const TDBInfo& d) {
    if (d.isFile())
        return QStringLiteral("file:") + d.DBName;
    // Trimmed as the history reads them back, so that the name found at the next start is the one saved now.
    const auto part = [](const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text.trimmed())); };
    const QString scheme = d.DBType == dbtSQLServer ? QStringLiteral("mssql")
                           : d.DBType == dbtMySQL   ? QStringLiteral("mysql")
                                                    : QStringLiteral("type%1").arg(d.DBType);
    return QStringLiteral("%1://%2@%3/%4").arg(scheme, part(d.UserName), part(d.ServerName), part(d.DBName));
}

QStringList SaveDBPool(const QString& settingsKey, bool savePassword, int max) {
    SortDBPool();
    LimitDBHistory(max);
    Registry reg;
    if (!reg.openKey(settingsKey + QStringLiteral("\\DBPool"), true))
        return {};
    SettingsPasswordStore settings(reg);
    SavedPasswords store(DesktopKeyring(), settings);
    HistoryPasswords passwords{store, savePassword, keyringEntries(reg), {}};
    // The old values go in the same save as the new ones: a password that moves to the keyring is held there
    // before its enciphered value leaves the file.
    ClearKeyValues(reg);
    QStringList unsaved;
    int k = 1;
    for (qsizetype i = 1; i < DBPool().size(); ++i) {
        const TConnInfo& c = *DBPool()[i];
        if (ConnInfoExists(&c) && c.RecordHistory && !writeEntry(reg, k++, c, passwords))
            unsaved.append(c.DBInfo.ServerName + u'.' + c.DBInfo.DBName);
    }
    if (!reg.closeKey())
        return unsaved;
    // Passwords of databases no longer remembered, or no longer saved, leave the keyring once the file is saved.
    for (const QString& key : passwords.FormerKeyring)
        if (!passwords.Keyring.contains(key))
            store.forgetInKeyring({key, QString()});
    return unsaved;
}

void LoadDBPool(const QString& settingsKey, const QString& dataDir, const QString& userSampleDir) {
    if (DBPool().isEmpty())
        InitDBPool(); // the history starts at entry 1
    {
        Registry reg;
        SettingsPasswordStore settings(reg);
        SavedPasswords passwords(DesktopKeyring(), settings);
        if (reg.openKey(settingsKey + QStringLiteral("\\DBPool"), true))
            for (int k = 1; reg.valueExists(valueName(k, "DBType")); ++k)
                readEntry(reg, k, dataDir, passwords);
    }
    SortDBPool();
    if (CountConnInfo(false) == 0) {
        seedSamples(samplesFolder(dataDir, userSampleDir), GetOEMCodePage() == 936, true);
        TDBInfo local;
        local.DBType = dbtSQLServer;
        local.ServerName = LocalServerAddress;
        local.Port = DefaultPort(dbtSQLServer);
        AddServerHistory(local, true);
    } else if (CountFileConnInfo(false) == 0) {
        seedSamples(samplesFolder(dataDir, userSampleDir), false, false);
    }
}
