// users add on MariaDB killed part-way, again and again, each time at another point of its run (before, during and
// after its work on the server), and each time run again to its end: whatever a kill left, the rerun completes it or
// finds it complete, and the database ends with every account of its role used by exactly one user, and every
// user's login holding the role as its default and logging in with the new password.
#include "AdminTestEnv.h"

#include "support/Cipher.h"
#include "support/StrFunc.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <iostream>

namespace {

// Each kill is a login of its own.
constexpr int Kills = 60;
// The kills spread over a little more than one whole run, so that some land after the program has ended.
constexpr double KillSpan = 1.25;
const QString NewPassword = QStringLiteral("k1ll 'pw");

QStringList Sorted(QStringList list) {
    list.sort();
    return list;
}

class UsersAddKillTest : public AdminProductTest {
protected:
    void SetUp() override {
        AdminProductTest::SetUp();
        environment["QPW_NEW_PASSWORD"] = NewPassword;
    }

    QStringList addUser(const QString& login) const {
        return QStringList{"users", "add", login, "--name", login, "--group", "1"} + connection();
    }

    // How a program run ended.
    struct ProgramEnd {
        bool killed = false;
        int code = -1;
        qint64 ms = 0; // from its start to its end
    };
    // Runs users add for the login as a program of its own and kills it (SIGKILL) killAfterMs milliseconds after its
    // start, unless it has ended by then; without killAfterMs it runs to its end.
    ProgramEnd addAsProgram(const QString& login, std::optional<qint64> killAfterMs = std::nullopt) {
        QProcess p;
        p.setProcessEnvironment(runEnvironment(password()));
        QElapsedTimer clock;
        clock.start();
        p.start(ADMIN_PATH, addUser(login));
        EXPECT_TRUE(p.waitForStarted());
        p.closeWriteChannel();
        const qint64 wait = killAfterMs ? std::max<qint64>(0, *killAfterMs - clock.elapsed()) : 120000;
        ProgramEnd end;
        if (!p.waitForFinished(int(wait))) {
            EXPECT_TRUE(killAfterMs.has_value()) << "the program did not end";
            p.kill();
            EXPECT_TRUE(p.waitForFinished());
            end.killed = p.exitStatus() == QProcess::CrashExit;
        }
        end.ms = clock.elapsed();
        if (!end.killed)
            end.code = p.exitCode();
        return end;
    }

    // What a rerun of users add for the login found, told by what it printed: nothing of the user (it was made
    // afresh), the login alone (taken over), or the whole user (refused: the login belongs to it). The user is the
    // one of the id either way; any other end fails the test.
    enum class Found { Nothing, LoginAlone, WholeUser, Other };
    static Found rerunFound(const RunResult& r, const QString& login, int id) {
        const QString userLine = QString("%1\t%2\t%2\t1\n").arg(id).arg(login);
        if (r.code == 0 && r.err.isEmpty() && r.out == userLine)
            return Found::Nothing;
        if (r.code == 0 && r.err.isEmpty() &&
            r.out == FormatText(EnglishLanText("LoginTakenOver"), {login}) + "\n" + userLine)
            return Found::LoginAlone;
        if (r.code == 1 && r.out.isEmpty() &&
            r.err == FormatText(EnglishLanText("LoginHasUser"), {login, QString::number(id)}) + "\n")
            return Found::WholeUser;
        ADD_FAILURE() << "the rerun ended with " << r.code << ":\n" << qPrintable(r.out) << qPrintable(r.err);
        return Found::Other;
    }

    // The database's role is held by exactly the logins (and the administrator), each the login of exactly one user,
    // each account with the role (or its own combining role holding it) as its default, logging in with the new
    // password and reading the users.
    void expectEveryLoginWhole(const QStringList& logins) {
        const QString db = dbInfo().DBName;
        const QString role = roleName + "_" + db;
        QStringList accounts;
        for (const QString& login : logins)
            accounts.append(login + "@%");
        // The administrator's account holds the role as well, as the one that grants it.
        EXPECT_EQ(Sorted(MariaDbColumn("select concat(User, '@', Host) from mysql.roles_mapping where Host<>'' and "
                                       "binary Role=? and binary User<>?",
                                       {role, dbInfo().UserName})),
                  Sorted(accounts));
        EXPECT_EQ(Sorted(MariaDbColumn(QString("select loginname from %1.czy").arg(db))), Sorted(logins));
        for (const QString& login : logins) {
            SCOPED_TRACE(qPrintable(login));
            const QString defaultRole =
                MariaDbColumn("select default_role from mysql.user where binary User=? and Host='%'", {login}).value(0);
            const QString combining = roleName + "#" + login;
            EXPECT_TRUE(
                defaultRole == role ||
                (defaultRole == combining &&
                 MariaDbColumn("select Role from mysql.roles_mapping where binary User=? and Host=''", {combining})
                     .contains(role)))
                << qPrintable(defaultRole);
            int rows = -1;
            EXPECT_EQ(RunAs(dbInfo(), login, EncryptPassword(NewPassword), "select count(*) as n from czy", &rows), "");
            EXPECT_EQ(rows, logins.size());
        }
    }
};

TEST_P(UsersAddKillTest, EveryKilledAdditionIsCompletedByItsRerun) {
    // The length of a whole run: the middle of three, as one run may be slowed by whatever else the machine does.
    QStringList logins;
    QList<qint64> wholeRuns;
    for (int i = 0; i < 3; ++i) {
        logins.append(ownLogin("w" + QString::number(i)));
        const ProgramEnd whole = addAsProgram(logins.last());
        ASSERT_FALSE(whole.killed);
        ASSERT_EQ(whole.code, 0);
        wholeRuns.append(whole.ms);
    }
    std::sort(wholeRuns.begin(), wholeRuns.end());
    const qint64 runMs = wholeRuns[1];

    QMap<Found, int> found;
    for (int i = 0; i < Kills; ++i) {
        const QString login = ownLogin("k" + QString::number(i));
        logins.append(login);
        // Evenly spread, each somewhere in its own stretch, so that repeated test runs reach other points as well.
        const auto killAfter = qint64(runMs * KillSpan * (i + QRandomGenerator::global()->generateDouble()) / Kills);
        SCOPED_TRACE(
            qPrintable(QString("%1 killed after %2 ms of a run of %3 ms").arg(login).arg(killAfter).arg(runMs)));
        const ProgramEnd killed = addAsProgram(login, killAfter);
        if (!killed.killed) {
            EXPECT_EQ(killed.code, 0);
        }
        // The server goes on with the statement that the killed program had sent and ends its session only then:
        // from that moment on, what the program left is all there is.
        EXPECT_TRUE(QTest::qWaitFor([this] { return SessionsIn(dbInfo().DBName) == 0; }, 60000));

        // Each user's id is one above the last: a rerun that doubled or lost a user shows here already.
        ++found[rerunFound(admin(addUser(login), {}, password()), login, int(logins.size()))];
    }
    expectEveryLoginWhole(logins);
    // Where the kills landed, for whoever reads the test's output: it varies from run to run and is not asserted.
    std::cout << "A whole run took " << runMs << " ms; the reruns after " << Kills << " kills found nothing in "
              << found[Found::Nothing] << ", the login alone in " << found[Found::LoginAlone] << ", the whole user in "
              << found[Found::WholeUser] << std::endl;
}

INSTANTIATE_TEST_SUITE_P(Engines, UsersAddKillTest, ::testing::Values(TEngine::MariaDB), EngineName);

} // namespace
