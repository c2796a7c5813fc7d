// The sample databases that the build puts beside the console: each must be a product database that the console
// accepts, in its own language, with groups, users, folders and permission rows that fit together.
#include "common/DbTestEnv.h"
#include "i18n/LanStr.h"
#include "i18n/LanguageFiles.h"
#include "schema/DBSchema.h"

#include <QDate>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QTime>

#include <algorithm>
#include <set>

namespace {

// Checks the sample databases placed beside the console, once for each TSample. SetUp copies the
// sample into the test's directory, opens the copy, and reads every folders row and qx row into
// FFolders and FRights. The tests then check the schema version, the system folder and default
// group names against the loaded dialog file, the scripts used in user, group and folder names,
// the shape of the user folder tree, and the permission rows with their inheritance markers.
// TearDown clears any loaded language strings so that one test's language does not carry into the
// next.
struct TSample {
    const char* File;
    const char* Language;      // its dialog file
    const char* OtherLanguage; // the dialog file of the other sample
    // Sets whether user, group and user folder names must contain Han characters; when false,
    // folder names must also be printable ASCII. It also picks the test name suffix.
    bool Chinese;
};

// gtest prints a failing parameter as the sample's file name. SampleName gives the two instances
// distinct names only because their Chinese flags differ.
void PrintTo(const TSample& sample, std::ostream* os) { *os << sample.File; }
std::string SampleName(const ::testing::TestParamInfo<TSample>& info) {
    return info.param.Chinese ? "Chinese" : "English";
}

// One folders row. Dates are stored as yyyymmdd integers and times as hhmmss integers.
struct TFolderRow {
    int Id = 0;
    int Level = 0;
    int Parent = 0;
    QString Name;
    int Type = 0;
    int Visible = 0;
    int Recycled = 0;
    int MIndex = 0;
    int CreatedDate = 0, CreatedTime = 0, UpdatedDate = 0, UpdatedTime = 0;
};

// One qx row. A User of MarkerUser marks a folder that inherits its rights instead of holding
// explicit rows.
struct TRight {
    int User = 0;
    int Folder = 0;
    int Level = 0;
};

// The stored levels of explicit rights, and the inheritance marker (user -1, level 8).
const QSet<int> ExplicitLevels = {1, 2, 3, 4, 9};
constexpr int MarkerUser = -1;
constexpr int MarkerLevel = 8;

// The year is d / 10000, the month is the middle two digits and the day is the last two. A zero
// value gives year 0 and fails both checks.
bool validDate(int d) { return QDate(d / 10000, d / 100 % 100, d % 100).isValid() && d / 10000 >= 2000; }
// QTime rejects out-of-range parts, so 235960 fails because its seconds are 60.
bool validTime(int t) { return QTime(t / 10000, t / 100 % 100, t % 100).isValid(); }
bool hasHan(const QString& s) {
    for (QChar ch : s)
        if (ch.script() == QChar::Script_Han)
            return true;
    return false;
}
// Space (0x20) counts as printable here, so the login check tests for spaces separately.
bool isAscii(const QString& s) {
    for (QChar ch : s)
        if (ch.unicode() < 0x20 || ch.unicode() > 0x7e)
            return false;
    return true;
}

class SampleDatabaseTest : public PoolTestEnv, public ::testing::WithParamInterface<TSample> {
protected:
    // A failed ASSERT returns from SetUp before the rows are read, and gtest then skips the test
    // body.
    void SetUp() override {
        PoolTestEnv::SetUp();
        // A copy, so that nothing here can change the built file.
        const QString built = QStringLiteral(SAMPLE_DIR "/") + QLatin1String(GetParam().File);
        ASSERT_TRUE(QFile::exists(built)) << qPrintable(built);
        ASSERT_TRUE(QFile::copy(built, path("sample.qpw")));
        FInfo.DBType = dbtAccess;
        FInfo.SqliteFormat = true;
        FInfo.DBName = path("sample.qpw");
        FConn = AddConnInfo(FInfo, true);
        QString error;
        ASSERT_TRUE(OpenDB(FConn, FInfo, {.SkipLookups = true}, error)) << qPrintable(error);
        readFolders();
        readRights();
    }
    // The connection is released before the base teardown runs.
    void TearDown() override {
        SetLanguageStrs({});
        FConn.reset();
        PoolTestEnv::TearDown();
    }

