// The command line on real databases, in process through Admin::Run (AdminTestEnv.h). The tests marked "End to end"
// run the real program instead, where the program itself is what they show: its start, its exit codes, its help, a
// password on its standard input, a kill part-way, a copy of it alone in a folder.
#include "AdminTestEnv.h"

#include "common/StallingProxy.h"
#include "common/WholeDatabase.h"
#include "i18n/LanStr.h"
#include "schema/DBSchema.h"
#include "security/SecurityFunc.h"
#include "support/Registry.h"
#include "support/StrFunc.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTest>

namespace {

// End to end: the real program makes the database, reads its version and fails with exit code 1.
TEST_P(AdminCommandsTest, CreatesADatabaseAndReadsItsVersion) {
    RunResult r = adminProgram(QStringList{"create"} + connection(), {}, password());
    ASSERT_EQ(r.code, 0) << qPrintable(r.err);
    // Not a terminal: a line per step, the last one complete.
    EXPECT_FALSE(r.err.contains('\r')) << qPrintable(r.err);
    EXPECT_TRUE(r.err.contains("Creating the tables: 1/14\nCreating the tables: 2/14\n")) << qPrintable(r.err);
    EXPECT_TRUE(r.err.contains("Creating the tables: 14/14\n")) << qPrintable(r.err);
    r = adminProgram(QStringList{"version"} + connection(), {}, password());
    EXPECT_EQ(r.code, 0) << qPrintable(r.err);
    EXPECT_EQ(r.out.trimmed(), "10.2");

    // A second creation fails and says why; the database stays as it was.
    r = adminProgram(QStringList{"create"} + connection(), {}, password());
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(r.err.isEmpty());
    EXPECT_EQ(adminProgram(QStringList{"version"} + connection(), {}, password()).out.trimmed(), "10.2");
}

TEST_P(AdminCommandsTest, VariablesAreListedAndSetWithTheEditorsChecks) {
    ASSERT_EQ(admin(QStringList{"create"} + connection(), {}, password()).code, 0);
    RunResult r = admin(QStringList{"vars", "set", "MaxFileSize", "12"} + connection(), {}, password());
    EXPECT_EQ(r.code, 0) << qPrintable(r.err);
    r = admin(QStringList{"vars", "list", "--json"} + connection(), {}, password());
    ASSERT_EQ(r.code, 0) << qPrintable(r.err);
    const QJsonArray vars = QJsonDocument::fromJson(r.out.toUtf8()).array();
    ASSERT_EQ(vars.size(), 2);
    EXPECT_EQ(vars[1].toObject()["name"].toString(), "MaxFileSize");
    EXPECT_EQ(vars[1].toObject()["value"].toString(), "12");
    EXPECT_TRUE(vars[0].toObject()["readOnly"].toBool());
    r = admin(QStringList{"vars", "list"} + connection(), {}, password());
    EXPECT_TRUE(r.out.contains("MaxFileSize\t12\t")) << qPrintable(r.out);

    const QList<std::pair<QStringList, int>> refused = {{{"MaxFileSize", "12a"}, 1},
                                                        {{"NoSuchVariable", "1"}, 1},
                                                        {{"0", "5"}, 1}, // read-only
                                                        {{"MaxFileSize"}, 2}};
    for (const auto& [words, code] : refused) {
        r = admin(QStringList{"vars", "set"} + words + connection(), {}, password());
        EXPECT_EQ(r.code, code) << qPrintable(words.join(' '));
        EXPECT_FALSE(r.err.isEmpty()) << qPrintable(words.join(' '));
    }
    r = admin(QStringList{"vars", "list", "--json"} + connection(), {}, password());
    EXPECT_EQ(QJsonDocument::fromJson(r.out.toUtf8()).array()[1].toObject()["value"].toString(), "12");
}

TEST_P(AdminCommandsTest, TheRoleIsCreatedAndDroppedWhereThereAreRoles) {
    ASSERT_EQ(admin(QStringList{"create"} + connection(), {}, password()).code, 0);
    RunResult r = admin(QStringList{"role", "create"} + connection(), {}, password());
    if (!isMariaDB()) {
        EXPECT_EQ(r.code, 1); // a file has no roles, and says so where refusals go
        EXPECT_TRUE(r.out.isEmpty()) << qPrintable(r.out);
        EXPECT_FALSE(r.err.trimmed().isEmpty());
        return;
    }
    EXPECT_EQ(r.code, 0) << qPrintable(r.err);
    EXPECT_TRUE(r.out.contains(roleName)) << qPrintable(r.out); // the notice names the role it made
    r = admin(QStringList{"role", "drop"} + connection(), {}, password());
    EXPECT_EQ(r.code, 0) << qPrintable(r.err);
    EXPECT_TRUE(r.out.contains(roleName)) << qPrintable(r.out);

    // A role name is one plain identifier, to its last character. End to end: the program's start reads it.
    const QString kept = std::exchange(roleName, roleName + "\n");
    r = adminProgram(QStringList{"role", "create"} + connection(), {}, password());
    roleName = kept;
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains("QPW_ROLE_NAME")) << qPrintable(r.err);
}

