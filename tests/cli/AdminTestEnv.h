#pragma once

#include "common/DbTestEnv.h"
#include "common/ProgramRun.h"

#include <QJsonArray>
#include <QMap>
#include <QProcessEnvironment>
#include <QRandomGenerator>

// Runs the program with the words, in the environment, with what it reads on standard input.
RunResult RunAdmin(const QStringList& args, const QProcessEnvironment& env, const QByteArray& input = {});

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

// The real program on an SQLite file of the test's own, for command lines that it must refuse.
class AdminUsageTest : public TestEnv, public ::testing::WithParamInterface<UsageCase> {
protected:
    // Runs the program with the words on the test's file; newPasswordSet sets QPW_NEW_PASSWORD for the run.
    RunResult run(const QStringList& words, bool newPasswordSet = false);
};

// The real program on the test's database (SQLite or MariaDB), with the test's registry and a role of its own.
class AdminCommandsTest : public DbTestEnv {
protected:
    // Runs the program with the words and what it reads on standard input; password, when given, as QPW_PASSWORD.
    // Variables in environment are set for the run as well.
    RunResult admin(const QStringList& args, const QByteArray& input = {}, const QString& password = {});
    // The connection options of the test's database (the password goes separately).
    QStringList connection(const QString& database = QString()) const;
    QString password() const { return isMariaDB() ? dbInfo().UserPassword : QString(""); }
    void TearDown() override;

    // The test's own role: the server is shared with tests running at the same time.
    QString roleName = QString("ROLEPW_%1").arg(QRandomGenerator::global()->bounded(1 << 30));
    QMap<QString, QString> environment;
};
