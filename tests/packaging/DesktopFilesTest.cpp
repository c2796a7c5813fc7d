// What the desktop reads of the installed programs: the menu entry, the software centre's description and the manual
// pages, each checked with the desktop's own validators where this machine has them.
#include "InstalledRoot.h"
#include "common/ProgramRun.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QXmlStreamReader>

namespace {

// Runs a tool of the machine in a plain locale, manual pages at their written width (no line wrapped).
RunResult runTool(const QString& program, const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MANWIDTH", "200");
    env.insert("LC_ALL", "C.UTF-8");
    return RunProgram(program, args, env);
}

bool haveTool(const char* name) { return !QStandardPaths::findExecutable(name).isEmpty(); }

class DesktopFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        installed = &Installed(InstallWay::InstallRules);
        ASSERT_TRUE(installed->problem.isEmpty()) << qPrintable(installed->problem);
    }
    QString usr(const QString& path) const { return installed->usr(path); }
    const InstalledRoot* installed = nullptr;
};

// The keys of a desktop entry's main group.
QMap<QString, QString> desktopEntry(const QString& file) {
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(file);
    QMap<QString, QString> keys;
    bool inEntry = false;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        if (line.startsWith(u'['))
            inEntry = line == "[Desktop Entry]";
        else if (inEntry && line.contains(u'='))
            keys.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
    }
    return keys;
}

TEST_F(DesktopFilesTest, TheMenuEntryStartsTheInstalledConsoleWithItsIcon) {
    const QString file = usr("share/applications/paperwell-manager.desktop");
    const QMap<QString, QString> keys = desktopEntry(file);
    EXPECT_EQ(keys.value("Type"), "Application");
    EXPECT_EQ(keys.value("Name"), "Qir Paperwell Manager");
    EXPECT_EQ(keys.value("Terminal"), "false");
    EXPECT_TRUE(keys.value("Categories").endsWith(u';'));
    // The program the entry starts and the icon it shows are the installed ones.
    const QString program = keys.value("Exec").section(u' ', 0, 0);
    EXPECT_TRUE(QFileInfo(usr("bin/" + program)).isExecutable()) << qPrintable(program);
    const QString icon = keys.value("Icon");
    EXPECT_TRUE(QFileInfo(usr("share/icons/hicolor/scalable/apps/" + icon + ".svg")).isFile()) << qPrintable(icon);
    EXPECT_TRUE(QFileInfo(usr("share/icons/hicolor/48x48/apps/" + icon + ".png")).isFile()) << qPrintable(icon);
    if (!haveTool("desktop-file-validate"))
        GTEST_SKIP() << "the keys are right; no desktop-file-validate here (package desktop-file-utils)";
    const RunResult valid = runTool("desktop-file-validate", {file});
    EXPECT_EQ(valid.code, 0) << qPrintable(valid.out + valid.err);
    EXPECT_EQ(valid.out + valid.err, "");
}

// The desktop file that the description launches and the version of its first release.
struct TMetainfo {
    QString launchable;
    QString version;
};

TMetainfo readMetainfo(const QString& file) {
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(file);
    TMetainfo info;
    QXmlStreamReader xml(&f);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"launchable")
            info.launchable = xml.readElementText();
        else if (xml.name() == u"release" && info.version.isEmpty())
            info.version = xml.attributes().value(QLatin1String("version")).toString();
    }
    EXPECT_FALSE(xml.hasError()) << qPrintable(xml.errorString());
    return info;
}

TEST_F(DesktopFilesTest, TheSoftwareCentreDescribesThisVersionAndItsMenuEntry) {
    const QString file = usr("share/metainfo/qir-paperwell-manager.metainfo.xml");
    const TMetainfo info = readMetainfo(file);
    EXPECT_TRUE(QFileInfo(usr("share/applications/" + info.launchable)).isFile()) << qPrintable(info.launchable);
    EXPECT_EQ(info.version, QPW_PROJECT_VERSION);
    if (!haveTool("appstreamcli"))
        GTEST_SKIP() << "no appstreamcli here (package appstream)";
    const RunResult valid = runTool("appstreamcli", {"validate", "--no-net", file});
    EXPECT_EQ(valid.code, 0) << qPrintable(valid.out + valid.err);
}

// A manual page as man shows it; a failure of the test when it cannot be shown.
QString shownPage(const QString& file) {
    const RunResult shown = runTool("man", {"-l", file});
    EXPECT_EQ(shown.code, 0) << qPrintable(shown.err);
    EXPECT_EQ(shown.err, "");
    return shown.out;
}

TEST_F(DesktopFilesTest, TheManualPagesAreShown) {
    if (!haveTool("man"))
        GTEST_SKIP() << "no man here (package man-db)";
    for (const char* program : {"paperwell-manager", "paperwell-admin"}) {
        const QString page = shownPage(usr(QStringLiteral("share/man/man1/%1.1").arg(program)));
        for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "FILES", "SEE ALSO"})
            EXPECT_TRUE(page.contains(
                QRegularExpression(QStringLiteral("^%1$").arg(section), QRegularExpression::MultilineOption)))
                << program << ": " << section;
        EXPECT_TRUE(page.contains(QStringLiteral("%1 - ").arg(program))) << program;
    }
}

// The commands of the overview as written there, with their options: each stands in a column of 42 characters
// before its summary, or alone on its line when it is wider, with the summary on the next line.
QStringList overviewCommands(const QString& overview) {
    constexpr int column = 42;
    const QStringList lines = overview.split(u'\n');
    QStringList commands;
    for (qsizetype i = lines.indexOf("Commands:") + 1; i > 0 && i < lines.size() && !lines[i].isEmpty(); ++i) {
        if (lines[i].startsWith("   "))
            continue; // a summary of its own
        const bool alone = i + 1 < lines.size() && lines[i + 1].startsWith(QString(column + 2, u' '));
        commands.append((alone ? lines[i] : lines[i].mid(2, column)).trimmed());
    }
    return commands;
}

TEST_F(DesktopFilesTest, TheCommandLinesPageShowsEveryCommandOfItsOverview) {
    if (!haveTool("man"))
        GTEST_SKIP() << "no man here (package man-db)";
    const RunResult help = RunProgram(usr("bin/paperwell-admin"), {"--help"}, QProcessEnvironment::systemEnvironment());
    ASSERT_EQ(help.code, 0);
    const QStringList commands = overviewCommands(help.out);
    ASSERT_GE(commands.size(), 20) << qPrintable(help.out);
    const QString page = shownPage(usr("share/man/man1/paperwell-admin.1")).simplified();
    for (const QString& command : commands)
        EXPECT_TRUE(page.contains(command)) << qPrintable(command);
}

} // namespace
