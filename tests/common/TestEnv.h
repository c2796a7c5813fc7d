#pragma once

#include "Printers.h"

#include <gtest/gtest.h>

#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

#include <optional>

// A test with a folder of its own and a registry file of its own in it: nothing reaches the user's settings, and
// the environment variables that a test changes are put back afterwards.
class TestEnv : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString path(const QString& name) const { return FDir.filePath(name); }
    QString registryFile() const;
    // Sets an environment variable for this test only.
    void setEnv(const char* name, const QString& value);
    void unsetEnv(const char* name);

private:
    QTemporaryDir FDir;
    QString FPreviousRegistryFile;
    QList<QPair<QByteArray, std::optional<QByteArray>>> FSavedEnv;
    void remember(const char* name);
};

// Puts these texts (key, text) in place of a language's message texts.
void UseTestTexts(const QList<std::pair<QString, QString>>& texts);
// The text of a key in the English dialog language file that ships with the console, as the console shows it; a
// failure of the test when the file has no such key.
QString EnglishLanText(const QString& key);

// Writes a file with the given bytes, creating its folder; fails the test when it cannot.
void WriteFile(const QString& path, const QByteArray& data);
QByteArray ReadFile(const QString& path);
