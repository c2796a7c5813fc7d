// The command line on a MariaDB server that the product shares with other programs, other product databases and the
// server's own administrators: the console changes, drops or makes only the accounts that hold its database's role,
// and a user of one product database reaches no other.
#include "AdminTestEnv.h"

#include "support/Cipher.h"
#include "support/StrFunc.h"

namespace {

const QString NewPassword = QStringLiteral("n3w 'pw");

class SharedServerTest : public AdminProductTest {
protected:
    void SetUp() override {
        AdminProductTest::SetUp();
        environment["QPW_NEW_PASSWORD"] = NewPassword;
    }
    void TearDown() override {
        if (!FOtherDatabase.isEmpty())
            MariaDbAdmin({"DROP DATABASE IF EXISTS " + FOtherDatabase});
        AdminCommandsTest::TearDown();
    }

    // A command on the test's database (or on another) as the test's administrator, or as the account as given.
    RunResult run(const QStringList& words, const QString& database = QString()) {
        return admin(words + connection(database), {}, password());
    }
    RunResult runAs(const QString& login, const QString& loginPassword, const QStringList& words) {
        QStringList args = words + connection();
        args[args.indexOf("--user") + 1] = login;
        return admin(args, {}, loginPassword);
    }

    // A second product database on the server, made by the command line with the test's role name.
    QString otherDatabase() {
        if (FOtherDatabase.isEmpty()) {
            FOtherDatabase = dbInfo().DBName + "_b";
            MariaDbAdmin({"CREATE DATABASE " + FOtherDatabase});
            const RunResult r = run({"create"}, FOtherDatabase);
            EXPECT_EQ(r.code, 0) << qPrintable(r.err);
        }
        return FOtherDatabase;
    }
    TDBInfo database(const QString& name) const {
        TDBInfo d = dbInfo();
        d.DBName = name;
        return d;
    }
    QString roleOf(const QString& database) const { return roleName + "_" + database; }
    // The users of the test's database whose login is this one.
    int usersWithLogin(const QString& login) {
        return MariaDbColumn(QString("select count(*) from %1.czy where binary loginname=?").arg(dbInfo().DBName),
                             {login})
            .value(0)
            .toInt();
    }
    // An account of the test's own, made as the server's administrator would: the password as typed, and the rights
    // ("SELECT ON *.*", ...).
    QString makeAccount(const QString& base, const QString& accountPassword, const QStringList& rights) {
        const QString login = ownLogin(base);
        QStringList statements{QString("CREATE USER '%1'@'%' IDENTIFIED BY '%2'").arg(login, accountPassword)};
        for (const QString& right : rights)
            statements.append(QString("GRANT %1 TO '%2'@'%'").arg(right, login));
        MariaDbAdmin(statements);
        return login;
    }

private:
    QString FOtherDatabase;
};

// An account that the console must leave alone, the message that says why, and how to reach it.
struct LeftAlone {
    const char* label;
    QString login;
    QString says;
    bool reserved;      // users add records the user of a reserved login without a word, so only --no-login is run
    QString admin = {}; // the login the commands run with; the test's administrator when empty
    QString adminPassword = {};
};

// Another program's account, another product database's user, a reserved login and the administrator's own: users
// add refuses to make or take them, --no-login records a user without touching them, users passwd refuses them, and
// users delete deletes the user's rows and leaves the account. The server keeps each exactly as it was.
TEST_P(SharedServerTest, AnAccountThatIsNotThisDatabasesIsNeverChanged) {
    const QString backup = makeAccount("backup", "dba pw", {"SELECT, RELOAD, LOCK TABLES, SHOW VIEW ON *.*"});
    const QString admin = makeAccount("adm", "adm pw", {"ALL PRIVILEGES ON *.*"});
    const QString other = otherDatabase();
    const QString carl = ownLogin("carl");
    ASSERT_EQ(run({"users", "add", carl, "--name", "Carl", "--group", "1"}, other).code, 0);
    const QString notOwned = EnglishLanText("LoginNotOwned");
    const LeftAlone cases[] = {
        {"AnotherProgramsAccount", backup, FormatText(notOwned, {backup, roleOf(dbInfo().DBName)}), false},
        {"AnotherDatabasesUser", carl, FormatText(notOwned, {carl, roleOf(dbInfo().DBName)}), false},
        {"Reserved", "root", FormatText(EnglishLanText("ReservedLoginsLeftAlone"), {"root"}), true},
        {"TheAdministratorsOwn", admin, FormatText(EnglishLanText("LoginIsYours"), {admin}), false, admin, "adm pw"},
    };
    for (const LeftAlone& c : cases) {
        SCOPED_TRACE(c.label);
        const auto command = [&](const QStringList& words) {
            return c.admin.isEmpty() ? run(words) : runAs(c.admin, c.adminPassword, words);
        };
        const QStringList before = MariaDbAccountState(c.login);
        if (!c.reserved) {
            ASSERT_FALSE(before.isEmpty());
            const RunResult r = command({"users", "add", c.login, "--name", "Taken", "--group", "1"});
            EXPECT_EQ(r.code, 1);
            EXPECT_EQ(r.err, c.says + "\n");
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(usersWithLogin(c.login), 0);
        }
        RunResult r = command({"users", "add", c.login, "--name", "Recorded", "--group", "1", "--no-login"});
        ASSERT_EQ(r.code, 0) << qPrintable(r.err);
        const QString id = r.out.section('\t', 0, 0);
        EXPECT_EQ(r.out, QString("%1\t%2\tRecorded\t1\n").arg(id, c.login));
        EXPECT_EQ(usersWithLogin(c.login), 1);

        r = command({"users", "passwd", id});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, c.says + "\n");
        EXPECT_EQ(r.out, "");

        r = command({"users", "delete", id});
        EXPECT_EQ(r.code, 0) << qPrintable(r.err);
        EXPECT_EQ(r.out + r.err, c.reserved ? QString() : c.says + "\n");
        EXPECT_EQ(usersWithLogin(c.login), 0);
        EXPECT_EQ(MariaDbAccountState(c.login), before);
    }
    // Each still logs in as before, and the other database's user still reaches its own database.
    EXPECT_EQ(RunAs(dbInfo(), backup, "dba pw"), "");
    EXPECT_EQ(RunAs(dbInfo(), admin, "adm pw"), "");
    EXPECT_EQ(RunAs(database(other), carl, EncryptPassword(NewPassword)), "");
}

