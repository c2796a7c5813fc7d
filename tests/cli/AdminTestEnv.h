#pragma once

#include "common/DbTestEnv.h"
#include "common/ProgramRun.h"

#include <QJsonArray>
#include <QMap>
#include <QProcessEnvironment>
#include <QRandomGenerator>

// Runs a command line in this process through Admin::Run, as the program runs it in a process of its own: in the
// environment env as the program would start in it (the variables that differ from this process's are set for the
// run and put back afterwards; QPW_ROLE_NAME names the role as the program's start does), with its folders found
// from the program's place (program) as the program finds them from its own, in the working folder when one is
// given, with what it reads on standard input from input and a connection pool of its own. Its standard output and
// standard error are captured, the latter followed by what the libraries wrote to the process's standard error
// meanwhile. The process's settings file, texts, time-outs, role name, folders and pool are put back afterwards.
RunResult RunAdmin(const QStringList& args, const QProcessEnvironment& env, const QByteArray& input = {},
                   const QString& program = ADMIN_PATH, const QString& folder = QString());
// End to end: the real program in a process of its own, for what only the program shows (its start, its exit code,
// a kill part-way, its place on the disk). Everything else runs in process (RunAdmin).
RunResult RunAdminProgram(const QStringList& args, const QProcessEnvironment& env, const QByteArray& input = {},
                          const QString& program = ADMIN_PATH, const QString& folder = QString());

// The sessions that the test's MariaDB server holds in the database. A client's session lasts until the statement it
// runs is done, also when the client has died meanwhile.
int SessionsIn(const QString& database);

// The JSON array that a listing printed; a failure of the test when the command failed or printed something else.
QJsonArray JsonList(const RunResult& r);

// A command line that cannot be meant: exit code 2, what is wrong on standard error, and nothing done.
struct UsageCase {
    const char* name;
    QStringList words;
    const char* says;
    bool newPasswordSet = false; // QPW_NEW_PASSWORD is set
};
std::string UsageCaseName(const ::testing::TestParamInfo<UsageCase>& info);
void PrintTo(const UsageCase& c, std::ostream* os);

// The command line (in process) on an SQLite file of the test's own, for command lines that it must refuse.
class AdminUsageTest : public TestEnv, public ::testing::WithParamInterface<UsageCase> {
protected:
    // Runs the command line with the words on the test's file; newPasswordSet sets QPW_NEW_PASSWORD for the run.
    RunResult run(const QStringList& words, bool newPasswordSet = false);
};

// The command line (in process) on the test's database (SQLite or MariaDB), with the test's registry and a role of
// its own.
class AdminCommandsTest : public DbTestEnv {
protected:
    // Runs the command line with the words and what it reads on standard input; password, when given, as
    // QPW_PASSWORD. Variables in environment are set for the run as well.
    RunResult admin(const QStringList& args, const QByteArray& input = {}, const QString& password = {});
    // The same end to end: the real program in a process of its own.
    RunResult adminProgram(const QStringList& args, const QByteArray& input = {}, const QString& password = {});
    // The connection options of the test's database (the password goes separately).
    QStringList connection(const QString& database = QString()) const;
    QString password() const { return isMariaDB() ? dbInfo().UserPassword : QString(""); }
    void TearDown() override;

    // The environment of a run: the test's registry, temporary folder and role, the password as QPW_PASSWORD, and
    // the variables of environment.
    QProcessEnvironment runEnvironment(const QString& password) const;
    // A login of this test: the base with a suffix of the test's own (MariaDB accounts are server-wide, and tests run
    // at the same time). The account of that name, if one is made, is dropped when the test ends. Adds 6 characters.
    QString ownLogin(const QString& base);

    // The test's own role: the server is shared with tests running at the same time.
    QString roleName = QString("ROLEPW_%1").arg(QRandomGenerator::global()->bounded(1 << 30));
    QMap<QString, QString> environment;

private:
    const QString FLoginSuffix =
        QString::number(QRandomGenerator::global()->generate() % 0xFFFFFF + 0x1000000, 16).right(6);
    QStringList FOwnLogins;
};

// The command line on a product database of the test's own, made with "create" before each test.
class AdminProductTest : public AdminCommandsTest {
protected:
    void SetUp() override;
};
