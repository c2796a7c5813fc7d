/*
 * Tests path helpers that accept both backslash and slash paths: trailing separators, telling
 * relative from absolute, resolving a relative name against a base folder and making one back,
 * parent folders, turning a title into a file name, and making, naming and deleting folders. The
 * folder tests build their paths with TestEnv's path() and change the environment through setEnv
 * and unsetEnv.
 */
#include "support/PathFunc.h"
#include "common/MsgRecorder.h"
#include "common/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using PathFuncTest = TestEnv;

// The separator added is the one the path already uses, a backslash for "C:\App" and a slash
// otherwise. A trailing separator of either kind counts as present, so "C:\App/" stays as it is.
// An empty path stays empty.
TEST(PathFunc, TrailingSeparatorsFollowThePathsStyle) {
    EXPECT_EQ(IncludeTrailingSlash(""), "");
    EXPECT_EQ(IncludeTrailingSlash("/opt/app"), "/opt/app/");
    EXPECT_EQ(IncludeTrailingSlash("/opt/app/"), "/opt/app/");
    EXPECT_EQ(IncludeTrailingSlash("C:\\App"), "C:\\App\\");
    EXPECT_EQ(IncludeTrailingSlash("C:\\App/"), "C:\\App/");
    EXPECT_EQ(IncludeTrailingSlash("name"), "name/");
    EXPECT_EQ(ExcludeTrailingSlash(""), "");
    EXPECT_EQ(ExcludeTrailingSlash("/opt/app/"), "/opt/app");
    EXPECT_EQ(ExcludeTrailingSlash("C:\\App\\"), "C:\\App");
    EXPECT_EQ(ExcludeTrailingSlash("/opt/app"), "/opt/app");
    EXPECT_EQ(ExcludeTrailingSlash("/"), "/"); // the root stays a path
}

struct RelCase {
    const char* label;
    const char* path;
    bool relative;
};

class IsRelativePathTest : public ::testing::TestWithParam<RelCase> {};

// A leading backslash counts as relative, because it is resolved against the base's root, while a
// leading slash is absolute. A colon makes a bare name such as "a:b" absolute, but not after ".\".
TEST_P(IsRelativePathTest, TellsRelativeFromAbsolute) {
    EXPECT_EQ(IsRelativePath(GetParam().path), GetParam().relative);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, IsRelativePathTest,
    ::testing::Values(RelCase{"BareName", "English.dlg", true}, RelCase{"UpWindows", "..\\Lang\\x.dlg", true},
                      RelCase{"UpLinux", "../Lang/x.dlg", true}, RelCase{"Drive", "C:\\Lang\\x.dlg", false},
                      RelCase{"LinuxRoot", "/usr/share/x.dlg", false}, RelCase{"FromBaseRoot", "\\Lang\\x.dlg", true},
                      RelCase{"HereWithColon", ".\\a:b", true}, RelCase{"NameWithColon", "a:b", false}),
    [](const ::testing::TestParamInfo<RelCase>& info) { return std::string(info.param.label); });

struct ResolveCase {
    const char* label;
    const char* base;
    const char* path;
    const char* expected;
};

class ResolveRelativePathTest : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveRelativePathTest, ResolvesAgainstTheBase) {
    EXPECT_EQ(ResolveRelativePath(GetParam().base, GetParam().path), GetParam().expected);
}

