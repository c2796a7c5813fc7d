// The upgrade on the command line, run in process as the program runs it (AdminTestEnv.h), on old databases of real
// engines.
#include "AdminTestEnv.h"

#include "common/DatabaseSnapshot.h"
#include "schema/DBCreate.h"
#include "schema/DBSchema.h"
#include "schema/OldDatabases.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Every step from 4.7 on, as the command prints them.
const QStringList AllSteps = {"4.8",  "4.86", "4.87", "4.9",  "5.0",  "5.2",  "5.3",  "6.1",  "6.5",
                              "6.6",  "7.01", "7.03", "7.05", "7.1",  "7.11", "7.12", "7.21", "7.3",
                              "7.33", "7.36", "7.5",  "8.0",  "8.01", "8.02", "8.03", "8.06", "8.2",
                              "8.21", "8.22", "8.3",  "8.35", "9.2",  "10.0", "10.2"};

// What a run printed on standard output, taken apart: the steps that committed, in order, and the lines after them.
struct TPrintedRun {
    QStringList Steps;
    QStringList Rest;
};

TPrintedRun PrintedRun(const QString& out) {
    static const QRegularExpression stepLine("^Step (\\S+) done in \\d+ ms$");
    TPrintedRun run;
    run.Rest = out.split('\n');
    EXPECT_EQ(run.Rest.takeLast(), "") << "the last line is not ended: " << qPrintable(out);
    while (!run.Rest.isEmpty()) {
        const QRegularExpressionMatch m = stepLine.match(run.Rest.first());
        if (!m.hasMatch())
            break;
        run.Steps.append(m.captured(1));
        run.Rest.removeFirst();
    }
    return run;
}

class UpgradeCommandTest : public AdminCommandsTest {
protected:
    // The test's database, empty again.
    void startAfresh() {
        FreeDBPool();
        InitDBPool();
        if (isMariaDB())
            MariaDbAdmin({"DROP DATABASE " + dbInfo().DBName, "CREATE DATABASE " + dbInfo().DBName});
        else
            QFile::remove(dbInfo().DBName);
    }

    // The test's database in the layout and with the rows of an old version.
    void makeOld(const QString& version) {
        startAfresh();
        TConnInfoPtr c = OpenOldDatabase(dbInfo());
        try {
            MakeOldDatabase(*c, version, SmallOldDatabase());
        } catch (const EDatabaseError& e) {
            ADD_FAILURE() << "the " << version.toStdString() << " database: " << e.message().toStdString();
        }
        RemoveConnInfo(c);
    }

    // Runs a statement on the test's database, outside the program.
    void exec(const QString& sql) {
        TConnInfoPtr c = OpenOldDatabase(dbInfo());
        ExecSQLText(*c, sql, false);
        RemoveConnInfo(c);
    }

    TDatabaseSnapshot snapshot() { return snapshotOf(dbInfo()); }
    static TDatabaseSnapshot snapshotOf(const TDBInfo& d) {
        TConnInfoPtr c = OpenOldDatabase(d);
        const TDatabaseSnapshot s = TakeSnapshot(*c);
        RemoveConnInfo(c);
        return s;
    }

    QString versionMark() {
        TConnInfoPtr c = OpenOldDatabase(dbInfo());
        const QString mark = VersionToText(GetDBVer(*c));
        RemoveConnInfo(c);
        return mark;
    }

    qint64 count(const QString& sql) {
        TConnInfoPtr c = OpenOldDatabase(dbInfo());
        const qint64 n = c->Conn->exec(sql, {}).Rows.value(0).value(0).toLongLong();
        RemoveConnInfo(c);
        return n;
    }

    // The copies of an SQLite file made beside it.
    QStringList backups() const {
        const QFileInfo file(dbInfo().DBName);
        return file.absoluteDir().entryList({file.fileName() + ".before-*"}, QDir::Files, QDir::Name);
    }

    RunResult upgrade(const QStringList& options = {}) {
        return admin(QStringList{"upgrade"} + options + connection(), {}, password());
    }
    // The option a server database needs; a file runs without it.
    QStringList backupConfirmed() const { return isMariaDB() ? QStringList{"--confirm-backup"} : QStringList(); }
};

