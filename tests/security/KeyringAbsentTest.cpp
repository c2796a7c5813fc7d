// The desktop keyring layer where no keyring can answer: no D-Bus session at all. Every request fails within its
// wait, and the history keeps its passwords enciphered in the settings.
#include "common/DbTestEnv.h"
#include "common/PrivateKeyring.h"
#include "db/DBConnPoolFunc.h"
#include "runtime/ConnHistory.h"
#include "security/keyring/KeyringStore.h"
#include "support/Cipher.h"
#include "support/Registry.h"

namespace {

const QString Key = QStringLiteral("Software\\Qir Paperwell Manager");
constexpr std::chrono::seconds Wait(5);

class KeyringAbsentTest : public PoolTestEnv {
protected:
    void TearDown() override {
        SetDesktopKeyring(nullptr);
        PoolTestEnv::TearDown();
    }
    NoDBusSession noSession;
};

TEST_F(KeyringAbsentTest, EveryRequestFailsWithinItsWait) {
    KeyringStore keyring(Wait);
    const SavedPasswordId id{"mysql://admin@db1/docs", QString()};
    QString password;
    EXPECT_FALSE(keyring.answers());
    EXPECT_FALSE(keyring.write(id, "s3cret"));
    EXPECT_EQ(keyring.read(id, password), PasswordStore::Answer::Unreachable);
    EXPECT_FALSE(keyring.remove(id));
    EXPECT_TRUE(password.isEmpty());
    // Each request was sent and refused: none waited until it was given up on, so none held back those after it.
    EXPECT_EQ(keyring.requests().sent, 4);
    EXPECT_EQ(keyring.requests().givenUp, 0);
    EXPECT_EQ(keyring.requests().failedAtOnce, 0);
}

TEST_F(KeyringAbsentTest, TheHistoryKeepsItsPasswordsEnciphered) {
    SetDesktopKeyring(std::make_unique<KeyringStore>(Wait));
    EXPECT_EQ(SavedPasswordsHome(), PasswordHome::Settings);
    AddServerHistory(ServerWithPassword(dbtMySQL, "db1", "s3cret"), false);
    EXPECT_TRUE(SaveDBPool(Key, true, 12).isEmpty());
    {
        Registry reg;
        ASSERT_TRUE(reg.openKeyReadOnly(Key + "\\DBPool"));
        EXPECT_EQ(reg.readString("DBPool[1].UserPassword"), StrEncrypt("s3cret"));
        EXPECT_FALSE(reg.valueExists("DBPool[1].KeyringEntry"));
    }
    InitDBPool();
    LoadDBPool(Key, path("app"));
    EXPECT_EQ(HistoryEntryOfType(dbtMySQL)->DBInfo.UserPassword, "s3cret");
}

} // namespace