// "..\Other\x.dlg" against "C:\App\Language" climbs to "C:\App" and appends "Other\x.dlg". A
// leading backslash keeps only the base's drive, or its server and share. The relative part is
// decoded from plus and percent form: "My+Lang%2Edlg" becomes "My Lang.dlg", and "a%zzb.dlg" loses
// only its percent sign. A lone "%" that decodes to nothing is kept as written, and an empty path
// gives the base.
INSTANTIATE_TEST_SUITE_P(
    Paths, ResolveRelativePathTest,
    ::testing::Values(ResolveCase{"WindowsUp", "C:\\App\\Language", "..\\Other\\x.dlg", "C:\\App\\Other\\x.dlg"},
                      ResolveCase{"WindowsHere", "C:\\App\\Language", ".\\x.dlg", "C:\\App\\Language\\x.dlg"},
                      ResolveCase{"WindowsBare", "C:\\App\\Language", "English.dlg", "C:\\App\\Language\\English.dlg"},
                      ResolveCase{"WindowsFromRoot", "C:\\App\\Language", "\\Data\\x.dlg", "C:\\Data\\x.dlg"},
                      ResolveCase{"NetworkFromRoot", "\\\\srv\\share\\App", "\\x.dlg", "\\\\srv\\share\\x.dlg"},
                      ResolveCase{"WindowsAbsolute", "C:\\App\\Language", "D:\\x.dlg", "D:\\x.dlg"},
                      ResolveCase{"LinuxUp", "/opt/qpw/Language", "../Other/x.dlg", "/opt/qpw/Other/x.dlg"},
                      ResolveCase{"LinuxUpTwice", "/opt/qpw/Language", "../../x.dlg", "/opt/x.dlg"},
                      ResolveCase{"LinuxBare", "/opt/qpw/Language", "English.dlg", "/opt/qpw/Language/English.dlg"},
                      ResolveCase{"LinuxAbsolute", "/opt/qpw/Language", "/usr/share/x.dlg", "/usr/share/x.dlg"},
                      ResolveCase{"EmptyIsTheBase", "/opt/qpw/Language", "", "/opt/qpw/Language"},
                      ResolveCase{"DecodedName", "/opt/qpw/Language", "My+Lang%2Edlg", "/opt/qpw/Language/My Lang.dlg"},
                      ResolveCase{"BadPercentDropped", "/opt/qpw/Language", "a%zzb.dlg", "/opt/qpw/Language/azzb.dlg"},
                      ResolveCase{"DecodesToNothing", "/opt/qpw/Language", "%", "/opt/qpw/Language/%"},
                      // The program's own folder is taken as it is, whatever characters its name has.
                      ResolveCase{"BaseTakenLiterally", "/home/ann/c++ 100%25/Language", "x.dlg",
                                  "/home/ann/c++ 100%25/Language/x.dlg"}),
    [](const ::testing::TestParamInfo<ResolveCase>& info) { return std::string(info.param.label); });

// One trailing separator is ignored, and "/opt" gives "/". A path with nothing to take off, such
// as "name", "/" or "\\server", and a path with a doubled separator come back unchanged.
TEST(PathFunc, ParentDirAcceptsBothSeparators) {
    EXPECT_EQ(ParentDir("C:\\App\\Language"), "C:\\App");
    EXPECT_EQ(ParentDir("C:\\App\\Language\\"), "C:\\App");
    EXPECT_EQ(ParentDir("/opt/qpw/Language/"), "/opt/qpw");
    EXPECT_EQ(ParentDir("/opt"), "/");
    EXPECT_EQ(ParentDir("/"), "/");
    EXPECT_EQ(ParentDir("name"), "name");
    EXPECT_EQ(ParentDir("\\\\server"), "\\\\server");
    EXPECT_EQ(ParentDir("a//b"), "a//b"); // a doubled separator is no parent
}

TEST(PathFunc, MakeRelativePathGivesTheStoredForm) {
    // A file under the base becomes its bare name and a file beside it a "../" path. The base
    // itself, compared without letter case ("language" against "Language"), gives an empty string,
    // and a folder above the base stays in full.
    EXPECT_EQ(MakeRelativePath("/opt/qpw/Language", "/opt/qpw/Language/English.dlg"), "English.dlg");
    EXPECT_EQ(MakeRelativePath("/opt/qpw/Language", "/opt/qpw/Other/x.dlg"), "../Other/x.dlg");
    EXPECT_EQ(MakeRelativePath("/opt/qpw/Language", "/opt/qpw/language"), "");
    EXPECT_EQ(MakeRelativePath("/opt/qpw/Language", "/opt/qpw"), "/opt/qpw"); // ".." is stored in full
}

TEST(PathFunc, ExpandRelativeFileResolvesDots) {
    // The result has "." and ".." steps removed and uses slashes, even when the relative part is
    // written with backslashes.
    EXPECT_EQ(ExpandRelativeFile("/opt/qpw", "sample.qpw"), "/opt/qpw/sample.qpw");
    EXPECT_EQ(ExpandRelativeFile("/opt/qpw", "../data/./x.qpw"), "/opt/data/x.qpw");
    EXPECT_EQ(ExpandRelativeFile("/opt/qpw", "..\\data\\x.qpw"), "/opt/data/x.qpw");
    EXPECT_EQ(ExpandRelativeFile("/opt/qpw", "/srv/x.qpw"), "/srv/x.qpw");
}

