// The desktop keyring layer on a real Secret Service: gnome-keyring-daemon on a private D-Bus session. Where the
// daemon cannot start here the tests are skipped and say why; in continuous integration they must run.
#include "security/keyring/KeyringStore.h"
#include "common/DbTestEnv.h"
#include "common/PrivateKeyring.h"
#include "db/DBConnPoolFunc.h"
#include "runtime/ConnHistory.h"
#include "support/Cipher.h"
#include "support/Registry.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace {

const QString Key = QStringLiteral("Software\\Qir Paperwell Manager");
constexpr std::chrono::seconds Wait(10);

class KeyringStoreTest : public PoolTestEnv {
protected:
    static void SetUpTestSuite() { daemon = new PrivateKeyring; }
    static void TearDownTestSuite() {
        delete daemon;
        daemon = nullptr;
    }
    void SetUp() override {
        PoolTestEnv::SetUp();
        if (daemon->failure().isEmpty())
            return;
        if (qEnvironmentVariableIsSet("CI"))
            FAIL() << "The private keyring must run here: " << qPrintable(daemon->failure());
        GTEST_SKIP() << "No private keyring daemon, the keyring is not tested: " << qPrintable(daemon->failure());
    }
    void TearDown() override {
        SetDesktopKeyring(nullptr);
        PoolTestEnv::TearDown();
    }

    static TDBInfo server(const QString& password) { return ServerWithPassword(dbtSQLServer, "db1", password); }
    static std::optional<QString> settingsPassword() {
        Registry reg;
        if (!reg.openKeyReadOnly(Key + "\\DBPool"))
            return std::nullopt;
        return reg.readString("DBPool[1].UserPassword");
    }
    static QString keyringPassword(const TDBInfo& d) {
        KeyringStore fresh(Wait);
        QString password;
        EXPECT_EQ(fresh.read({KeyringKeyOf(d), QString()}, password), PasswordStore::Answer::Found);
        return password;
    }
    void reload() {
        InitDBPool();
        LoadDBPool(Key, path("app"));
    }

    static inline PrivateKeyring* daemon = nullptr;
};

TEST_F(KeyringStoreTest, KeepsReadsAndRemovesAPassword) {
    KeyringStore keyring(Wait);
    const SavedPasswordId id{QString::fromUtf8("mysql://admin@db1/döcs"), QString()};
    EXPECT_TRUE(keyring.answers());
    QString password;
    EXPECT_EQ(keyring.read(id, password), PasswordStore::Answer::Absent);
    ASSERT_TRUE(keyring.write(id, QString::fromUtf8("s3cret 密码")));
    EXPECT_EQ(keyring.read(id, password), PasswordStore::Answer::Found);
    EXPECT_EQ(password, QString::fromUtf8("s3cret 密码"));
    ASSERT_TRUE(keyring.write(id, "changed"));
    KeyringStore another(Wait);
    EXPECT_EQ(another.read(id, password), PasswordStore::Answer::Found);
    EXPECT_EQ(password, "changed");
    EXPECT_TRUE(keyring.remove(id));
    EXPECT_EQ(keyring.read(id, password), PasswordStore::Answer::Absent);
    EXPECT_TRUE(keyring.remove(id)); // nothing left to remove is no failure
}

TEST_F(KeyringStoreTest, AnEncipheredPasswordMovesIntoTheKeyring) {
    AddServerHistory(server("s3cret"), false);
    SaveDBPool(Key, true, 12); // before the console had a keyring
    ASSERT_EQ(settingsPassword(), StrEncrypt("s3cret"));

    SetDesktopKeyring(std::make_unique<KeyringStore>(Wait));
    EXPECT_EQ(SavedPasswordsHome(), PasswordHome::Keyring);
    reload();
    ASSERT_EQ(HistoryEntryOfType(dbtSQLServer)->DBInfo.UserPassword, "s3cret");
    EXPECT_TRUE(SaveDBPool(Key, true, 12).isEmpty());
    EXPECT_EQ(settingsPassword(), std::nullopt);
    EXPECT_EQ(keyringPassword(server({})), "s3cret");

    reload();
    EXPECT_EQ(HistoryEntryOfType(dbtSQLServer)->DBInfo.UserPassword, "s3cret");
    SaveDBPool(Key, false, 12);
    QString gone;
    EXPECT_EQ(KeyringStore(Wait).read({KeyringKeyOf(server({})), QString()}, gone), PasswordStore::Answer::Absent);
}

} // namespace

namespace {

// A keyring locked and not unlocked (here no one can answer its unlock prompt): the password stays enciphered in the
// settings, within the wait.
TEST_F(KeyringStoreTest, ALockedKeyringLeavesThePasswordEnciphered) {
    ASSERT_TRUE(daemon->lock());
    auto keyring = std::make_unique<KeyringStore>(std::chrono::seconds(5));
    const KeyringStore& asked = *keyring;
    SetDesktopKeyring(std::move(keyring));
    AddServerHistory(server("s3cret"), false);
    EXPECT_TRUE(SaveDBPool(Key, true, 12).isEmpty());
    // The save asked the keyring once: a locked keyring costs it one wait at most.
    EXPECT_EQ(asked.requests().sent, 1);
    EXPECT_EQ(asked.requests().failedAtOnce, 0);
    EXPECT_EQ(settingsPassword(), StrEncrypt("s3cret"));
    reload();
    EXPECT_EQ(HistoryEntryOfType(dbtSQLServer)->DBInfo.UserPassword, "s3cret");
}

// The keyring serves one request at a time: behind a request given up on, every other one would wait its whole time
// too. Until that one ends they fail at once instead; then the keyring is asked again.
TEST_F(KeyringStoreTest, BehindARequestGivenUpOnTheOthersFailAtOnce) {
    // The keyring is paused, so the first request is given up on however long its wait: a short one will do.
    KeyringStore keyring{std::chrono::milliseconds(500)};
    const SavedPasswordId id{QStringLiteral("mssql://sa@db1/docs"), QString()};
    ASSERT_TRUE(daemon->pause());
    QString password;
    EXPECT_EQ(keyring.read(id, password), PasswordStore::Answer::Unreachable);
    EXPECT_EQ(keyring.requests().givenUp, 1); // it waited its whole time
    EXPECT_EQ(keyring.read(id, password), PasswordStore::Answer::Unreachable);
    EXPECT_FALSE(keyring.write(id, "s3cret"));
    EXPECT_FALSE(keyring.remove(id));
    EXPECT_FALSE(keyring.answers());
    // The four after it failed at once: none was sent to the keyring, so none waited.
    EXPECT_EQ(keyring.requests().failedAtOnce, 4);
    EXPECT_EQ(keyring.requests().sent, 1);
    EXPECT_EQ(keyring.requests().givenUp, 1);

    ASSERT_TRUE(daemon->resume());
    PasswordStore::Answer answer = PasswordStore::Answer::Unreachable;
    for (QDeadlineTimer deadline(20000); answer == PasswordStore::Answer::Unreachable && !deadline.hasExpired();) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        answer = keyring.read(id, password);
    }
    EXPECT_EQ(answer, PasswordStore::Answer::Absent);
}

} // namespace
