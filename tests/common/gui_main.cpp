#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <QApplication>

int main(int argc, char** argv) {
    // Test discovery at build time runs this without ctest's environment: no display is ever needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Nothing a test does may reach the user's settings, also outside the tests' own fixtures.
    QTemporaryDir settings;
    qputenv("QPW_REGISTRY_FILE", settings.filePath(QStringLiteral("registry.reg")).toUtf8());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