TEST_P(UpgradeCommandTest, AFourSevenDatabaseReachesTheCurrentVersionALineAStep) {
    makeOld("4.7");
    const TDatabaseSnapshot before = snapshot();
    RunResult r = upgrade({"--confirm-backup"}); // every engine takes it
    ASSERT_EQ(r.code, 0) << qPrintable(r.err);
    TPrintedRun run = PrintedRun(r.out);
    EXPECT_EQ(run.Steps, AllSteps);
    if (!isMariaDB()) {
        ASSERT_EQ(backups(), QStringList{"product.qpw.before-4.7"});
        EXPECT_EQ(run.Rest.value(0), "Backup copy: " + dbInfo().DBName + ".before-4.7");
        EXPECT_TRUE(snapshotOf(SQLiteFile(dbInfo().DBName + ".before-4.7")) == before); // the database as it was
        run.Rest.removeFirst();
    }
    ASSERT_EQ(run.Rest.size(), 1) << qPrintable(r.out);
    EXPECT_TRUE(
        QRegularExpression("^Upgraded from 4\\.7 to 10\\.2: 34 steps in \\d+ ms$").match(run.Rest[0]).hasMatch())
        << qPrintable(run.Rest[0]);
    // The rows of the long steps are counted on standard error; the role got its rights at the end, so nothing asks
    // for it to be made again.
    EXPECT_TRUE(r.err.contains("Upgrading: 100/100\n")) << qPrintable(r.err);
    EXPECT_FALSE(r.err.contains(EnglishLanText("RecreateRole"))) << qPrintable(r.err);
    EXPECT_EQ(versionMark(), "10.2");
    r = admin(QStringList{"version"} + connection(), {}, password());
    EXPECT_EQ(r.out, "10.2\n") << qPrintable(r.err);

    r = upgrade({"--confirm-backup"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, EnglishLanText("DBUpdateNotNecessary") + "\n");
    EXPECT_EQ(backups().size(), isMariaDB() ? 0 : 1);
}

TEST_P(UpgradeCommandTest, ThePlanListsTheStepsFromTheDatabasesVersionAndChangesNothing) {
    const std::pair<QString, QString> plans[] = {
        {"4.7", "Database version 4.7\n" + AllSteps.join('\n') + "\n"},
        {"8.03", "Database version 8.03\n8.06\n8.2\n8.21\n8.22\n8.3\n8.35\n9.2\n10.0\n10.2\n"},
        {"9.2", "Database version 9.2\n10.0\n10.2\n"},
    };
    for (const auto& [version, plan] : plans) {
        SCOPED_TRACE(version.toStdString());
        makeOld(version);
        const TDatabaseSnapshot before = snapshot();
        // Without --confirm-backup: the plan asks for none.
        const RunResult r = upgrade({"--plan"});
        EXPECT_EQ(r.code, 0) << qPrintable(r.err);
        EXPECT_EQ(r.out, plan);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(backups(), QStringList());
    }
}

struct TRefusal {
    const char* name;
    const char* mark;
    bool enciphered; // written as the product writes it; else a plain mark, read as 100
    int code;
    const char* text;
    const char* planOut; // what --plan prints on standard output
};

TEST_P(UpgradeCommandTest, AVersionOutsideTheStepsIsRefusedWithItsTextAndNothingChanges) {
    const TRefusal refusals[] = {
        {"older than 4.7", "4.69", true, 1, "DBUpdateNotAvaible", ""},
        {"unreadable mark", "abc", true, 1, "DBUpdateNotAvaible", ""},
        {"current", "10.2", true, 0, "DBUpdateNotNecessary", "Database version 10.2\n"},
        {"plain mark", "9.1", false, 0, "DBUpdateNotNecessary", "Database version 100\n"},
    };
    ASSERT_EQ(admin(QStringList{"create"} + connection(), {}, password()).code, 0);
    for (const TRefusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        if (refusal.enciphered) {
            TConnInfoPtr c = OpenOldDatabase(dbInfo());
            UpdateDBVer(*c, refusal.mark);
            RemoveConnInfo(c);
        } else {
            exec(QString("update folders set folderauthor='%1' where folderid=0").arg(refusal.mark));
        }
        const TDatabaseSnapshot before = snapshot();
        for (const QStringList& options : {QStringList{"--confirm-backup"}, QStringList{"--plan"}}) {
            SCOPED_TRACE(options.first().toStdString());
            const RunResult r = upgrade(options);
            EXPECT_EQ(r.code, refusal.code);
            EXPECT_EQ(r.out, options.first() == "--plan" ? refusal.planOut : "");
            EXPECT_EQ(r.err, EnglishLanText(refusal.text) + "\n");
        }
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(backups(), QStringList());
    }
}

TEST_P(UpgradeCommandTest, ADatabaseThatIsNotAProductDatabaseIsRefused) {
    exec("create table other (a int)");
    for (const QString& option : {QString("--plan"), QString("--confirm-backup")}) {
        const RunResult r = upgrade({option});
        EXPECT_EQ(r.code, 1) << qPrintable(option);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, EnglishLanText("NotaValidDatabase") + "\n");
    }
    EXPECT_EQ(backups(), QStringList());
}

