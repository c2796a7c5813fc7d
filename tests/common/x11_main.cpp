#include "VirtualDisplay.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (the build does it) needs no display; running them needs the X platform on a display of
    // their own. Without one the tests run offscreen and fail, saying why.
    std::unique_ptr<VirtualDisplay> display;
    if (!GTEST_FLAG_GET(list_tests))
        display = std::make_unique<VirtualDisplay>();
    qputenv("QT_QPA_PLATFORM", display && display->running() ? "xcb" : "offscreen");
    int result = 0;
    {
        QApplication app(argc, argv);
        // Nothing a test does may reach the user's settings, also outside the tests' own fixtures.
        QTemporaryDir settings;
        qputenv("QPW_REGISTRY_FILE", settings.filePath(QStringLiteral("registry.reg")).toUtf8());
        result = RUN_ALL_TESTS();
    }
    return result;
}