// End to end: the real program reads the password from its standard input or its environment.
TEST_P(AdminCommandsTest, ThePasswordComesFromStandardInputOrTheEnvironment) {
    if (!isMariaDB())
        GTEST_SKIP() << "a file has no password";
    RunResult r = adminProgram(QStringList{"create", "--password-stdin"} + connection(), password().toUtf8() + "\n");
    EXPECT_EQ(r.code, 0) << qPrintable(r.err);
    r = adminProgram(QStringList{"version"} + connection(), {}, "wrong password");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("Access denied")) << qPrintable(r.err);
}

TEST_P(AdminCommandsTest, ADatabaseThatIsNotAProductDatabaseIsRefused) {
    TConnInfoPtr c = openDatabase();
    ExecSQLText(*c, "create table other (a int)", false);
    const RunResult r = admin(QStringList{"version"} + connection(), {}, password());
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(r.err.isEmpty());
    EXPECT_TRUE(r.out.isEmpty());
}

TEST_P(AdminCommandsTest, ADatabaseOfAnotherVersionIsOnlyReadForItsVersion) {
    ASSERT_EQ(admin(QStringList{"create"} + connection(), {}, password()).code, 0);
    for (const QString& version : {QString("10.1"), QString("10.4")}) {
        {
            TConnInfoPtr c = openDatabase();
            UpdateDBVer(*c, version);
            RemoveConnInfo(c);
        }
        RunResult r = admin(QStringList{"version"} + connection(), {}, password());
        EXPECT_EQ(r.code, 0) << qPrintable(r.err);
        EXPECT_EQ(r.out.trimmed(), version);
        r = admin(QStringList{"vars", "list"} + connection(), {}, password());
        EXPECT_EQ(r.code, 1) << qPrintable(version);
        EXPECT_TRUE(r.out.isEmpty()) << qPrintable(r.out);
        EXPECT_TRUE(r.err.startsWith("The database has version " + version)) << qPrintable(r.err);
    }
}

