// logins check on the MariaDB test server, with users and accounts planted as an interrupted addition, another
// program, an older version and a lost login leave them; and on an SQLite file, which has no logins.
#include "AdminTestEnv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>

namespace {

class LoginsCommandsTest : public AdminProductTest {
protected:
    RunResult run(const QStringList& words) { return admin(words + connection(), {}, password()); }
    QString login(const QString& base) { return ownLogin(base); }
    QString account(const QString& login) const { return "'" + login + "'@'%'"; }
    // The role of the test's database, as the command line names it.
    QString databaseRole() const { return roleName + "_" + dbInfo().DBName; }
    QString db() const { return "`" + dbInfo().DBName + "`"; }
    void insertUser(int id, const QString& login) {
        MariaDbAdmin(
            {QString("insert into czy(userid,loginname,username,unitid) values(%1,'%2','%2',1)").arg(id).arg(login)},
            dbInfo().DBName);
    }
    bool accountExists(const QString& login) {
        return !MariaDbColumn("select User from mysql.user where Host='%' and binary User=?", {login}).isEmpty();
    }
    QString defaultRole(const QString& login) {
        return MariaDbColumn("select default_role from mysql.user where Host='%' and binary User=?", {login}).value(0);
    }
    // The lines of a listing, each as "kind login userid action" (the detail left out).
    static QStringList findings(const RunResult& r) {
        QStringList out;
        for (const QString& line : r.out.split('\n', Qt::SkipEmptyParts))
            out.append(line.section('\t', 0, 3).replace('\t', ' '));
        return out;
    }
};

TEST_P(LoginsCommandsTest, AFileHasNoLoginsToCheck) {
    if (isMariaDB())
        GTEST_SKIP() << "a file's case";
    const RunResult r = run({"logins", "check"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.contains("no server logins")) << qPrintable(r.err);
}

TEST_P(LoginsCommandsTest, EachPlantedFaultIsFoundAndTheRepairMendsOnlyWhatIsTheDatabases) {
    if (!isMariaDB())
        GTEST_SKIP() << "a server's case";
    const QString good = login("good"), missing = login("gone"), foreign = login("dba"), orphan = login("orph"),
                  noDefault = login("nodef");
    environment["QPW_NEW_PASSWORD"] = "pw";
    ASSERT_EQ(run({"users", "add", good, "--name", "Good", "--group", "1"}).code, 0);
    EXPECT_TRUE(findings(run({"logins", "check"})).isEmpty());
    EXPECT_EQ(run({"logins", "check"}).code, 0);

    // Another program's account, an addition cut short after the account was made, an account without its default
    // role, and a user whose login was dropped by hand.
    MariaDbAdmin({"CREATE USER " + account(foreign) + " IDENTIFIED BY 'theirs'",
                  "GRANT SELECT ON mysql.* TO " + account(foreign),
                  "GRANT `" + databaseRole() + "` TO " + account(orphan) + " IDENTIFIED BY 'o'",
                  "GRANT `" + databaseRole() + "` TO " + account(noDefault) + " IDENTIFIED BY 'n'"});
    insertUser(10, foreign);
    insertUser(11, missing);
    insertUser(12, noDefault);
    const QStringList expected = {"foreign-login " + foreign + " 10 found", "missing-login " + missing + " 11 found",
                                  "no-default-role " + noDefault + " 12 found",
                                  "orphan-account " + orphan + " 0 found"};
    const RunResult checked = run({"logins", "check"});
    EXPECT_EQ(checked.code, 1);
    QStringList found = findings(checked);
    found.sort();
    EXPECT_EQ(found, expected) << qPrintable(checked.out);
    // Findings end the command with 1, so the listing is read here rather than by JsonList.
    const RunResult listed = run({"logins", "check", "--json"});
    EXPECT_EQ(listed.code, 1);
    const QJsonArray json = QJsonDocument::fromJson(listed.out.toUtf8()).array();
    ASSERT_EQ(json.size(), 4);
    for (const QJsonValue& v : json)
        EXPECT_FALSE(v.toObject()["detail"].toString().isEmpty());

    // Without --yes the account without a user is kept; the default role is set.
    const RunResult kept = run({"logins", "check", "--repair"});
    EXPECT_EQ(kept.code, 1);
    EXPECT_TRUE(findings(kept).contains("orphan-account " + orphan + " 0 kept")) << qPrintable(kept.out);
    EXPECT_TRUE(findings(kept).contains("no-default-role " + noDefault + " 12 repaired")) << qPrintable(kept.out);
    EXPECT_TRUE(kept.err.contains("--yes")) << qPrintable(kept.err);
    EXPECT_TRUE(accountExists(orphan));
    EXPECT_EQ(defaultRole(noDefault), databaseRole());

    const RunResult dropped = run({"logins", "check", "--repair", "--yes"});
    EXPECT_TRUE(findings(dropped).contains("orphan-account " + orphan + " 0 dropped")) << qPrintable(dropped.out);
    EXPECT_TRUE(findings(dropped).contains("foreign-login " + foreign + " 10 left")) << qPrintable(dropped.out);
    EXPECT_FALSE(accountExists(orphan));
    // The other program's account is as it was.
    EXPECT_EQ(MariaDbColumn("show grants for " + account(foreign)).size(), 2);
    EXPECT_TRUE(accountExists(foreign));

    MariaDbAdmin({"delete from czy where userid in (10, 11)"}, dbInfo().DBName);
    const RunResult clean = run({"logins", "check"});
    EXPECT_EQ(clean.code, 0) << qPrintable(clean.out);
    EXPECT_TRUE(clean.out.isEmpty());
}

// A database that earlier versions gave the role shared by all databases of the server: the check names it, the
// repair gives the users the database's own role, and the shared role goes once no database needs it.
TEST_P(LoginsCommandsTest, TheRepairMovesTheDatabaseOffTheSharedRole) {
    if (!isMariaDB())
        GTEST_SKIP() << "a server's case";
    const QString old = login("old");
    QStringList setup = {"CREATE ROLE " + roleName};
    for (const char* table : {"czy", "dw", "qx", "folders"})
        setup.append(QString("GRANT ALL ON %1.%2 TO %3").arg(db(), table, roleName));
    setup += {"GRANT " + roleName + " TO " + account(old) + " IDENTIFIED BY 'o'",
              "SET DEFAULT ROLE " + roleName + " FOR " + account(old)};
    MariaDbAdmin(setup);
    insertUser(20, old);

    const RunResult opened = run({"logins", "check"});
    EXPECT_TRUE(opened.err.contains("role create")) << qPrintable(opened.err); // said on opening
    QStringList found = findings(opened);
    EXPECT_EQ(found, (QStringList{"shared-role " + roleName + " 0 found", "foreign-login " + old + " 20 found"}));

    const RunResult moved = run({"logins", "check", "--repair"});
    EXPECT_EQ(moved.code, 0) << qPrintable(moved.out + moved.err);
    EXPECT_EQ(findings(moved), QStringList{"shared-role " + roleName + " 0 repaired"});
    EXPECT_EQ(defaultRole(old), databaseRole());
    EXPECT_TRUE(MariaDbColumn("select User from mysql.user where is_role='Y' and User=?", {roleName}).isEmpty());
    EXPECT_TRUE(findings(run({"logins", "check"})).isEmpty());
}

// A default role that the server's administrator chose is theirs: the repair leaves it, says so rather than that it
// repaired it, and ends with 1, as something is still out of order.
TEST_P(LoginsCommandsTest, ADefaultRoleTheAdministratorChoseIsLeftAndSaidToBe) {
    if (!isMariaDB())
        GTEST_SKIP() << "a server's case";
    const QString user = login("theirs"), chosen = login("chosen");
    const auto dropRole = qScopeGuard([&] { MariaDbAdmin({"DROP ROLE IF EXISTS `" + chosen + "`"}); });
    environment["QPW_NEW_PASSWORD"] = "pw";
    const RunResult added = run({"users", "add", user, "--name", "Theirs", "--group", "1"});
    ASSERT_EQ(added.code, 0);
    const QString id = added.out.section('\t', 0, 0);
    MariaDbAdmin({"CREATE ROLE `" + chosen + "`", "GRANT `" + chosen + "` TO " + account(user),
                  "SET DEFAULT ROLE `" + chosen + "` FOR " + account(user)});

    const RunResult repaired = run({"logins", "check", "--repair", "--yes"});
    EXPECT_EQ(repaired.code, 1);
    EXPECT_EQ(findings(repaired), QStringList{"no-default-role " + user + " " + id + " left"})
        << qPrintable(repaired.out);
    EXPECT_EQ(defaultRole(user), chosen);
    EXPECT_EQ(findings(run({"logins", "check"})), QStringList{"no-default-role " + user + " " + id + " found"});
}

TEST_P(LoginsCommandsTest, YesWithoutRepairIsAUsageError) {
    const RunResult r = run({"logins", "check", "--yes"});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains("--repair")) << qPrintable(r.err);
}

INSTANTIATE_TEST_SUITE_P(Engines, LoginsCommandsTest, ::testing::Values(TEngine::SQLite, TEngine::MariaDB), EngineName);

} // namespace
