// The installed programs run from their installed place and find their language files, skins and sample databases
// in the installed data folder, whether the install rules or the Debian package put them there.
#include "InstalledRoot.h"
#include "common/ProgramRun.h"
#include "common/TestEnv.h"
#include "common/VirtualDisplay.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <utility>

namespace {

class InstalledProgramsTest : public TestEnv, public ::testing::WithParamInterface<InstallWay> {
protected:
    void SetUp() override {
        TestEnv::SetUp();
        const InstalledRoot& installed = Installed(GetParam());
        if (installed.unavailable)
            GTEST_SKIP() << qPrintable(installed.problem);
        ASSERT_TRUE(installed.problem.isEmpty()) << qPrintable(installed.problem);
        usr = [&installed](const QString& path) { return installed.usr(path); };
    }
    // The programs' environment: settings and temporary files of the test's own, the language by the code page.
    QProcessEnvironment environment(const char* codePage) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QPW_REGISTRY_FILE", registryFile());
        env.insert("QPW_OEM_CODEPAGE", codePage);
        env.insert("TEMP", path("tmp"));
        env.insert("XDG_DATA_HOME", path("data"));
        QDir().mkpath(path("tmp"));
        return env;
    }
    RunResult admin(const QStringList& args, const char* codePage = "437") const {
        return RunProgram(usr("bin/paperwell-admin"), args, environment(codePage));
    }
    std::function<QString(const QString&)> usr;
};

// A text of a language file: the value of key, as the file holds it.
QString languageText(const QString& file, const QString& key) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n'))
        if (line.startsWith(key + u'='))
            return line.mid(key.size() + 1).trimmed();
    return QString();
}