// End to end: the real program killed after a step of a creation, at the start, in the middle of the tables and
// after them; run again (in process), the creation completes. The killed run may have finished its work before the kill
// landed: the second run then finds the database whole and refuses it, which is as good.
TEST_P(AdminCommandsTest, ACreationKilledPartWayIsCompletedByRunningItAgain) {
    for (const int step : {1, 5, 12, 13}) {
        SCOPED_TRACE("killed after step " + std::to_string(step));
        FreeDBPool();
        InitDBPool();
        if (isMariaDB())
            MariaDbAdmin({"DROP DATABASE " + dbInfo().DBName, "CREATE DATABASE " + dbInfo().DBName,
                          "DROP ROLE IF EXISTS " + roleName});
        else
            QFile::remove(dbInfo().DBName);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QPW_REGISTRY_FILE", registryFile());
        env.insert("QPW_ROLE_NAME", roleName);
        env.insert("QPW_PASSWORD", password());
        p.setProcessEnvironment(env);
        p.setReadChannel(QProcess::StandardError);
        p.start(ADMIN_PATH, QStringList{"create"} + connection());
        const QByteArray line = QString("Creating the tables: %1/14\n").arg(step).toUtf8();
        QByteArray progress;
        while (!progress.contains(line) && p.waitForReadyRead(60000))
            progress += p.readAllStandardError();
        p.kill();
        p.waitForFinished();
        ASSERT_TRUE(progress.contains(line)) << progress.toStdString();
        // The server goes on with the statement that the killed program had sent, and ends its session only then: from
        // that moment on, what the program left is all there is.
        if (isMariaDB()) {
            EXPECT_TRUE(QTest::qWaitFor([this] { return SessionsIn(dbInfo().DBName) == 0; }, 60000));
        }

        const RunResult again = admin(QStringList{"create"} + connection(), {}, password());
        if (again.code != 0) {
            EXPECT_TRUE(again.err.contains(EnglishLanText("DBIsComplete"))) << qPrintable(again.err);
        }
        // The check looks for the rights of the program's role.
        const QString testRole = SetRoleName(roleName);
        TConnInfoPtr c = openDatabase();
        ExpectWholeProductDatabase(*c);
        SetRoleName(testRole);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, AdminCommandsTest, ::testing::Values(TEngine::SQLite, TEngine::MariaDB), EngineName);

using AdminOnASilentServerTest = AdminCommandsTest;

// A server that stops answering after the login: the command ends with the time-out the settings give, as one line
// on standard error and exit code 1, instead of waiting for ever.
TEST_P(AdminOnASilentServerTest, ACommandEndsWithTheTimeOutOfTheSettings) {
    {
        Registry reg;
        ASSERT_TRUE(reg.openKey("Software\\Qir Paperwell Manager", true));
        reg.writeInteger("QueryTimeout", 2);
    }
    TStallingProxy relay(dbInfo().ServerName, dbInfo().Port, TStallingProxy::AfterLogin);
    QStringList args = QStringList{"version"} + connection();
    args[args.indexOf("--server") + 1] = "127.0.0.1";
    args[args.indexOf("--port") + 1] = QString::number(relay.port());
    const RunResult r = admin(args, {}, password());
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    // The report names the database; the reason is one line of its own.
    const QStringList reports = r.err.split('\n').filter(
        QString("database \"%1\" on the server 127.0.0.1, port %2: the server did not answer within the time-out "
                "\"QueryTimeout\" (2 s), so the request was given up.")
            .arg(dbInfo().DBName)
            .arg(relay.port()));
    EXPECT_EQ(reports.size(), 1) << qPrintable(r.err);
    EXPECT_TRUE(relay.heldBack());
    EXPECT_FALSE(relay.hungUp()) << "the command waited until the server hung up";
}

INSTANTIATE_TEST_SUITE_P(Engines, AdminOnASilentServerTest, ::testing::Values(TEngine::MariaDB), EngineName);

class AdminUsageTest : public TestEnv {
protected:
    // Runs the command line in process in the given folder (the test's own folder by default), as the program at
    // program would run it.
    RunResult admin(const QStringList& args, const QString& folder = QString(), const QString& program = ADMIN_PATH) {
        return RunAdmin(args, environment(), {}, program, folder.isEmpty() ? path(".") : folder);
    }
    // End to end: the real program (or a copy of it) in the test's own folder.
    RunResult adminProgram(const QStringList& args, const QString& program = ADMIN_PATH) {
        return RunAdminProgram(args, environment(), {}, program, path("."));
    }

private:
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QPW_REGISTRY_FILE", registryFile());
        env.insert("TEMP", path("tmp"));
        return env;
    }
};

