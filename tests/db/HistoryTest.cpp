/*
 * Exercises the connection history held in the database pool: adding and finding remembered
 * servers and files, ordering by last use, saving to and loading from the registry under Key,
 * password handling, seeding an empty history, and removal. Entry zero of DBPool() is the working
 * connection, so the helpers here name and count from index 1. Saving goes through save(), which
 * calls SaveDBPool. Reloading first clears the pool with InitDBPool and then loads it with
 * LoadDBPool, resolving relative file paths against the test's app folder.
 */
#include "common/DbTestEnv.h"
#include "db/DBConnPoolFunc.h"
#include "runtime/ConnHistory.h"
#include "support/Cipher.h"
#include "support/RegValues.h"

namespace {

// Registry key the history is saved under; the entries themselves go into its DBPool subkey.
const QString Key = QStringLiteral("Software\\Qir Paperwell Manager");

class HistoryTest : public PoolTestEnv {
protected:
    static TDBInfo server(qint8 type, const QString& name, const QString& db = "docs") {
        TDBInfo d;
        d.DBType = type;
        d.ServerName = name;
        d.DBName = db;
        // Each server gets its type's usual port, so loaded and defaulted ports can be told apart.
        d.Port = type == dbtMySQL ? 3306 : 1433;
        d.UserName = "admin";
        d.UserPassword = "s3cret";
        return d;
    }
    // Sets the last-use time after adding, so each test decides the order itself.
    static TConnInfoPtr remembered(const TDBInfo& d, const QDateTime& when) {
        TConnInfoPtr c = AddServerHistory(d, false);
        c->LastOpenTime = when;
        return c;
    }
    // Skips entry zero and names each entry by its path for files and by its server name
    // otherwise.
    static QStringList poolNames() {
        QStringList names;
        for (qsizetype i = 1; i < DBPool().size(); ++i)
            names.append(DBPool()[i]->DBInfo.DBType == dbtAccess ? DBPool()[i]->DBInfo.DBName
                                                                 : DBPool()[i]->DBInfo.ServerName);
        return names;
    }
    void save(bool savePassword, int max = 12) { SaveDBPool(Key, savePassword, max); }
    void reload() {
        InitDBPool();
        LoadDBPool(Key, path("app"));
    }
};

// Servers are matched by type and exact server name, and adding the same server again updates its
// database instead of adding an entry. AddConnInfo keeps two file entries whose paths differ only
// in case, yet file lookups ignore case.
TEST_F(HistoryTest, AServerIsRememberedOnceWithItsLastDatabase) {
    const TConnInfoPtr first = AddServerHistory(server(dbtSQLServer, "srv", "one"), true);
    const TConnInfoPtr second = AddServerHistory(server(dbtSQLServer, "srv", "two"), true);
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->DBInfo.DBName, "two");
    EXPECT_NE(AddServerHistory(server(dbtSQLServer, "SRV"), true), first); // letter case counts
    EXPECT_NE(AddServerHistory(server(dbtMySQL, "srv"), true), first);     // so does the type
    TDBInfo lower, upper;
    lower.DBName = path("a.qpw");
    upper.DBName = path("A.qpw");
    EXPECT_NE(AddConnInfo(lower, false), AddConnInfo(upper, false));
    EXPECT_EQ(AddFileHistory(path("A.qpw"), true), FindConnInfo(upper));
    // One working entry plus three servers (srv, SRV and the MySQL srv) and two files.
    EXPECT_EQ(DBPool().size(), 1 + 5);
    EXPECT_EQ(FindFileConnInfo(path("A.QPW")), FindFileConnInfo(path("a.qpw")));
    EXPECT_EQ(HistoryEntryOfType(dbtMySQL)->DBInfo.ServerName, "srv");
    EXPECT_EQ(CountConnInfo(false), 5);
    EXPECT_EQ(CountFileConnInfo(false), 2);
    EXPECT_EQ(CountConnInfo(true), 0);
}

