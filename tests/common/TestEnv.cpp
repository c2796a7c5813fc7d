/*
 * Gives each test a temporary registry file and a log of environment changes, both undone at
 * tear-down. It also offers helpers to write and read files and to install test or English
 * language texts.
 */
#include "TestEnv.h"

#include "i18n/LanStr.h"
#include "i18n/ProfileFile.h"
#include "support/RegistryStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void TestEnv::SetUp() {
    ASSERT_TRUE(FDir.isValid());
    // The previous registry file is saved so TearDown can put it back.
    FPreviousRegistryFile = RegistryStore::instance().filePath();
    RegistryStore::instance().setFilePath(registryFile());
}

void TestEnv::TearDown() {
    RegistryStore::instance().setFilePath(FPreviousRegistryFile);
    // Changes are undone newest first, so a variable changed twice ends with the value it had
    // before the first change.
    for (auto it = FSavedEnv.crbegin(); it != FSavedEnv.crend(); ++it) {
        if (it->second)
            qputenv(it->first.constData(), *it->second);
        else
            qunsetenv(it->first.constData());
    }
}

QString TestEnv::registryFile() const { return FDir.filePath(QStringLiteral("registry.reg")); }

void TestEnv::remember(const char* name) {
    // nullopt records that the variable was unset, so TearDown unsets it again instead of setting
    // it to empty.
    std::optional<QByteArray> old;
    if (qEnvironmentVariableIsSet(name))
        old = qgetenv(name);
    FSavedEnv.append({QByteArray(name), old});
}

void TestEnv::setEnv(const char* name, const QString& value) {
    remember(name);
    qputenv(name, value.toUtf8());
}

void TestEnv::unsetEnv(const char* name) {
    remember(name);
    qunsetenv(name);
}

void WriteFile(const QString& path, const QByteArray& data) {
    // Missing parent folders are created first, so a path deep inside a fresh folder can be
    // written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
    // A short write fails the test just as a failed open does; ASSERT returns from this void
    // function at once.
    ASSERT_EQ(f.write(data), data.size());
}

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    // A missing or unreadable file gives empty bytes, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void UseTestTexts(const QList<std::pair<QString, QString>>& texts) {
    QList<TLanguageStr> strs;
    for (const auto& [key, text] : texts)
        strs.append({key, key.toLower(), text});
    SetLanguageStrs(strs);
}

QString EnglishLanText(const QString& key) {
    const ProfileFile file(QStringLiteral(QPW_SOURCE_DIR "/resources/Language/English.dlg"));
    EXPECT_TRUE(file.hasKey(QStringLiteral("Language"), key)) << qPrintable(key);
    // A missing key fails the test without stopping it; what readString returns, with an empty
    // default, is then decoded.
    return DecodeLanText(file.readString(QStringLiteral("Language"), key, QString()));
}