// End to end: the real program's exit code.
TEST_F(AdminUsageTest, UsageErrorsExitWithTwo) {
    const QList<QStringList> wrong = {{},
                                      {"bogus"},
                                      {"version"},
                                      {"version", "--database"},
                                      {"version", "--type", "oracle", "--database", "x"},
                                      {"version", "--type", "mysql", "--database", "x", "--port", "99999"},
                                      {"create", "extra", "--database", "x"},
                                      {"version", "--password", "secret", "--database", "x"}};
    for (const QStringList& args : wrong) {
        const RunResult r = adminProgram(args);
        EXPECT_EQ(r.code, 2) << qPrintable(args.join(' '));
        EXPECT_FALSE(r.err.isEmpty()) << qPrintable(args.join(' '));
    }
}

// End to end: a copy of the real program alone in a folder of its own, with no language files beside it.
TEST_F(AdminUsageTest, WithoutLanguageFilesTheMessagesAreTheBuiltInOnes) {
    const QString bare = path("bare/paperwell-admin");
    QDir().mkpath(path("bare"));
    ASSERT_TRUE(QFile::copy(ADMIN_PATH, bare));
    QFile::setPermissions(bare, QFile::ReadOwner | QFile::ExeOwner);
    const auto run = [&](const QStringList& args) { return adminProgram(args, bare); };
    RunResult r = run({"create", "--database", path("docs.qpw")});
    ASSERT_EQ(r.code, 0) << qPrintable(r.err);
    EXPECT_EQ(r.out, EnglishLanText("DBCreateSuccess") + "\n");
    r = run({"create", "--database", path("docs.qpw")});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, EnglishLanText("DBCreateFail") + "\n" + EnglishLanText("DBIsComplete") + "\n");
    EXPECT_FALSE(r.err.contains("\n\n")) << qPrintable(r.err);
}

// What lies in the database file before a command runs on a machine without language files.
enum class TBareFile { None, Product, Foreign, Garbage };

// A message the program prints without language files: its text is the English language file's text of the key,
// filled with the arguments ("@Key": the English text of another key; "{db}": the database file; "{port}": a port
// on which nothing listens). Where the driver had something to say, its words follow once on the next line.
struct TBareCase {
    const char* name;
    TBareFile file;
    QStringList args;
    const char* key;
    QStringList fill;
    const char* engineSays = nullptr;
};

// A server of the type on a port where nothing listens.
TBareCase ClosedPortCase(const char* name, const char* type, const char* engine, const char* engineSays) {
    return {name,
            TBareFile::None,
            {"version", "--type", type, "--server", "127.0.0.1", "--port", "{port}", "--database", "docs"},
            "ConnectServerFailed",
            {engine, "docs", "127.0.0.1", "{port}", "@ConnectCauseRefused"},
            engineSays};
}

std::string BareCaseName(const ::testing::TestParamInfo<TBareCase>& info) { return info.param.name; }
void PrintTo(const TBareCase& c, std::ostream* os) { *os << c.name; }

