// Where the connection history keeps its passwords, against a keyring that lives in memory and answers or not as the
// test says: the moves between the keyring and the enciphered settings value.
#include "common/DbTestEnv.h"
#include "common/MemoryKeyring.h"
#include "db/DBConnPoolFunc.h"
#include "runtime/ConnHistory.h"
#include "security/PasswordStore.h"
#include "support/Cipher.h"
#include "support/Registry.h"

#include <QMap>

namespace {

const QString Key = QStringLiteral("Software\\Qir Paperwell Manager");

class SavedPasswordsTest : public PoolTestEnv {
protected:
    void SetUp() override {
        PoolTestEnv::SetUp();
        auto owned = std::make_unique<MemoryKeyring>();
        keyring = owned.get();
        SetDesktopKeyring(std::move(owned));
    }
    void TearDown() override {
        SetDesktopKeyring(nullptr);
        PoolTestEnv::TearDown();
    }

    static TDBInfo server(qint8 type, const QString& name, const QString& password) {
        return ServerWithPassword(type, name, password);
    }
    static void remember(const TDBInfo& d) { AddServerHistory(d, false)->LastOpenTime = QDateTime::currentDateTime(); }
    static QStringList save(bool savePassword = true, int max = 12) { return SaveDBPool(Key, savePassword, max); }
    void reload() {
        InitDBPool();
        LoadDBPool(Key, path("app"));
    }
    static TConnInfoPtr entry(const QString& serverName) {
        for (const TConnInfoPtr& c : DBPool())
            if (c->DBInfo.ServerName == serverName)
                return c;
        ADD_FAILURE() << "not remembered: " << qPrintable(serverName);
        return std::make_shared<TConnInfo>();
    }
    static QString passwordOf(const QString& serverName) { return entry(serverName)->DBInfo.UserPassword; }
    // The history's values in the settings file as it is on disk, by name ("DBPool[1].UserPassword" -> text).
    static QMap<QString, QString> savedValues(const QString& containing) {
        Registry reg;
        QMap<QString, QString> values;
        if (!reg.openKeyReadOnly(Key + "\\DBPool"))
            return values;
        for (const QString& name : reg.valueNames())
            if (name.contains(containing))
                values.insert(name, reg.readString(name).value_or(QString()));
        return values;
    }

