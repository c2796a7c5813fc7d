#include "AdminTestEnv.h"

#include "cli/AdminCommands.h"
#include "db/DbBackend.h"
#include "i18n/LanStr.h"
#include "runtime/Startup.h"
#include "security/SecurityFunc.h"
#include "support/RegistryStore.h"

#include <QDir>
#include <QJsonDocument>
#include <QTextStream>

#include <optional>
#include <stdexcept>

namespace {

// What a program has before it reads any settings, as this test program had it when it started.
struct StartValues {
    int loginTimeout = LoginTimeoutSeconds();
    int queryTimeout = QueryTimeoutSeconds();
    QString role = RoleName();
};
const StartValues& Fresh() {
    static const StartValues values;
    return values;
}
[[maybe_unused]] const StartValues& FreshAtLoad = Fresh();

// The process's environment as env has it while the object lives: the variables that differ are set or removed, and
// put back afterwards.
class EnvironmentScope {
public:
    explicit EnvironmentScope(const QProcessEnvironment& env) {
        const QProcessEnvironment now = QProcessEnvironment::systemEnvironment();
        for (const QString& name : now.keys())
            if (!env.contains(name))
                change(name, std::nullopt);
        for (const QString& name : env.keys())
            if (!now.contains(name) || now.value(name) != env.value(name))
                change(name, env.value(name));
    }
    ~EnvironmentScope() {
        for (auto it = FSaved.crbegin(); it != FSaved.crend(); ++it) {
            if (it->second)
                qputenv(it->first.constData(), *it->second);
            else
                qunsetenv(it->first.constData());
        }
    }
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

private:
    void change(const QString& name, const std::optional<QString>& value) {
        const QByteArray key = name.toLocal8Bit();
        FSaved.append(
            {key, qEnvironmentVariableIsSet(key.constData()) ? std::optional(qgetenv(key.constData())) : std::nullopt});
        if (value)
            qputenv(key.constData(), value->toLocal8Bit());
        else
            qunsetenv(key.constData());
    }

    QList<std::pair<QByteArray, std::optional<QByteArray>>> FSaved;
};

// What a run changes of this process's state as a program's start and its commands set it, put back when the object
// goes: the settings file, the folders, the working folder, the connection pool, the texts, the time-outs and the
// role name. The run gets an empty pool of its own.
class ProcessStateScope {
public:
    ProcessStateScope()
        : FRegistryFile(RegistryStore::instance().filePath()), FDirs(AppDirInfo()), FFolder(QDir::currentPath()),
          FPool(std::exchange(DBPool(), {})), FCurrent(std::exchange(CurConnInfo(), nullptr)), FTexts(LanguageStrs()),
          FLoginTimeout(LoginTimeoutSeconds()), FQueryTimeout(QueryTimeoutSeconds()), FRole(RoleName()) {}
    ~ProcessStateScope() {
        endProgram();
        DBPool() = std::move(FPool);
        CurConnInfo() = std::move(FCurrent);
        SetLanguageStrs(FTexts);
        SetLoginTimeoutSeconds(FLoginTimeout);
        SetQueryTimeoutSeconds(FQueryTimeout);
        SetRoleName(FRole);
        QDir::setCurrent(FFolder);
        AppDirInfo() = FDirs;
        RegistryStore::instance().setFilePath(FRegistryFile);
    }
    ProcessStateScope(const ProcessStateScope&) = delete;
    ProcessStateScope& operator=(const ProcessStateScope&) = delete;