TEST_P(InstalledProgramsTest, EveryFileLiesInItsPlace) {
    for (const char* file :
         {"bin/paperwell-manager", "bin/paperwell-admin", "share/qir-paperwell-manager/Language/English.dlg",
          "share/qir-paperwell-manager/Language/English.ini",
          "share/qir-paperwell-manager/Language/SimplifiedChinese.dlg",
          "share/qir-paperwell-manager/Language/SimplifiedChinese.ini",
          "share/qir-paperwell-manager/Skins/Midnight.skn", "share/qir-paperwell-manager/esample.qpw",
          "share/qir-paperwell-manager/sample.qpw", "share/applications/paperwell-manager.desktop",
          "share/metainfo/qir-paperwell-manager.metainfo.xml", "share/man/man1/paperwell-manager.1",
          "share/man/man1/paperwell-admin.1", "share/icons/hicolor/scalable/apps/qir-paperwell-manager.svg"})
        EXPECT_TRUE(QFileInfo(usr(file)).isFile()) << file;
    EXPECT_TRUE(QFileInfo(usr("bin/paperwell-manager")).isExecutable());
    // Every page and picture of the user's guide, in each language.
    const QDir guide(QStringLiteral(QPW_SOURCE_DIR "/resources/Guide"));
    int guideFiles = 0;
    for (QDirIterator it(guide.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext(); ++guideFiles) {
        const QString file = DataFolder + "/Guide/" + guide.relativeFilePath(it.next());
        EXPECT_TRUE(QFileInfo(usr(file)).isFile()) << qPrintable(file);
    }
    EXPECT_GT(guideFiles, 0);
    // Nothing of the build's own (tests, benchmarks, build tools) is delivered.
    EXPECT_EQ(QDir(usr("bin")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({"paperwell-admin", "paperwell-manager"}));
}

TEST_P(InstalledProgramsTest, TheIconIsDrawnInEverySizeOfTheTheme) {
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        const QString file = usr(QStringLiteral("share/icons/hicolor/%1x%1/apps/qir-paperwell-manager.png").arg(size));
        const QImage icon(file);
        ASSERT_FALSE(icon.isNull()) << qPrintable(file);
        EXPECT_EQ(icon.size(), QSize(size, size));
        // The picture itself, not an empty square: its middle is drawn, its colours are many.
        EXPECT_GT(qAlpha(icon.pixel(size / 2, size / 2)), 0) << size;
        QSet<QRgb> colours;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                colours.insert(icon.pixel(x, y));
        EXPECT_GT(colours.size(), 4) << size;
    }
}

TEST_P(InstalledProgramsTest, TheCommandLineReadsTheInstalledSampleDatabase) {
    const RunResult help = admin({"--help"});
    EXPECT_EQ(help.code, 0) << qPrintable(help.err);
    EXPECT_TRUE(help.out.startsWith("Usage: paperwell-admin")) << qPrintable(help.out);
    for (const char* sample : {"esample.qpw", "sample.qpw"}) {
        const RunResult version = admin({"version", "--database", usr(DataFolder + u'/' + sample)});
        EXPECT_EQ(version.code, 0) << sample << ": " << qPrintable(version.err);
        EXPECT_EQ(version.out.trimmed(), "10.2") << sample;
    }
}

// The command line's messages come from the installed language files: with a Chinese code page a database file that
// cannot be found is named in the Chinese text.
TEST_P(InstalledProgramsTest, TheCommandLineSpeaksTheInstalledLanguage) {
    const QString chinese = languageText(usr(DataFolder + "/Language/SimplifiedChinese.dlg"), "FileNotFound");
    const QString english = languageText(usr(DataFolder + "/Language/English.dlg"), "FileNotFound");
    ASSERT_FALSE(chinese.isEmpty());
    ASSERT_FALSE(english.isEmpty());
    const QStringList missing{"version", "--database", path("missing/none.qpw")};
    const RunResult inChinese = admin(missing, "936");
    EXPECT_EQ(inChinese.code, 1);
    EXPECT_TRUE(inChinese.err.contains(chinese.section("%s", 0, 0))) << qPrintable(chinese + " / " + inChinese.err);
    const RunResult inEnglish = admin(missing, "437");
    EXPECT_TRUE(inEnglish.err.contains(english.section("%s", 0, 0))) << qPrintable(english + " / " + inEnglish.err);
}

// The titles of the windows on the screen, once one of them is the wanted one or the wait is over.
QStringList titlesOnceShown(const QString& wanted) {
    QStringList titles;
    // What came within the wait is judged by the caller.
    static_cast<void>(QTest::qWaitFor(
        [&] {
            titles = X11ShownWindowTitles();
            return titles.contains(wanted);
        },
        30000));
    return titles;
}

// The number of colours on the screen, counted on a grid of every fourth pixel.
int ColoursOn(const QImage& screen) {
    QSet<QRgb> colours;
    for (int y = 0; y < screen.height(); y += 4)
        for (int x = 0; x < screen.width(); x += 4)
            colours.insert(screen.pixel(x, y));
    return int(colours.size());
}

// The screen once the windows on it are painted: many colours, and the same picture twice in a row; the last picture
// taken when that does not come within the wait.
QImage PaintedScreen() {
    QImage screen, before;
    // What came within the wait is judged by the caller.
    static_cast<void>(QTest::qWaitFor(
        [&] {
            before = std::exchange(screen, QGuiApplication::primaryScreen()->grabWindow(0).toImage());
            return ColoursOn(screen) > 16 && screen == before;
        },
        10000));
    return screen;
}

// The console as ./run starts it without a desktop: on a virtual display, until its main window and connection
// dialog are up, a screenshot, and closed again. With a Chinese code page its dialog comes in Chinese, which only the
// installed forms file gives it, and the language is remembered relative to the installed language folder.
TEST_P(InstalledProgramsTest, TheConsoleStartsInTheInstalledLanguage) {
    const VirtualDisplay* display = VirtualDisplay::current();
    ASSERT_TRUE(display && display->running()) << qPrintable(display ? display->problem() : QString("none"));
    const QString loginTitle = languageText(usr(DataFolder + "/Language/SimplifiedChinese.ini"), "frmDBConfig.Caption");
    ASSERT_FALSE(loginTitle.isEmpty());

    QProcess console;
    QProcessEnvironment env = environment("936");
    env.insert("QT_QPA_PLATFORM", "xcb");
    console.setProcessEnvironment(env);
    console.start(usr("bin/paperwell-manager"), {});
    ASSERT_TRUE(console.waitForStarted());
    const QStringList titles = titlesOnceShown(loginTitle);
    const QImage screen = PaintedScreen();
    const QString shot =
        QStringLiteral(QPW_BUILD_DIR "/test_packaging-%1.png").arg(QString::fromStdString(InstallWayName(GetParam())));
    EXPECT_TRUE(screen.save(shot)) << qPrintable(shot);
    console.terminate();
    ASSERT_TRUE(console.waitForFinished(20000));
    EXPECT_EQ(console.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(console.exitCode(), 0) << qPrintable(QString::fromUtf8(console.readAllStandardError()));

    EXPECT_TRUE(titles.contains(loginTitle)) << qPrintable(titles.join(" | "));
    EXPECT_FALSE(titles.contains("Login")) << qPrintable(titles.join(" | "));
    // The screenshot shows windows on the empty screen: many colours, not one.
    EXPECT_GT(ColoursOn(screen), 16);
    const QString settings = QString::fromUtf8(ReadFile(registryFile()));
    EXPECT_TRUE(settings.contains("\"DlgLanFile\"=\"SimplifiedChinese.dlg\"")) << qPrintable(settings);
    // The user works on copies of the installed samples, which are the system's.
    for (const char* sample : {"esample.qpw", "sample.qpw"})
        EXPECT_EQ(ReadFile(path("data/qir-paperwell-manager/") + sample), ReadFile(usr(DataFolder + '/' + sample)))
            << sample;
}

// The package's relations as dpkg reads them: the names of the packages in a field, versions and alternatives
// taken apart ("a (>= 1), b | c" gives a, b, c).
QStringList packageNames(const QString& deb, const char* field) {
    const RunResult shown = RunProgram(QStringLiteral("dpkg-deb"), {"-f", deb, QString::fromLatin1(field)},
                                       QProcessEnvironment::systemEnvironment());
    QStringList names;
    for (const QString& alternative : shown.out.split(QRegularExpression(QStringLiteral("[,|]"))))
        if (const QString name = alternative.section(u'(', 0, 0).section(u':', 0, 0).trimmed(); !name.isEmpty())
            names.append(name);
    return names;
}

class DebianPackageTest : public TestEnv {};

// What the programs load at run time, which no tool sees in them, is named too, and every name is a real package:
// here the build machine has them all.
TEST_F(DebianPackageTest, NamesThePackagesTheProgramsNeed) {
    const InstalledRoot& installed = Installed(InstallWay::DebianPackage);
    if (installed.unavailable)
        GTEST_SKIP() << qPrintable(installed.problem);
    ASSERT_TRUE(installed.problem.isEmpty()) << qPrintable(installed.problem);
    const QStringList depends = packageNames(installed.package, "Depends");
    for (const char* needed : {"libqt6widgets6", "libqt6keychain1", "libqt6sql6-sqlite", "libqt6sql6-mysql",
                               "libqt6sql6-odbc", "tdsodbc", "libqt6svg6"})
        EXPECT_TRUE(depends.contains(QLatin1String(needed))) << needed << ": " << qPrintable(depends.join(", "));
    const QStringList recommends = packageNames(installed.package, "Recommends");
    for (const char* wanted : {"qt6-translations-l10n", "fonts-noto-cjk"})
        EXPECT_TRUE(recommends.contains(QLatin1String(wanted))) << wanted;
    for (const QString& name : depends + recommends) {
        const RunResult known =
            RunProgram(QStringLiteral("dpkg-query"), {"-W", name}, QProcessEnvironment::systemEnvironment());
        EXPECT_EQ(known.code, 0) << qPrintable(name) << " is no package this machine knows";
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, InstalledProgramsTest,
                         ::testing::Values(InstallWay::InstallRules, InstallWay::DebianPackage),
                         [](const ::testing::TestParamInfo<InstallWay>& info) { return InstallWayName(info.param); });

} // namespace