class AdminBareTest : public AdminUsageTest, public ::testing::WithParamInterface<TBareCase> {
protected:
    void SetUp() override {
        AdminUsageTest::SetUp();
        setEnv("QPW_OEM_CODEPAGE", "437"); // the product's English name in %AppName%
        // The program's place, a folder without language files: the run in process finds its folders from there.
        QDir().mkpath(path("bare"));
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        FClosedPort = QString::number(closed.serverPort());
    }
    QString bare() const { return path("bare/paperwell-admin"); }
    QString database() const { return path("docs.qpw"); }
    RunResult run(const QStringList& args) { return admin(args, QString(), bare()); }
    QStringList filled(const QStringList& list) const {
        QStringList out;
        for (const QString& item : list)
            out.append(item.startsWith(u'@')
                           ? EnglishLanText(item.mid(1))
                           : QString(item).replace("{db}", database()).replace("{port}", FClosedPort));
        return out;
    }
    void prepare(TBareFile file) {
        if (file == TBareFile::Product) {
            ASSERT_EQ(run({"create", "--database", database()}).code, 0);
        }
        if (file == TBareFile::Garbage)
            WriteFile(database(), "no database, only a few words of text");
        if (file == TBareFile::Foreign) {
            {
                QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "foreign");
                db.setDatabaseName(database());
                ASSERT_TRUE(db.open());
                ASSERT_TRUE(QSqlQuery(db).exec("create table notes (id integer)"));
            }
            QSqlDatabase::removeDatabase("foreign");
        }
    }

private:
    QString FClosedPort;
};

TEST_P(AdminBareTest, EachMessageIsTheEnglishTextAndNoLineIsEmpty) {
    const TBareCase& c = GetParam();
    prepare(c.file);
    const RunResult r = run(filled(c.args));
    EXPECT_EQ(r.code, 1);
    const QStringList lines = r.err.split(u'\n');
    ASSERT_EQ(lines.size(), c.engineSays ? 3 : 2) << qPrintable(r.err);
    EXPECT_EQ(lines.first(), FormatText(EnglishLanText(c.key), filled(c.fill)));
    if (c.engineSays) {
        EXPECT_EQ(lines[1].count(c.engineSays), 1) << qPrintable(lines[1]);
        EXPECT_FALSE(lines[1].contains("QMYSQL") || lines[1].contains("QODBC")) << qPrintable(lines[1]);
    }
    EXPECT_TRUE(lines.last().isEmpty()) << "the last line ends";
    for (const QString& line : lines.mid(0, lines.size() - 1))
        EXPECT_FALSE(line.trimmed().isEmpty()) << qPrintable(r.err);
    EXPECT_TRUE(r.out.isEmpty()) << qPrintable(r.out);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, AdminBareTest,
    ::testing::Values(
        TBareCase{"MissingFile", TBareFile::None, {"version", "--database", "{db}"}, "FileNotFound", {"{db}"}},
        TBareCase{
            "NotAProductDatabase", TBareFile::Foreign, {"vars", "list", "--database", "{db}"}, "NotaValidDatabase", {}},
        TBareCase{"ValueOfTheWrongType",
                  TBareFile::Product,
                  {"vars", "set", "MaxFileSize", "12a", "--database", "{db}"},
                  "InvalidValue",
                  {"MaxFileSize", "12a"}},
        TBareCase{
            "TheRoleOnAFile", TBareFile::Product, {"role", "create", "--database", "{db}"}, "SQLiteHasNoLogins", {}},
        TBareCase{"NotAnSQLiteFile",
                  TBareFile::Garbage,
                  {"version", "--database", "{db}"},
                  "ConnectFileFailed",
                  {"{db}", "@ConnectCauseNotSQLite"}},
        ClosedPortCase("MariaDbClosedPort", "mysql", "MySQL", "Can't connect to server on '127.0.0.1'"),
        ClosedPortCase("SqlServerClosedPort", "mssql", "SQL Server",
                       "Adaptive Server is unavailable or does not exist")),
    BareCaseName);

// End to end: the real program's help.
TEST_F(AdminUsageTest, EveryCommandHasItsHelp) {
    RunResult r = adminProgram({"--help"});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.out.contains("create")) << qPrintable(r.out);
    EXPECT_TRUE(r.out.contains("QPW_PASSWORD"));
    r = adminProgram({"create", "--help"});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.out.startsWith("Usage: paperwell-admin create")) << qPrintable(r.out);
}