// The old attachment list that step 4.9 counts is taken away: the step fails, those before it stay done, and once
// the table is back the next run resumes at 4.9 and loses nothing.
TEST_P(UpgradeCommandTest, AFailedStepIsNamedWithTheDatabasesMessageAndARerunResumesThere) {
    makeOld("4.7");
    exec("alter table attachment rename to attachment_away");
    RunResult r = upgrade(backupConfirmed());
    EXPECT_EQ(r.code, 1);
    TPrintedRun run = PrintedRun(r.out);
    EXPECT_EQ(run.Steps, AllSteps.mid(0, 3));
    EXPECT_EQ(run.Rest, isMariaDB() ? QStringList() : QStringList{"Backup copy: " + dbInfo().DBName + ".before-4.7"});
    const QString failure = EnglishLanText("DBUpdateFail").replace("%s", "4.9");
    ASSERT_TRUE(r.err.startsWith(failure)) << qPrintable(r.err);
    EXPECT_TRUE(r.err.mid(failure.size()).contains(isMariaDB() ? "doesn't exist" : "no such table"))
        << qPrintable(r.err);
    EXPECT_EQ(versionMark(), "4.87");

    exec("alter table attachment_away rename to attachment");
    r = upgrade(backupConfirmed());
    ASSERT_EQ(r.code, 0) << qPrintable(r.err);
    run = PrintedRun(r.out);
    EXPECT_EQ(run.Steps, AllSteps.mid(3));
    ASSERT_FALSE(run.Rest.isEmpty()) << qPrintable(r.out);
    EXPECT_TRUE(run.Rest.last().startsWith("Upgraded from 4.87 to 10.2: 31 steps in ")) << qPrintable(r.out);
    EXPECT_EQ(versionMark(), "10.2");
    // Every attachment copied once, and every document's count of them as the old list gave it.
    const TOldDbRows old = SmallOldDatabase();
    EXPECT_EQ(count("select count(*) from attachment"), old.Attachments.size());
    for (const TOldDocument& d : old.Documents)
        EXPECT_EQ(count(QString("select acc from documents where fileid=%1").arg(d.Id)), AttachmentCount(old, d.Id))
            << "document " << d.Id;
}

INSTANTIATE_TEST_SUITE_P(Engines, UpgradeCommandTest, ::testing::Values(TEngine::SQLite, TEngine::MariaDB), EngineName);

using UpgradeServerTest = UpgradeCommandTest;

TEST_P(UpgradeServerTest, WithoutAConfirmedBackupNothingChanges) {
    makeOld("4.7");
    const TDatabaseSnapshot before = snapshot();
    const RunResult r = upgrade();
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, EnglishLanText("DBUpdateBackupFirst") + "\n");
    EXPECT_EQ(snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(Engines, UpgradeServerTest, ::testing::Values(TEngine::MariaDB), EngineName);

// Command lines that cannot be meant, on a 4.7 file: nothing is upgraded, and no copy is made.
class UpgradeUsageTest : public AdminUsageTest {
protected:
    void SetUp() override {
        AdminUsageTest::SetUp();
        InitDBPool();
        MakeOldDatabase(*OpenOldDatabase(SQLiteFile(path("docs.qpw"))), "4.7", SmallOldDatabase());
        FreeDBPool();
    }
    // The file and any copy of it.
    QStringList files() const { return QDir(path(".")).entryList({"docs.qpw*"}, QDir::Files, QDir::Name); }
};

TEST_P(UpgradeUsageTest, ExitsWithTwoAndChangesNothing) {
    const UsageCase& c = GetParam();
    const QByteArray before = ReadFile(path("docs.qpw"));
    const QStringList filesBefore = files();
    const RunResult r = run(c.words);
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(c.says)) << qPrintable(r.err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadFile(path("docs.qpw")), before);
    EXPECT_EQ(files(), filesBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, UpgradeUsageTest,
    ::testing::Values(
        UsageCase{"ExtraWord", {"upgrade", "now"}, "Usage: paperwell-admin upgrade [--plan]"},
        UsageCase{"PlanWithAValue", {"upgrade", "--plan=no"}, "Unexpected value after '--plan'"},
        UsageCase{"ConfirmWithAValue", {"upgrade", "--confirm-backup=yes"}, "Unexpected value after '--confirm"},
        UsageCase{"JsonOfAnotherCommand", {"upgrade", "--plan", "--json"}, "--json is not an option of upgrade"},
        UsageCase{"PasswordOnTheCommandLine", {"upgrade", "--password", "secret"}, "Unknown option 'password'"},
        UsageCase{"UnknownEngine", {"upgrade", "--type", "sqlite;drop table folders"}, "Unknown database type"},
        UsageCase{"PortOutOfRange",
                  {"upgrade", "--confirm-backup", "--type", "mysql", "--server", "db1", "--port", "70000"},
                  "--port must be a port number"},
        UsageCase{"PortNotANumber",
                  {"upgrade", "--confirm-backup", "--type", "mysql", "--server", "db1", "--port", "33 06"},
                  "--port must be a port number"},
        UsageCase{"ConfirmOnAnotherCommand", {"version", "--confirm-backup"}, "--confirm-backup is not an option"},
        UsageCase{"PlanOnAnotherCommand", {"create", "--plan"}, "--plan is not an option of create"}),
    UsageCaseName);

} // namespace