// Closing stamps each entry's last use in walking order, so the entry closed last is the newest.
// The pool reorders only on its next opening, here a failed OpenDB of a missing file.
TEST_F(HistoryTest, ClosingEntriesLeavesThePoolInPlaceUntilThePoolOrdersItself) {
    const QDateTime t0 = QDateTime(QDate(2026, 1, 1), QTime(8, 0));
    remembered(server(dbtSQLServer, "a"), t0.addSecs(30));
    remembered(server(dbtSQLServer, "b"), t0.addSecs(20));
    remembered(server(dbtSQLServer, "c"), t0.addSecs(10));
    SortDBPool();
    // Walking the pool and closing every entry (as the shut-down does) marks each one's use, in walking order.
    QStringList walked;
    for (const TConnInfoPtr& c : DBPool()) {
        c->Close();
        walked.append(c->DBInfo.ServerName);
    }
    // Entry zero is walked too, and it has no server name.
    EXPECT_EQ(walked, QStringList({"", "a", "b", "c"}));
    EXPECT_EQ(poolNames(), QStringList({"a", "b", "c"}));
    // The pool's next opening puts the most recently used first.
    TDBInfo missing;
    missing.SqliteFormat = true;
    missing.DBName = path("missing.qpw");
    QString error;
    EXPECT_FALSE(OpenDB(WorkConnInfo(), missing, {}, error));
    // c was closed last, so it now comes first.
    EXPECT_EQ(poolNames(), QStringList({"c", "b", "a"}));
}

TEST_F(HistoryTest, EntriesAreOrderedByLastUse) {
    const QDateTime t0 = QDateTime(QDate(2026, 1, 1), QTime(8, 0));
    remembered(server(dbtSQLServer, "old"), t0);
    remembered(server(dbtSQLServer, "new"), t0.addSecs(60));
    remembered(server(dbtSQLServer, "same1"), t0.addSecs(30));
    remembered(server(dbtSQLServer, "same2"), t0.addSecs(30));
    SortDBPool();
    // Among equal times the entry that stood later comes first.
    EXPECT_EQ(poolNames(), QStringList({"new", "same2", "same1", "old"}));
    // Sorting keeps the working connection at index zero.
    EXPECT_EQ(DBPool()[0], WorkConnInfo());
}

TEST_F(HistoryTest, OnlyTheMostRecentServersAndFilesAreSaved) {
    const QDateTime t0 = QDateTime(QDate(2026, 1, 1), QTime(8, 0));
    // Five servers and five files at one-minute steps. With a maximum of 2, only the two newest of
    // each kind are saved.
    for (int i = 0; i < 5; ++i) {
        remembered(server(dbtSQLServer, QString("srv%1").arg(i)), t0.addSecs(i * 60));
        AddFileHistory(path(QString("f%1.qpw").arg(i)), false)->LastOpenTime = t0.addSecs(i * 60);
    }
    save(false, 2);
    reload();
    QStringList names = poolNames();
    // Sorted because only which entries survive matters here, not their order.
    names.sort();
    EXPECT_EQ(names, QStringList({path("f3.qpw"), path("f4.qpw"), "srv3", "srv4"}));
}

TEST_F(HistoryTest, TheHistorySurvivesARestart) {
    const QDateTime when(QDate(2026, 11, 30), QTime(17, 45, 12));
    TConnInfoPtr c = remembered(server(dbtMySQL, "db.example.lan"), when);
    c->ActiveWhenExit = true;
    WriteFile(path("app/files/docs.qpw"), "SQLite format 3");
    AddFileHistory(path("app/files/docs.qpw"), false)->LastOpenTime = when.addSecs(-5);
    save(true);

    Registry reg;
    ASSERT_TRUE(reg.openKeyReadOnly(Key + "\\DBPool"));
    // Values are stored as DBPool[n].Field, with n matching the pool index. The time is written as
    // year.month.day hours:minutes:seconds, the password through StrEncrypt, and a file entry
    // carries neither password nor server name.
    EXPECT_EQ(reg.readInteger("DBPool[1].DBType"), dbtMySQL);
    EXPECT_EQ(reg.readString("DBPool[1].Port"), QString("3306"));
    EXPECT_EQ(reg.readString("DBPool[1].LastOpenTime"), QString("2026.11.30 17:45:12"));
    EXPECT_EQ(reg.readString("DBPool[1].UserPassword"), StrEncrypt("s3cret"));
    EXPECT_FALSE(reg.valueExists("DBPool[2].UserPassword")); // never for a file
    EXPECT_FALSE(reg.valueExists("DBPool[2].ServerName"));
    reg.closeKey();

    reload();
    // The working entry, the server and the file.
    ASSERT_EQ(DBPool().size(), 3);
    const TDBInfo& d = DBPool()[1]->DBInfo;
    EXPECT_EQ(d.ServerName, "db.example.lan");
    EXPECT_EQ(d.DBName, "docs");
    EXPECT_EQ(d.UserName, "admin");
    EXPECT_EQ(d.UserPassword, "s3cret");
    EXPECT_EQ(d.Port, 3306);
    EXPECT_EQ(DBPool()[1]->LastOpenTime, when);
    EXPECT_TRUE(DBPool()[1]->ActiveWhenExit);
    // Loaded entries are marked to record history.
    EXPECT_TRUE(DBPool()[1]->RecordHistory);
    EXPECT_EQ(DBPool()[2]->DBInfo.DBName, path("app/files/docs.qpw"));
    EXPECT_TRUE(DBPool()[2]->DBInfo.SqliteFormat);
}