    // What the program's end does: every connection of the run closes, and its temporary folder goes.
    static void endProgram() {
        FreeDBPool();
        if (!AppDirInfo().TempDir.isEmpty())
            QDir(AppDirInfo().TempDir).removeRecursively();
    }

private:
    const QString FRegistryFile;
    const TMyAppDirInfo FDirs;
    const QString FFolder;
    TConnInfoArr FPool;
    TConnInfoPtr FCurrent;
    const QList<TLanguageStr> FTexts;
    const int FLoginTimeout;
    const int FQueryTimeout;
    const QString FRole;
};

// What is written to the process's standard error while the object lives, beside the streams of the run: the
// libraries' warnings and the settings file's.
class StderrCapture {
public:
    StderrCapture() { ::testing::internal::CaptureStderr(); }
    ~StderrCapture() {
        if (!FTaken)
            take();
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;
    QString take() {
        FTaken = true;
        return QString::fromStdString(::testing::internal::GetCapturedStderr());
    }

private:
    bool FTaken = false;
};

} // namespace

RunResult RunAdmin(const QStringList& args, const QProcessEnvironment& env, const QByteArray& input,
                   const QString& program, const QString& folder) {
    const EnvironmentScope environment(env);
    const ProcessStateScope state;
    StderrCapture libraries;
    // The program's start (AdminMain.cpp): the settings file that the environment names, the working folder, the
    // folders beside the program, the values of a program that has read no settings yet, and the role that
    // QPW_ROLE_NAME names.
    RegistryStore::instance().setFilePath(RegistryStore::defaultFilePath());
    if (!folder.isEmpty())
        QDir::setCurrent(folder);
    InitializeAtLoad(program);
    SetLoginTimeoutSeconds(Fresh().loginTimeout);
    SetQueryTimeoutSeconds(Fresh().queryTimeout);
    try {
        const QString role = env.value("QPW_ROLE_NAME");
        SetRoleName(role.isEmpty() ? Fresh().role : role);
    } catch (const std::invalid_argument&) {
        ADD_FAILURE() << "the program's start refuses QPW_ROLE_NAME=" << qPrintable(env.value("QPW_ROLE_NAME"))
                      << ": test that end to end (RunAdminProgram)";
        return {};
    }

    QString out, err;
    QTextStream outStream(&out), errStream(&err), inStream(input, QIODevice::ReadOnly);
    // Not a terminal: the test reads the streams as a script reads a pipe.
    Admin::Console console{outStream, errStream, inStream, false};
    int code = -1;
    try {
        code = Admin::Run(args, console);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "the command line let an exception out, which ends the program: " << e.what();
    }
    outStream.flush();
    errStream.flush();
    ProcessStateScope::endProgram();
    return {code, out, err + libraries.take()};
}

RunResult RunAdminProgram(const QStringList& args, const QProcessEnvironment& env, const QByteArray& input,
                          const QString& program, const QString& folder) {
    return RunProgram(program, args, env, input, folder);
}

int SessionsIn(const QString& database) {
    return MariaDbColumn("select count(*) from information_schema.PROCESSLIST where DB=?", {database})
        .value(0, "-1")
        .toInt();
}

QJsonArray JsonList(const RunResult& r) {
    EXPECT_EQ(r.code, 0) << qPrintable(r.err);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << qPrintable(r.out);
    return doc.array();
}

std::string UsageCaseName(const ::testing::TestParamInfo<UsageCase>& info) { return info.param.name; }
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

RunResult AdminUsageTest::run(const QStringList& words, bool newPasswordSet) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QPW_REGISTRY_FILE", registryFile());
    env.insert("TEMP", path("tmp"));
    env.remove("QPW_NEW_PASSWORD");
    if (newPasswordSet)
        env.insert("QPW_NEW_PASSWORD", "secret");
    return RunAdmin(words + QStringList{"--database", path("docs.qpw")}, env);
}

QProcessEnvironment AdminCommandsTest::runEnvironment(const QString& password) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QPW_REGISTRY_FILE", registryFile());
    env.insert("QPW_OEM_CODEPAGE", "437");
    env.insert("TEMP", path("tmp"));
    env.insert("QPW_ROLE_NAME", roleName);
    env.remove("QPW_NEW_PASSWORD");
    if (!password.isNull())
        env.insert("QPW_PASSWORD", password);
    else
        env.remove("QPW_PASSWORD");
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        env.insert(it.key(), it.value());
    return env;
}

RunResult AdminCommandsTest::admin(const QStringList& args, const QByteArray& input, const QString& password) {
    return RunAdmin(args, runEnvironment(password), input);
}

RunResult AdminCommandsTest::adminProgram(const QStringList& args, const QByteArray& input, const QString& password) {
    return RunAdminProgram(args, runEnvironment(password), input);
}

QStringList AdminCommandsTest::connection(const QString& database) const {
    const TDBInfo d = dbInfo();
    if (!isMariaDB())
        return {"--type", "sqlite", "--database", database.isEmpty() ? d.DBName : database};
    return {"--type",     "mysql",
            "--server",   d.ServerName,
            "--port",     QString::number(d.Port),
            "--database", database.isEmpty() ? d.DBName : database,
            "--user",     d.UserName};
}

QString AdminCommandsTest::ownLogin(const QString& base) {
    FOwnLogins.append(base + FLoginSuffix);
    return FOwnLogins.last();
}

void AdminCommandsTest::TearDown() {
    if (isMariaDB() && MariaDbServer()) {
        for (const QString& login : std::as_const(FOwnLogins))
            MariaDbAdmin({"DROP USER IF EXISTS '" + login + "'@'%'"});
        DropProductRoles(roleName);
    }
    DbTestEnv::TearDown();
}

void AdminProductTest::SetUp() {
    AdminCommandsTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    const RunResult r = admin(QStringList{"create"} + connection(), {}, password());
    ASSERT_EQ(r.code, 0) << qPrintable(r.err);
}