TEST(PathFunc, CleanFileTitleMakesANameForAFile) {
    EXPECT_EQ(CleanFileTitle("a/b:c", "Not Named"), "a b c");
    EXPECT_EQ(CleanFileTitle("???", "Not Named"), "Not Named");
    EXPECT_EQ(CleanFileTitle("  ", "Not Named"), "Not Named");
    EXPECT_EQ(CleanFileTitle("HTTP://www.x.com/page", "Not Named"), "www.x.com page");
    EXPECT_EQ(CleanFileTitle("it's \"mine\" <1>|*\\", "Not Named"), "its  mine   1");
    EXPECT_EQ(CleanFileTitle(QString(300, 'x'), "Not Named").size(), 254);
    EXPECT_EQ(CleanFileTitle(QString(253, 'x') + "ab'c", "Not Named"), QString(253, 'x') + "a");
}

TEST_F(PathFuncTest, ForceDirCreatesTheFolderWithItsParents) {
    // Trailing dots are dropped from the name and written back into the caller's string; a second
    // call on the folder that now exists also succeeds.
    QString folder = path("a/b/c...");
    EXPECT_TRUE(ForceDir(folder));
    EXPECT_EQ(folder, path("a/b/c")); // the caller keeps the shorter name
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(ForceDir(folder)); // already there
}

TEST_F(PathFuncTest, ForceDirFailsOnAFolderItCannotMakeAndLeavesTheTellingToItsCaller) {
    WriteFile(path("file"), "x");
    // A folder under a plain file cannot be made; ForceDir returns false without showing a message
    // box.
    QString under = path("file/sub");
    const MsgRecorder boxes;
    EXPECT_FALSE(ForceDir(under));
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(PathFuncTest, UniqueDirNameNamesAFolderThatDoesNotExist) {
    const QString base = path("tmp");
    for (const QString& b : {base, base + "/"}) {
        // Each name has the form base/PW$n with n from 0 to 99998, whether or not the base ends in
        // a separator, and that folder does not exist yet.
        const QString name = UniqueDirName("PW", b);
        EXPECT_TRUE(name.startsWith(base + "/PW$")) << qPrintable(name);
        const int n = name.mid(base.size() + 4).toInt();
        EXPECT_GE(n, 0);
        EXPECT_LE(n, 99998);
        EXPECT_FALSE(QFileInfo::exists(name));
    }
    // A name that is taken is drawn again, as often as it takes.
    QDir().mkpath(base + "/PW$5");
    QDir().mkpath(base + "/PW$6");
    QList<int> draws{5, 6, 5, 7, 8};
    // The draw function returns 5, 6 and 5, all taken, then 7, which is free; the 8 left unused
    // shows that drawing stops at the first free name.
    EXPECT_EQ(UniqueDirName("PW", base, [&] { return draws.takeFirst(); }), base + "/PW$7");
    EXPECT_EQ(draws, QList<int>{8});
}

TEST_F(PathFuncTest, DeleteFolderTreeRemovesEverything) {
    const QString root = path("tree");
    WriteFile(root + "/a.txt", "a");
    WriteFile(root + "/.hidden", "h");
    WriteFile(root + "/sub/deeper/b.txt", "b");
    WriteFile(root + "/sub/.hiddendir/c", "c");
    WriteFile(root + "/readonly.txt", "r");
    QFile::setPermissions(root + "/readonly.txt", QFile::ReadOwner);
    WriteFile(path("outside.txt"), "o");
    // The tree holds hidden files, a hidden folder, a read-only file and a link to a file outside
    // it. All of them go, the link's target stays, and a second call on the vanished folder
    // returns false.
    ASSERT_TRUE(QFile::link(path("outside.txt"), root + "/link"));

    EXPECT_TRUE(DeleteFolderTree(root));
    EXPECT_FALSE(QFileInfo::exists(root));
    EXPECT_TRUE(QFileInfo::exists(path("outside.txt"))); // a link is removed, not followed
    EXPECT_FALSE(DeleteFolderTree(root));
}

TEST_F(PathFuncTest, TheTemporaryFolderIsTempOrTheSystems) {
    // TEMP is returned as set, trailing slash included; without it, the result is
    // QDir::tempPath().
    setEnv("TEMP", "/var/tmp/");
    EXPECT_EQ(GetTempDir(), "/var/tmp/");
    unsetEnv("TEMP");
    EXPECT_EQ(GetTempDir(), QDir::tempPath());
}

} // namespace
