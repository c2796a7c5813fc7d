/*
 * Checks where start-up puts the program's folders. InitAppDirInfo takes the program folder from
 * the executable's path and finds the data and language folders with FindDataDir, from the folders
 * that exist around it. Each call also makes a new temporary folder below TEMP. InitializeAtLoad
 * does the same for the shared AppDirInfo and also sets TZ; FinalizeAtExit removes that temporary
 * folder with everything in it. Every test sets TEMP before starting up, since the temporary
 * folder is made below it, and deletes the temporary folders it made.
 */
#include "runtime/Startup.h"
#include "common/TestEnv.h"
#include "support/PathFunc.h"

#include <QDir>
#include <QFileInfo>

namespace {

using StartupTest = TestEnv;

TEST_F(StartupTest, FoldersComeFromTheProgramsPlace) {
    // The temporary folder is made below TEMP, so TEMP must point into the test's folder before
    // InitAppDirInfo runs.
    setEnv("TEMP", path("tmp"));
    TMyAppDirInfo info;
    InitAppDirInfo(info, path("opt/qpw/paperwell-manager"));
    const QString app = path("opt/qpw");
    EXPECT_EQ(info.AppDir, app);
    EXPECT_EQ(info.DataDir, app); // nothing installed anywhere: the program's own folder, as before
    EXPECT_EQ(info.LanguageDir, app + "/Language");
    EXPECT_TRUE(info.UserSampleDir.isEmpty());         // the samples lie beside the program
    EXPECT_FALSE(QFileInfo::exists(info.LanguageDir)); // only the temporary folder is made
    EXPECT_TRUE(info.TempDir.startsWith(path("tmp") + "/PW$"));
    EXPECT_TRUE(QFileInfo(info.TempDir).isDir());
    // Each InitAppDirInfo call leaves a folder on disk, so the test removes it itself.
    DeleteFolderTree(info.TempDir);
}

// Where the language files, skins and sample databases are looked for, by the folders that exist around the program
// (prefix/bin/paperwell-manager).
struct TDataDirCase {
    // Names the parameter instance; PrintTo prints it.
    const char* name;
    QStringList folders; // below prefix
    const char* dataDir; // below prefix
};

void PrintTo(const TDataDirCase& c, std::ostream* os) { *os << c.name; }

class DataDirTest : public TestEnv, public ::testing::WithParamInterface<TDataDirCase> {};

TEST_P(DataDirTest, TheDataFolderIsFoundFromTheProgramsPlace) {
    for (const QString& folder : GetParam().folders)
        ASSERT_TRUE(QDir().mkpath(path("prefix/" + folder)));
    // FindDataDir and InitAppDirInfo are checked against the same expected folder; in the
    // NothingYet case "bin" gives prefix/bin, the program's own folder.
    const QString expected = path(QStringLiteral("prefix/%1").arg(GetParam().dataDir));
    EXPECT_EQ(FindDataDir(path("prefix/bin")), expected);
    setEnv("TEMP", path("tmp"));
    TMyAppDirInfo info;
    InitAppDirInfo(info, path("prefix/bin/paperwell-manager"));
    EXPECT_EQ(info.DataDir, expected);
    EXPECT_EQ(info.LanguageDir, expected + "/Language");
    EXPECT_EQ(info.AppDir, path("prefix/bin"));
    DeleteFolderTree(info.TempDir);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, DataDirTest,
    ::testing::Values(
        TDataDirCase{"BuildTree", {"bin/Language", "bin/Skins"}, "bin"},
        TDataDirCase{"Installed", {"bin", "share/qir-paperwell-manager/Language"}, "share/qir-paperwell-manager"},
        // A program folder with its own language files wins over an installation beside it.
        TDataDirCase{"CopiedBesideInstalled", {"bin/Language", "share/qir-paperwell-manager/Language"}, "bin"},
        TDataDirCase{"NothingYet", {"bin"}, "bin"},
        TDataDirCase{"OtherProductsData", {"bin", "share/other/Language"}, "bin"}),
    [](const ::testing::TestParamInfo<TDataDirCase>& info) { return std::string(info.param.name); });

TEST_F(StartupTest, TemporaryFoldersAreOwnedByOneRunEach) {
    // TEMP with and without a trailing slash must both give a single separator before the run's
    // folder.
    for (const QString& temp : {path("tmp"), path("tmp") + "/"}) {
        setEnv("TEMP", temp);
        TMyAppDirInfo first, second;
        InitAppDirInfo(first, path("app/x"));
        InitAppDirInfo(second, path("app/x"));
        EXPECT_NE(first.TempDir, second.TempDir);
        EXPECT_EQ(QFileInfo(first.TempDir).absolutePath(), path("tmp")); // exactly one separator before "PW$"
        EXPECT_FALSE(first.TempDir.contains("//"));
        DeleteFolderTree(first.TempDir);
        DeleteFolderTree(second.TempDir);
    }
}

TEST_F(StartupTest, ShutDownRemovesTheTemporaryFolder) {
    setEnv("TEMP", path("tmp"));
    InitializeAtLoad(path("app/paperwell-manager"));
    const QString temp = AppDirInfo().TempDir;
    WriteFile(temp + "/sub/file.txt", "x");
    WriteFile(temp + "/.hidden", "x");
    FinalizeAtExit();
    EXPECT_FALSE(QFileInfo::exists(temp));
    // Only the run's own folder goes; TEMP itself stays.
    EXPECT_TRUE(QFileInfo(path("tmp")).isDir());
}

TEST_F(StartupTest, StartUpReadsTheZoneFileOnce) {
    setEnv("TEMP", path("tmp"));
    // TZ is unset first, so the check sees the value start-up sets and not one from the
    // environment.
    unsetEnv("TZ");
    InitializeAtLoad(path("app/paperwell-manager"));
    EXPECT_EQ(qgetenv("TZ"), ":/etc/localtime");
    FinalizeAtExit();
}

} // namespace
