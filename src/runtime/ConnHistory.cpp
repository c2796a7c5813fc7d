#include "ConnHistory.h"

#include "db/DBConnPoolFunc.h"
#include "security/PasswordStore.h"
#include "support/DateTimeFunc.h"
#include "support/PathFunc.h"
#include "support/ProductInfo.h"
#include "support/RegValues.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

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