    static QString languageFile(const char* name) {
        return QStringLiteral(SAMPLE_DIR "/Language/") + QLatin1String(name) + QStringLiteral(".dlg");
    }
    TMyQuery open(const QString& sql) { return OpenQuery(*FConn, sql); }
    // QMap::insert replaces an existing key, so when keys repeat the last row read wins.
    QMap<int, QString> column(const QString& sql, const QString& key, const QString& value) {
        QMap<int, QString> result;
        for (TMyQuery q = open(sql); !q.eof(); q.next())
            result.insert(q.asInteger(key), q.asString(value));
        return result;
    }
    // The initializer follows TFolderRow's field order, so the column list must change together
    // with the struct.
    void readFolders() {
        for (TMyQuery q = open("select * from folders"); !q.eof(); q.next())
            FFolders.insert(q.asInteger("folderid"),
                            {q.asInteger("folderid"), q.asInteger("flevel"), q.asInteger("fatherfolderid"),
                             q.asString("foldername"), q.asInteger("foldertype"), q.asInteger("foldervisible"),
                             q.asInteger("recycled"), q.asInteger("mindex"), q.asInteger("createddate"),
                             q.asInteger("createdtime"), q.asInteger("updateddate"), q.asInteger("updatedtime")});
    }
    void readRights() {
        for (TMyQuery q = open("select * from qx"); !q.eof(); q.next())
            FRights.append({q.asInteger("userid"), q.asInteger("folderid"), q.asInteger("qx")});
    }
    // Ids 0 to 20 are the system folders checked separately, so only ids above 20 are returned, in
    // ascending id order.
    QList<TFolderRow> userFolders() const {
        QList<TFolderRow> result;
        for (const TFolderRow& f : FFolders)
            if (f.Id > 20)
                result.append(f);
        return result;
    }
    bool hasMarker(int folder) const {
        for (const TRight& r : FRights)
            if (r.Folder == folder && r.User == MarkerUser)
                return true;
        return false;
    }