TEST_F(HistoryTest, PasswordsAreSavedOnlyWhenAsked) {
    remembered(server(dbtSQLServer, "a"), QDateTime::currentDateTime());
    TDBInfo blank = server(dbtSQLServer, "b");
    blank.UserPassword.clear();
    remembered(blank, QDateTime::currentDateTime());
    save(false);
    {
        Registry reg;
        ASSERT_TRUE(reg.openKeyReadOnly(Key + "\\DBPool"));
        EXPECT_FALSE(reg.valueExists("DBPool[1].UserPassword"));
        EXPECT_FALSE(reg.valueExists("DBPool[2].UserPassword"));
    }
    save(true);
    // With saving on, the plain password never reaches the registry file. Only one entry gets a
    // password value, because the blank password is not written.
    EXPECT_FALSE(ReadFile(registryFile()).contains("s3cret"));
    Registry reg;
    ASSERT_TRUE(reg.openKeyReadOnly(Key + "\\DBPool"));
    EXPECT_EQ(reg.valueNames().filter("UserPassword").size(), 1);
}

struct TSavedPassword {
    const char* Name;
    const char* CodePage; // the OEM code page of the system
    QString Password;
    bool ReadsBack; // the code page holds every character of it
};

// The case name serves both as the instance name and as gtest's printout of the parameter.
std::string SavedPasswordName(const ::testing::TestParamInfo<TSavedPassword>& info) { return info.param.Name; }
void PrintTo(const TSavedPassword& p, std::ostream* os) { *os << p.Name; }

class SavedPasswordTest : public HistoryTest, public ::testing::WithParamInterface<TSavedPassword> {};

// A password is saved in the form stored files already hold when it reads back as it is; one that would not read
// back (it would come back as "?" or other characters) is left out, the rest of the entry is saved, and the caller
// learns which database it was. Never does a remembered database come back with a password nobody typed.
TEST_P(SavedPasswordTest, ReadsBackIntactOrIsLeftOutAndNamed) {
    // The test sets the OEM code page through this variable, which decides which characters can be
    // saved.
    setEnv("QPW_OEM_CODEPAGE", GetParam().CodePage);
    TDBInfo d = server(dbtMySQL, "srv");
    d.UserPassword = GetParam().Password;
    remembered(d, QDateTime::currentDateTime());
    const QStringList unsaved = SaveDBPool(Key, true, 12);
    {
        Registry reg;
        ASSERT_TRUE(reg.openKeyReadOnly(Key + "\\DBPool"));
        if (GetParam().ReadsBack)
            EXPECT_EQ(reg.readString("DBPool[1].UserPassword"), StrEncrypt(GetParam().Password));
        else
            EXPECT_FALSE(reg.valueExists("DBPool[1].UserPassword"));
    }
    // Each unsaved entry is reported as server.database.
    EXPECT_EQ(unsaved, GetParam().ReadsBack ? QStringList() : QStringList{"srv.docs"});
    reload();
    ASSERT_EQ(DBPool().size(), 2 + 2); // the entry and the two sample files
    const TDBInfo& back = HistoryEntryOfType(dbtMySQL)->DBInfo;
    EXPECT_EQ(back.UserPassword, GetParam().ReadsBack ? GetParam().Password : QString());
    EXPECT_EQ(back.ServerName, "srv");
    EXPECT_EQ(back.DBName, "docs");
    EXPECT_EQ(back.UserName, "admin");
}

INSTANTIATE_TEST_SUITE_P(
    Passwords, SavedPasswordTest,
    ::testing::Values(TSavedPassword{"Ascii", "437", "s3cret;'\\ x", true},
                      TSavedPassword{"WesternEuropean", "437", QString::fromUtf8("pässwörd€"), true},
                      TSavedPassword{"ChineseOnWestern", "437", QString::fromUtf8("密码abc"), false},
                      TSavedPassword{"EmojiOnWestern", "437", QString::fromUtf8("pw😀"), false},
                      TSavedPassword{"NulCharacter", "437", QString("a") + QChar(0) + "b", false},
                      TSavedPassword{"ChineseOnChinese", "936", QString::fromUtf8("密码abc"), true},
                      TSavedPassword{"TraditionalOnTraditional", "950", QString::fromUtf8("密碼abc"), true},
                      TSavedPassword{"KoreanOnChinese", "936", QString::fromUtf8("비밀번호"), false},
                      TSavedPassword{"EmojiOnChinese", "936", QString::fromUtf8("密码😀"), false}),
    SavedPasswordName);

