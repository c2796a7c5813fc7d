#include "AdminTestEnv.h"

#include <QJsonDocument>

RunResult RunAdmin(const QStringList& args, const QProcessEnvironment& env, const QByteArray& input) {
    return RunProgram(ADMIN_PATH, args, env, input);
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

RunResult AdminCommandsTest::admin(const QStringList& args, const QByteArray& input, const QString& password) {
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
    return RunAdmin(args, env, input);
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

void AdminCommandsTest::TearDown() {
    if (isMariaDB() && MariaDbServer())
        MariaDbAdmin({"DROP ROLE IF EXISTS " + roleName});
    DbTestEnv::TearDown();
}