    TDBInfo FInfo;
    TConnInfoPtr FConn;
    QMap<int, TFolderRow> FFolders;
    QList<TRight> FRights;
};

TEST_P(SampleDatabaseTest, IsAServerDatabaseOfTheCurrentVersionThatTheConsoleAccepts) {
    EXPECT_EQ(GetDBVer(*FConn), 102000);
    EXPECT_EQ(CheckTable(*FConn, "folders"), 0);
    for (const QString& table : RoleTableNames())
        EXPECT_EQ(CheckTable(*FConn, table), 0) << qPrintable(table);
    EXPECT_EQ(open("select vvalue from dbinfo where id=0").asString("vvalue"), "1");
}

TEST_P(SampleDatabaseTest, SystemFoldersAndDefaultGroupAreNamedInItsLanguage) {
    LoadLanguageStrings(languageFile(GetParam().Language), "Language");
    ASSERT_FALSE(GetLanStr("SysFolderName0").isEmpty());
    // The range is inclusive, so 21 system folders must exist, each with type 100 at level 0.
    for (int n = 0; n <= 20; ++n) {
        ASSERT_TRUE(FFolders.contains(n)) << n;
        EXPECT_EQ(FFolders[n].Name, SysFolderName(n)) << n;
        EXPECT_EQ(FFolders[n].Type, 100) << n;
        EXPECT_EQ(FFolders[n].Level, 0) << n;
    }
    EXPECT_EQ(column("select * from dw where unitid=1", "unitid", "unit").value(1), GetLanStr("DefUnit"));

    // Not the other language's names.
    LoadLanguageStrings(languageFile(GetParam().OtherLanguage), "Language");
    EXPECT_NE(FFolders[0].Name, SysFolderName(0));
    EXPECT_NE(FFolders[20].Name, SysFolderName(20));
}

TEST_P(SampleDatabaseTest, UsersBelongToExistingGroupsAndNamesFitTheLanguage) {
    const QMap<int, QString> groups = column("select * from dw", "unitid", "unit");
    EXPECT_GE(groups.size(), 3);
    QSet<int> usedGroups;
    int users = 0;
    // users counts each row in step with q.next().
    for (TMyQuery q = open("select * from czy"); !q.eof(); q.next(), ++users) {
        const QString login = q.asString("loginname");
        EXPECT_TRUE(groups.contains(q.asInteger("unitid"))) << qPrintable(login);
        usedGroups.insert(q.asInteger("unitid"));
        // A login must be non-empty, printable ASCII and free of spaces.
        EXPECT_TRUE(!login.isEmpty() && isAscii(login) && !login.contains(' ')) << qPrintable(login);
        EXPECT_EQ(hasHan(q.asString("username")), GetParam().Chinese) << qPrintable(q.asString("username"));
    }
    EXPECT_GE(users, 3);
    EXPECT_GE(usedGroups.size(), 3);
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        EXPECT_EQ(hasHan(it.value()), GetParam().Chinese) << qPrintable(it.value());
    ASSERT_FALSE(userFolders().isEmpty());
    for (const TFolderRow& f : userFolders()) {
        EXPECT_EQ(hasHan(f.Name), GetParam().Chinese) << qPrintable(f.Name);
        if (!GetParam().Chinese) {
            EXPECT_TRUE(isAscii(f.Name)) << qPrintable(f.Name);
        }
    }
}

TEST_P(SampleDatabaseTest, UserFoldersFormAVisibleTreeUnderTheRoot) {
    int deepest = 0;
    std::set<std::pair<int, int>> siblingIndexes;
    for (const TFolderRow& f : userFolders()) {
        SCOPED_TRACE(qPrintable(f.Name));
        ASSERT_TRUE(FFolders.contains(f.Parent));
        const TFolderRow& parent = FFolders[f.Parent];
        EXPECT_EQ(f.Level, parent.Level + 1);
        EXPECT_EQ(parent.Visible, 1); // otherwise the console would not show it
        EXPECT_EQ(f.Type, 90);
        EXPECT_EQ(f.Visible, 1);
        EXPECT_EQ(f.Recycled, 0);
        // The set's insert fails when a parent already has a child with this mindex, so mindex
        // values must be unique among siblings.
        EXPECT_TRUE(siblingIndexes.insert({f.Parent, f.MIndex}).second) << "mindex " << f.MIndex << " twice";
        EXPECT_TRUE(validDate(f.CreatedDate) && validDate(f.UpdatedDate)) << f.CreatedDate << " " << f.UpdatedDate;
        EXPECT_TRUE(validTime(f.CreatedTime) && validTime(f.UpdatedTime)) << f.CreatedTime << " " << f.UpdatedTime;
        // Each date and time are joined into one ordered number, date * 1000000 + time. An
        // eight-digit date times 1000000 exceeds the int range, hence qint64.
        EXPECT_LE(qint64(f.CreatedDate) * 1000000 + f.CreatedTime, qint64(f.UpdatedDate) * 1000000 + f.UpdatedTime);
        deepest = qMax(deepest, f.Level);
    }
    // A deepest level of at least 3 means the tree nests at least three folders below the root.
    EXPECT_GE(deepest, 3);
}

TEST_P(SampleDatabaseTest, PermissionRowsNameUsersAndFoldersAndInheritanceResolves) {
    const QMap<int, QString> users = column("select * from czy", "userid", "loginname");
    ASSERT_FALSE(FRights.isEmpty());
    std::set<std::pair<int, int>> pairs;
    QSet<int> usersWithRights;
    QSet<int> levelsUsed;
    for (const TRight& r : FRights) {
        SCOPED_TRACE(testing::Message() << "user " << r.User << " folder " << r.Folder << " level " << r.Level);
        EXPECT_TRUE(FFolders.contains(r.Folder));
        // Each (user, folder) pair may appear only once, marker rows included.
        EXPECT_TRUE(pairs.insert({r.User, r.Folder}).second);
        if (r.User == MarkerUser) {
            EXPECT_EQ(r.Level, MarkerLevel);
            continue;
        }
        EXPECT_TRUE(users.contains(r.User));
        EXPECT_TRUE(ExplicitLevels.contains(r.Level));
        usersWithRights.insert(r.User);
        levelsUsed.insert(r.Level);
        // A folder carries either the marker or explicit rows, never both.
        EXPECT_FALSE(hasMarker(r.Folder));
    }
    // Every user sees something, and the sample shows every level at least once.
    EXPECT_EQ(usersWithRights.size(), users.size());
    EXPECT_EQ(levelsUsed, ExplicitLevels);

    // A folder that inherits takes its rights from the nearest ancestor with rows of its own.
    int markers = 0;
    for (const TRight& r : FRights) {
        if (r.User != MarkerUser)
            continue;
        ++markers;
        // The walk climbs past every ancestor that is itself marked. FFolders.value on an unknown
        // id returns a default row whose Parent is 0, which ends the climb at folder 0. The guard
        // stops a parent cycle after 100 steps.
        int source = FFolders.value(r.Folder).Parent;
        for (int guard = 0; hasMarker(source) && guard < 100; ++guard)
            source = FFolders.value(source).Parent;
        const bool explicitRows = std::any_of(FRights.cbegin(), FRights.cend(), [&](const TRight& x) {
            return x.Folder == source && x.User != MarkerUser;
        });
        EXPECT_TRUE(explicitRows) << "folder " << r.Folder << " inherits nothing from " << source;
        // System folders never carry the marker.
        EXPECT_GT(r.Folder, 20);
    }
    EXPECT_GT(markers, 0);
}

// One instance per sample. The file names are resolved under SAMPLE_DIR.
INSTANTIATE_TEST_SUITE_P(Samples, SampleDatabaseTest,
                         ::testing::Values(TSample{"esample.qpw", "English", "SimplifiedChinese", false},
                                           TSample{"sample.qpw", "SimplifiedChinese", "English", true}),
                         SampleName);

} // namespace