TEST_F(HistoryTest, AnEmptyHistoryIsSeeded) {
    // With no saved entries, loading seeds three: two sample files and a local SQL Server with no
    // database. The sample that matches the code page is marked active: sample.qpw under 936,
    // esample.qpw otherwise.
    for (const char* codePage : {"437", "936"}) {
        setEnv("QPW_OEM_CODEPAGE", codePage);
        ClearKeyValues(Registry::CurrentUser, Key + "\\DBPool");
        reload();
        ASSERT_EQ(CountConnInfo(false), 3) << codePage;
        const TConnInfoPtr english = FindFileConnInfo(path("app/esample.qpw"));
        const TConnInfoPtr chinese = FindFileConnInfo(path("app/sample.qpw"));
        ASSERT_TRUE(english && chinese);
        EXPECT_EQ(english->ActiveWhenExit, QString(codePage) != "936");
        EXPECT_EQ(chinese->ActiveWhenExit, QString(codePage) == "936");
        const TConnInfoPtr local = HistoryEntryOfType(dbtSQLServer);
        ASSERT_TRUE(local);
        EXPECT_EQ(local->DBInfo.ServerName, LocalServerAddress);
        EXPECT_EQ(local->DBInfo.Port, 1433);
        EXPECT_TRUE(local->DBInfo.DBName.isEmpty());
    }
}

TEST_F(HistoryTest, AHistoryWithoutFilesGetsTheSamples) {
    // The samples are seeded when only servers were saved too, but then neither sample is marked
    // active.
    remembered(server(dbtSQLServer, "only"), QDateTime::currentDateTime());
    save(false);
    reload();
    EXPECT_EQ(CountConnInfo(false), 3);
    EXPECT_FALSE(FindFileConnInfo(path("app/esample.qpw"))->ActiveWhenExit);
    EXPECT_FALSE(FindFileConnInfo(path("app/sample.qpw"))->ActiveWhenExit);
}

TEST_F(HistoryTest, DamagedValuesReadAsTheirDefaults) {
    {
        Registry reg;
        ASSERT_TRUE(reg.openKey(Key + "\\DBPool", true));
        reg.writeString("DBPool[1].DBType", "junk"); // reads as 1
        reg.writeString("DBPool[1].ServerName", "  spaced  ");
        reg.writeString("DBPool[1].Port", "not a port");
        // A date that does not exist.
        reg.writeString("DBPool[1].LastOpenTime", "2026.02.30 10:00:00");
        reg.writeInteger("DBPool[2].DBType", 3);
        reg.writeString("DBPool[2].ServerName", "ase");
        reg.writeInteger("DBPool[3].DBType", 0);
        reg.writeString("DBPool[3].DBName", "data/x.qpw");
        reg.writeInteger("DBPool[4].DBType", 5);
        reg.writeString("DBPool[4].ServerName", "maria");
        reg.writeInteger("DBPool[6].DBType", 1); // after a gap: not read
        reg.writeString("DBPool[6].ServerName", "lost");
    }
    reload();
    const TConnInfoPtr first = HistoryEntryOfType(dbtSQLServer);
    ASSERT_TRUE(first);
    // Text values are trimmed on reading.
    EXPECT_EQ(first->DBInfo.ServerName, "spaced");
    // A port that is not a number falls back to the type's usual port.
    EXPECT_EQ(first->DBInfo.Port, 1433);
    EXPECT_EQ(HistoryEntryOfType(dbtASE)->DBInfo.Port, 5000);
    EXPECT_EQ(HistoryEntryOfType(dbtMySQL)->DBInfo.Port, 3306); // each type without a port gets its own usual one
    EXPECT_TRUE(FindFileConnInfo(path("app/data/x.qpw")));      // relative to the program's folder
    for (qsizetype i = 1; i < DBPool().size(); ++i)
        EXPECT_NE(DBPool()[i]->DBInfo.ServerName, "lost");
}

TEST_F(HistoryTest, RemovingLeavesEntryZeroAndStrangersAlone) {
    const TConnInfoPtr a = AddServerHistory(server(dbtSQLServer, "a"), false);
    const auto stranger = std::make_shared<TConnInfo>();
    // RemoveConnInfo ignores both the working entry and an entry that is not in the pool, so only
    // removing a shrinks it.
    RemoveConnInfo(WorkConnInfo());
    RemoveConnInfo(stranger);
    EXPECT_EQ(DBPool().size(), 2);
    RemoveConnInfo(a);
    EXPECT_EQ(DBPool().size(), 1);
    EXPECT_TRUE(WorkConnInfo());
}

} // namespace