    MemoryKeyring* keyring = nullptr;
};

TEST_F(SavedPasswordsTest, GoToTheKeyringWhenItAnswersAndComeBackFromIt) {
    const TDBInfo mssql = server(dbtSQLServer, "db1", "s3cret");
    const TDBInfo mysql = server(dbtMySQL, "db2", "t0ps3cret");
    remember(mssql);
    remember(mysql);
    EXPECT_TRUE(save().isEmpty());

    EXPECT_EQ(keyring->Entries,
              (QMap<QString, QString>{{KeyringKeyOf(mssql), "s3cret"}, {KeyringKeyOf(mysql), "t0ps3cret"}}));
    EXPECT_TRUE(savedValues("UserPassword").isEmpty());
    EXPECT_FALSE(ReadFile(registryFile()).contains(StrEncrypt("s3cret").toUtf8()));
    EXPECT_EQ(QStringList(savedValues("KeyringEntry").values()).size(), 2);

    reload();
    EXPECT_EQ(passwordOf("db1"), "s3cret");
    EXPECT_EQ(passwordOf("db2"), "t0ps3cret");
}

// A password saved before the keyring was there: read from the settings, held by the keyring at the next save, and
// its enciphered value is still in the file while the keyring takes it.
TEST_F(SavedPasswordsTest, AnEncipheredPasswordMovesToTheKeyringAtTheNextSave) {
    keyring->Answering = false;
    remember(server(dbtSQLServer, "db1", "s3cret"));
    save();
    ASSERT_EQ(savedValues("UserPassword").value("DBPool[1].UserPassword"), StrEncrypt("s3cret"));

    keyring->Answering = true;
    reload();
    EXPECT_EQ(passwordOf("db1"), "s3cret");
    QMap<QString, QString> onDiskWhileWriting;
    keyring->BeforeWrite = [&](const SavedPasswordId&) { onDiskWhileWriting = savedValues("UserPassword"); };
    save();
    EXPECT_EQ(onDiskWhileWriting.value("DBPool[1].UserPassword"), StrEncrypt("s3cret"));
    EXPECT_TRUE(savedValues("UserPassword").isEmpty());
    EXPECT_EQ(keyring->Entries.value(KeyringKeyOf(server(dbtSQLServer, "db1", {}))), "s3cret");

    reload();
    EXPECT_EQ(passwordOf("db1"), "s3cret");
}

// No keyring answers: the passwords stay enciphered in the settings, and a save of many waits for the keyring once.
TEST_F(SavedPasswordsTest, WithoutAKeyringThePasswordsStayEnciphered) {
    keyring->Answering = false;
    for (const char* name : {"db1", "db2", "db3"})
        remember(server(dbtMySQL, name, QStringLiteral("pw-") + name));
    EXPECT_TRUE(save().isEmpty());
    EXPECT_EQ(keyring->Requests, 1);
    EXPECT_EQ(savedValues("UserPassword").size(), 3);
    EXPECT_TRUE(savedValues("KeyringEntry").isEmpty());
    EXPECT_TRUE(keyring->Entries.isEmpty());

    reload();
    EXPECT_EQ(passwordOf("db2"), "pw-db2");
}

// The keyring is locked and refused at start, so the password is unknown for the session; the saves meanwhile, with
// the keyring silent or answering, keep the keyring's password and the entry's reference to it.
TEST_F(SavedPasswordsTest, AKeyringThatIsSilentAtStartLosesNothing) {
    remember(server(dbtSQLServer, "db1", "s3cret"));
    save();
    keyring->Answering = false;
    reload();
    EXPECT_EQ(passwordOf("db1"), QString());
    save();
    keyring->Answering = true;
    reload();
    EXPECT_EQ(passwordOf("db1"), "s3cret");

    keyring->Answering = false;
    reload();
    keyring->Answering = true;
    save();
    reload();
    EXPECT_EQ(passwordOf("db1"), "s3cret");
}

// A password the keyring took earlier, then typed anew while the keyring was silent: the newer enciphered one wins.
TEST_F(SavedPasswordsTest, TheNewerEncipheredPasswordWinsOverAnOlderKeyringOne) {
    remember(server(dbtSQLServer, "db1", "old"));
    save();
    keyring->Answering = false;
    remember(server(dbtSQLServer, "db1", "new"));
    save();
    keyring->Answering = true;
    reload();
    EXPECT_EQ(passwordOf("db1"), "new");
    save();
    EXPECT_EQ(keyring->Entries.value(KeyringKeyOf(server(dbtSQLServer, "db1", {}))), "new");
    EXPECT_TRUE(savedValues("UserPassword").isEmpty());
}

TEST_F(SavedPasswordsTest, PasswordsLeaveTheKeyringWithTheirEntryOrWhenNoLongerSaved) {
    remember(server(dbtSQLServer, "db1", "one"));
    remember(server(dbtSQLServer, "db2", "two"));
    save();
    ASSERT_EQ(keyring->Entries.size(), 2);

    entry("db1")->LastOpenTime = QDateTime::currentDateTime().addDays(1); // the most recent one
    save(true, 1);
    EXPECT_EQ(keyring->Entries.keys(), QStringList{KeyringKeyOf(server(dbtSQLServer, "db1", {}))});

    save(false);
    EXPECT_TRUE(keyring->Entries.isEmpty());
    EXPECT_TRUE(savedValues("KeyringEntry").isEmpty());
    EXPECT_TRUE(savedValues("UserPassword").isEmpty());
}

// A password that the settings could not hold as it is goes to the keyring all the same; without one, it is named.
TEST_F(SavedPasswordsTest, APasswordTheSettingsCannotHoldIsSavedOnlyInTheKeyring) {
    setEnv("QPW_OEM_CODEPAGE", "437");
    remember(server(dbtMySQL, "db1", QString::fromUtf8("密码")));
    EXPECT_TRUE(save().isEmpty());
    reload();
    EXPECT_EQ(passwordOf("db1"), QString::fromUtf8("密码"));

    keyring->Answering = false;
    EXPECT_EQ(save(), QStringList{"db1.docs"});
    EXPECT_TRUE(savedValues("UserPassword").isEmpty());
    // The keyring still holds the copy it took before, and the history still refers to it.
    keyring->Answering = true;
    reload();
    EXPECT_EQ(passwordOf("db1"), QString::fromUtf8("密码"));
}

// Names are read back trimmed: a user typed with a space around it finds its password under the same name.
TEST_F(SavedPasswordsTest, APasswordTypedForANameWithSpacesIsFoundAgain) {
    TDBInfo d = server(dbtSQLServer, " db1 ", "s3cret");
    d.UserName = "admin ";
    remember(d);
    save();
    keyring->Answering = false;
    reload();
    keyring->Answering = true;
    save();
    reload();
    EXPECT_EQ(passwordOf("db1"), "s3cret");
    EXPECT_EQ(keyring->Entries.keys(), QStringList{"mssql://admin@db1/docs"});
}

TEST_F(SavedPasswordsTest, TheHomeInUseFollowsTheKeyringsAnswer) {
    EXPECT_EQ(SavedPasswordsHome(), PasswordHome::Keyring);
    keyring->Answering = false;
    EXPECT_EQ(SavedPasswordsHome(), PasswordHome::Settings);
    SetDesktopKeyring(nullptr);
    EXPECT_EQ(SavedPasswordsHome(), PasswordHome::Settings);
}

struct TKeyringName {
    const char* Name;
    qint8 Type;
    QString Server, Database, User;
    QString Expected;
};

std::string KeyringNameName(const ::testing::TestParamInfo<TKeyringName>& info) { return info.param.Name; }
void PrintTo(const TKeyringName& p, std::ostream* os) { *os << p.Name; }

class KeyringNameTest : public ::testing::TestWithParam<TKeyringName> {};

TEST_P(KeyringNameTest, NamesTheDatabaseReadably) {
    TDBInfo d;
    d.DBType = GetParam().Type;
    d.ServerName = GetParam().Server;
    d.DBName = GetParam().Database;
    d.UserName = GetParam().User;
    EXPECT_EQ(KeyringKeyOf(d), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Databases, KeyringNameTest,
    ::testing::Values(TKeyringName{"SqlServer", dbtSQLServer, "db1", "docs", "pwadmin", "mssql://pwadmin@db1/docs"},
                      TKeyringName{"MariaDB", dbtMySQL, "10.0.0.5", "docs", "root", "mysql://root@10.0.0.5/docs"},
                      TKeyringName{"AtInTheUser", dbtMySQL, "c", "d", "a@b", "mysql://a%40b@c/d"},
                      TKeyringName{"AtInTheServer", dbtMySQL, "b@c", "d", "a", "mysql://a@b%40c/d"},
                      TKeyringName{"SlashInTheServer", dbtMySQL, "c/d", "e", "a", "mysql://a@c%2Fd/e"},
                      TKeyringName{"SlashInTheDatabase", dbtMySQL, "c", "d/e", "a", "mysql://a@c/d%2Fe"},
                      TKeyringName{"SpacesAround", dbtSQLServer, " db1 ", " docs", "admin ", "mssql://admin@db1/docs"},
                      TKeyringName{"File", dbtAccess, "", "/data/docs.qpw", "", "file:/data/docs.qpw"}),
    KeyringNameName);

} // namespace
