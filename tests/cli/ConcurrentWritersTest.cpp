// Many writers at once: command lines started together on one database, as parallel provisioning scripts run them.
// Every one succeeds, each with an id of its own: a writer that lost its race to another is made again whole.
#include "AdminTestEnv.h"

#include <QProcess>
#include <QSet>

#include <memory>

namespace {

constexpr int Writers = 12;

class ConcurrentWritersTest : public AdminProductTest {
protected:
    // Starts every command line at once as a process of its own, then waits for all: what each printed and its exit
    // code, in the order given.
    QList<RunResult> runAtOnce(const QList<QStringList>& commands) {
        std::vector<std::unique_ptr<QProcess>> processes;
        for (const QStringList& words : commands) {
            processes.push_back(std::make_unique<QProcess>());
            QProcess& p = *processes.back();
            p.setProcessEnvironment(runEnvironment(password()));
            p.start(ADMIN_PATH, words + connection());
        }
        QList<RunResult> results;
        for (const auto& p : processes) {
            EXPECT_TRUE(p->waitForFinished(-1));
            results.append({p->exitCode(), QString::fromUtf8(p->readAllStandardOutput()),
                            QString::fromUtf8(p->readAllStandardError())});
        }
        return results;
    }

    // Each run succeeded and printed a line whose first field is a new id; the ids differ.
    static void expectAllDoneWithIdsOfTheirOwn(const QList<RunResult>& results) {
        QSet<QString> ids;
        for (const RunResult& r : results) {
            EXPECT_EQ(r.code, 0) << qPrintable(r.err);
            ids.insert(r.out.section('\t', 0, 0));
        }
        EXPECT_EQ(ids.size(), results.size());
    }
};

TEST_P(ConcurrentWritersTest, GroupsAndFoldersAddedAtOnceAllArrive) {
    QList<QStringList> groups, folders;
    for (int i = 0; i < Writers; ++i) {
        groups.append({"groups", "add", QString("Team %1").arg(i)});
        folders.append({"folders", "add", "0", QString("Box %1").arg(i)});
    }
    expectAllDoneWithIdsOfTheirOwn(runAtOnce(groups));
    expectAllDoneWithIdsOfTheirOwn(runAtOnce(folders));
    const RunResult listed = admin(QStringList{"groups", "list"} + connection(), {}, password());
    EXPECT_EQ(listed.out.count('\n'), Writers + 1); // and the group that creation made
}

TEST_P(ConcurrentWritersTest, UsersAddedAtOnceAllArrive) {
    QList<QStringList> users;
    for (int i = 0; i < Writers; ++i)
        users.append({"users", "add", ownLogin(QString("w%1").arg(i)), "--name", QString("Writer %1").arg(i), "--group",
                      "1", "--no-login"});
    expectAllDoneWithIdsOfTheirOwn(runAtOnce(users));
}

INSTANTIATE_TEST_SUITE_P(Engines, ConcurrentWritersTest, ::testing::Values(TEngine::SQLite, TEngine::MariaDB),
                         EngineName);

} // namespace