// An administrator who may create accounts but not grant the database's role is refused before anything is made,
// rather than left with an account that holds no role.
TEST_P(SharedServerTest, TheRightsToMakeALoginAreCheckedBeforeAnythingIsMade) {
    const QString db = dbInfo().DBName;
    const QString limited = makeAccount(
        "lim", "lim pw", {"CREATE USER ON *.*", "SELECT, UPDATE ON mysql.*", "ALL PRIVILEGES ON " + db + ".*"});
    const QString dora = ownLogin("dora");
    const RunResult r = runAs(limited, "lim pw", {"users", "add", dora, "--name", "Dora", "--group", "1"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err,
              FormatText(EnglishLanText("LoginRightsMissing"), {"`" + roleOf(db) + "` WITH ADMIN OPTION"}) + "\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(MariaDbAccountState(dora), QStringList());
    EXPECT_EQ(usersWithLogin(dora), 0);
}

// Two product databases on one server: each user reads the tables of its own database and is refused those of the
// other.
TEST_P(SharedServerTest, AUserOfOneProductDatabaseReadsNoOther) {
    const QString first = dbInfo().DBName, second = otherDatabase();
    const QString ann = ownLogin("ann"), bob = ownLogin("bob");
    ASSERT_EQ(run({"users", "add", ann, "--name", "Ann", "--group", "1"}, first).code, 0);
    ASSERT_EQ(run({"users", "add", bob, "--name", "Bob", "--group", "1"}, second).code, 0);
    const struct { QString login, own, other; } users[] = {{ann, first, second}, {bob, second, first}};
    for (const auto& u : users) {
        SCOPED_TRACE(qPrintable(u.login));
        int rows = -1;
        EXPECT_EQ(RunAs(database(u.own), u.login, EncryptPassword(NewPassword), "select count(*) as n from czy", &rows),
                  "");
        EXPECT_EQ(rows, 1);
        const QString refused = RunAs(database(u.own), u.login, EncryptPassword(NewPassword),
                                      QString("select count(*) as n from %1.czy").arg(u.other));
        EXPECT_TRUE(refused.contains("denied")) << qPrintable(refused);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, SharedServerTest, ::testing::Values(TEngine::MariaDB), EngineName);

} // namespace