// The program reads and saves the settings as it starts: a key far deeper than any real use is damage that it sets
// aside, not a crash.
TEST_F(AdminUsageTest, StartsOnASettingsFileWithAnAbsurdlyDeepKey) {
    QByteArray text = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER";
    for (int i = 0; i < 300000; ++i)
        text += "\\a";
    text += "]\n\"Name\"=\"deep\"\n";
    WriteFile(registryFile(), text);
    const RunResult r = admin({"--help"});
    EXPECT_EQ(r.code, 0) << qPrintable(r.err.left(2000));
    EXPECT_TRUE(r.out.contains("create")) << qPrintable(r.out);
    EXPECT_EQ(r.err.count(".bad"), 1) << qPrintable(r.err.left(2000));
    EXPECT_EQ(ReadFile(registryFile() + ".bad"), text);
}

TEST_F(AdminUsageTest, HostileFileNamesAreJustNames) {
    for (const QString& name : {QString("it's; drop table folders; --.qpw"), QString::fromUtf8("文档 \"库\".qpw")}) {
        const QString file = path(name);
        RunResult r = admin({"create", "--database", file});
        ASSERT_EQ(r.code, 0) << qPrintable(r.err);
        r = admin({"version", "--database", file});
        EXPECT_EQ(r.out.trimmed(), "10.2") << qPrintable(name);
    }
    const RunResult missing = admin({"version", "--database", path("none.qpw")});
    EXPECT_EQ(missing.code, 1);
    EXPECT_FALSE(QFile::exists(path("none.qpw")));
}

// An empty file is an empty SQLite database, also one that a cut-off first write left beside its journal: SQLite gets
// to roll the journal back, and the creation fills the file.
TEST_F(AdminUsageTest, AnEmptyFileIsFilled) {
    WriteFile(path("empty.qpw"), "");
    {
        // A journal as a transaction on an empty file leaves it when the program dies before the file is written.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "journal");
        db.setDatabaseName(path("cut.qpw"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("PRAGMA journal_mode=DELETE"));
        ASSERT_TRUE(db.transaction());
        ASSERT_TRUE(q.exec("create table t (x int)"));
        ASSERT_TRUE(q.exec("insert into t values (1)"));
        ASSERT_TRUE(QFile::exists(path("cut.qpw-journal")));
        ASSERT_EQ(QFileInfo(path("cut.qpw")).size(), 0);
        ASSERT_TRUE(QFile::copy(path("cut.qpw-journal"), path("hot.qpw-journal")));
        db.rollback();
        db.close();
    }
    QSqlDatabase::removeDatabase("journal");
    WriteFile(path("hot.qpw"), "");
    for (const char* name : {"empty.qpw", "hot.qpw"}) {
        RunResult r = admin({"create", "--database", path(name)});
        ASSERT_EQ(r.code, 0) << name << ": " << qPrintable(r.err);
        r = admin({"version", "--database", path(name)});
        EXPECT_EQ(r.out.trimmed(), "10.2") << name;
    }
}

// A file name is a file: SQLite's database in memory and the empty name are usage errors, and a name that starts with
// ":" is a file of that name in the current folder.
TEST_F(AdminUsageTest, FileNamesAreFilesOnly) {
    for (const QString& name : {QString(":memory:"), QString()}) {
        const RunResult r = admin({"create", "--database", name});
        EXPECT_EQ(r.code, 2) << qPrintable(name);
        EXPECT_TRUE(r.err.contains("--database")) << qPrintable(r.err);
    }
    WriteFile(path("work/placeholder"), "");
    RunResult r = admin({"create", "--database", ":notes.qpw"}, path("work"));
    ASSERT_EQ(r.code, 0) << qPrintable(r.err);
    EXPECT_TRUE(ReadFile(path("work/:notes.qpw")).startsWith("SQLite format 3"));
    r = admin({"version", "--database", ":notes.qpw"}, path("work"));
    EXPECT_EQ(r.code, 0) << qPrintable(r.err);
    EXPECT_EQ(r.out.trimmed(), "10.2");
}

} // namespace
