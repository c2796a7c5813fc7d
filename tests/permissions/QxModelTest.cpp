// The permission levels on the folder tree: how a node's effective level follows from its ancestors, when a change
// counts, and one user's levels loaded from and saved to table qx on SQLite and MariaDB.
#include "FolderFixture.h"
#include "db/Transaction.h"
#include "permissions/FolderFunc.h"
#include "permissions/QxFunc.h"

namespace {

using L = TQXLevel;

// A small tree in memory: 0 with 21 below it, 22 below 21, 23 below 22; 19 beside 0.
class QxNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        TFolderNode* root = addNode(nullptr, 0, L::QxRead);
        addNode(nullptr, 19, L::QxNone);
        TFolderNode* a = addNode(root, 21, L::QxInherited);
        TFolderNode* b = addNode(a, 22, L::QxInherited);
        addNode(b, 23, L::QxInherited);
    }
    TFolderNode* addNode(TFolderNode* parent, qint32 id, L level) {
        TNodeData data;
        data.DBID = id;
        data.FileType = id <= 20 ? SystemFolderType : OrdinaryFolderType;
        data.Qx = level;
        return tree.add(parent, data);
    }
    TFolderNode* node(qint32 id) { return tree.find(id); }
    TFolderTree tree;
};

TEST_F(QxNodeTest, AnInheritingFolderHasTheLevelOfTheNearestFolderWithItsOwn) {
    EXPECT_EQ(GetQxParent(node(23)), node(0));
    EXPECT_EQ(GetEffectiveQx(node(23)), L::QxRead);
    SetNodeQxOnly(node(22), L::QxEdit);
    EXPECT_EQ(GetQxParent(node(23)), node(22));
    EXPECT_EQ(GetEffectiveQx(node(23)), L::QxEdit);
    EXPECT_EQ(GetEffectiveQx(node(22)), L::QxEdit);
    // A top-level node has no parent to inherit from: it is its own.
    SetNodeQxOnly(node(0), L::QxInherited);
    SetNodeQxOnly(node(22), L::QxInherited);
    EXPECT_EQ(GetQxParent(node(23)), node(23));
    EXPECT_EQ(GetEffectiveQx(node(23)), L::QxInherited);
}

struct ChangeCase {
    const char* name;
    L before;
    L after;
    bool changed;
};

// The root gives QxRead to everything that inherits below it.
const ChangeCase ChangeCases[] = {
    {"AnotherLevel", L::QxRead, L::QxEdit, true},
    {"TheSameLevel", L::QxEdit, L::QxEdit, false},
    {"InheritingToTheInheritedLevel", L::QxInherited, L::QxRead, true},
    {"TheInheritedLevelToInheriting", L::QxRead, L::QxInherited, true},
    // Inheriting is compared with the level seen, as always: the marker is written again, which changes nothing.
    {"InheritingAgain", L::QxInherited, L::QxInherited, true},
    {"NoneToNone", L::QxNone, L::QxNone, false},
};

TEST_F(QxNodeTest, AChangeCountsWhenTheLevelOrTheInheritanceChanges) {
    for (const ChangeCase& change : ChangeCases) {
        SCOPED_TRACE(change.name);
        SetNodeQxOnly(node(21), change.before);
        SetQxModified(node(21), false);
        SetNodeQx(node(21), change.after);
        EXPECT_EQ(node(21)->Data.Qx, change.after);
        EXPECT_EQ(node(21)->Data.QxModified, change.changed);
    }
}

TEST_F(QxNodeTest, EachLevelHasItsPicture) {
    const std::pair<L, int> pictures[] = {{L::QxFull, 0}, {L::QxEdit, 1},      {L::QxEditMemo, 2}, {L::QxRead, 3},
                                          {L::QxList, 4}, {L::QxInherited, 5}, {L::QxNone, 6},     {L::Qx5, 0},
                                          {L::Qx6, 0},    {L::Qx7, 0}};
    for (const auto& [level, picture] : pictures) {
        SetNodeQxOnly(node(21), level);
        EXPECT_EQ(QxImageIndex(node(21)), picture) << QxLevelName(level).toStdString();
    }
}

TEST(FolderPicturesTest, TheRootAndSomeSystemFoldersHaveTheirOwnPictures) {
    TFolderTree tree;
    const auto add = [&tree](TFolderNode* parent, qint32 id) {
        TNodeData data;
        data.DBID = id;
        return tree.add(parent, data);
    };
    TFolderNode* root = add(nullptr, 0);
    TFolderNode* one = add(nullptr, 1);
    TFolderNode* shared = add(nullptr, 19);
    TFolderNode* recycled = add(nullptr, 20);
    TFolderNode* ordinary = add(root, 275);
    EXPECT_EQ(FolderImageIndex(root), 0);
    EXPECT_EQ(FolderImageIndex(one), 1);
    EXPECT_EQ(FolderImageIndex(shared), 3);
    EXPECT_EQ(FolderImageIndex(recycled), 11);
    EXPECT_EQ(FolderImageIndex(ordinary), 5);
    add(recycled, 276);
    EXPECT_EQ(FolderImageIndex(recycled), 13);
}

TEST(QxLevelNamesTest, LevelsByNameAndByNumber) {
    const std::pair<const char*, int> levels[] = {{"none", 0}, {"list", 1}, {"read", 2}, {"editmemo", 3},  {"edit", 4},
                                                  {"qx5", 5},  {"qx6", 6},  {"qx7", 7},  {"inherited", 8}, {"full", 9}};
    for (const auto& [name, number] : levels) {
        EXPECT_EQ(QxLevelName(TQXLevel(number)), name);
        EXPECT_EQ(QxLevelFromText(name), TQXLevel(number));
        EXPECT_EQ(QxLevelFromText(QString(name).toUpper()), TQXLevel(number));
        EXPECT_EQ(QxLevelFromText(QString::number(number)), TQXLevel(number));
    }
    for (const char* wrong : {"", "10", "-1", "full ", " 9", "09", "+9", "0x9", "ful"})
        EXPECT_EQ(QxLevelFromText(wrong), std::nullopt) << wrong;
}

// One user's levels on the real engines. The tree: 0 > 21 > 22 > 23, and 24 below the root.
class QxLiveTest : public FolderTestEnv {
protected:
    void SetUp() override {
        FolderTestEnv::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        removeFolders(false);
        addFolder(21, 0, "a");
        addFolder(22, 21, "b");
        addFolder(23, 22, "c");
        addFolder(24, 0, "d");
        LoadFolderTree(*c, tree, nullptr, nullptr);
    }
    TFolderNode* node(qint32 id) { return tree.find(id); }
    // Every row of qx as "user:folder=level", sorted.
    QStringList rows() {
        TMyQuery q(*c->Conn);
        OpenSQLText(q, "select userid,folderid,qx from qx order by folderid,userid", false);
        QStringList out;
        for (; !q.eof(); q.next())
            out.append(
                QString("%1:%2=%3").arg(q.asInteger("userid")).arg(q.asInteger("folderid")).arg(q.asInteger("qx")));
        return out;
    }
    // The own levels of the tree's nodes in its order.
    QStringList levels() {
        QStringList out;
        tree.forEach(
            [&out](TFolderNode* n) { out.append(QString("%1=%2").arg(n->Data.DBID).arg(QxLevelName(n->Data.Qx))); });
        return out;
    }
    void loadUser(qint32 userId) {
        ResetTreeQx(tree);
        LoadUserQx(*c, userId, tree);
    }
    void save(qint32 userId) {
        RunInTransaction(*c, [&] { SaveUserQx(*c, userId, tree); });
    }
    TFolderTree tree;
};

// Markers count whatever their userid; levels 5 to 7 load as they are; the first row of a folder decides.
TEST_P(QxLiveTest, AUsersLevelsAreItsRowsAndEveryMarker) {
    addQx(7, 0, 2);
    addQx(7, 21, 9);
    addQx(-1, 22, 8);
    addQx(3, 23, 8); // a marker written by another program under a user's id
    addQx(7, 24, 6);
    addQx(8, 24, 4); // another user's level is not this user's
    addQx(7, -5, 4); // negative folders are no folders
    loadUser(7);
    EXPECT_EQ(levels(), (QStringList{"0=read", "21=full", "22=inherited", "23=inherited", "24=qx6"}));
    EXPECT_EQ(GetEffectiveQx(node(23)), L::QxFull);
    tree.forEach([](TFolderNode* n) { EXPECT_FALSE(n->Data.QxModified) << n->Data.DBID; });
    loadUser(9); // a user without rows still sees the markers
    EXPECT_EQ(levels(), (QStringList{"0=none", "21=none", "22=inherited", "23=inherited", "24=none"}));
}

TEST_P(QxLiveTest, AFolderWithAMarkerAndOwnRowsTakesTheFirstRowOfTheQuery) {
    addQx(-1, 21, 8);
    addQx(7, 21, 4);
    TMyQuery q(*c->Conn);
    OpenSQLText(q, "select * from qx where (userid=? or qx=?) and folderid>=0", false, {7, 8});
    const int first = q.asInteger("qx");
    loadUser(7);
    EXPECT_EQ(int(node(21)->Data.Qx), first);
}

TEST_P(QxLiveTest, SavingWritesOnlyTheChangedFoldersAsTheRulesSay) {
    addQx(7, 21, 4);
    addQx(8, 21, 2);
    addQx(-1, 22, 8);
    addQx(8, 24, 1);
    loadUser(7);
    SetNodeQx(node(0), L::QxRead);       // an own level where there was none
    SetNodeQx(node(21), L::QxInherited); // inheriting: every user's rows give way to the marker
    SetNodeQx(node(22), L::QxRead);      // the inherited level as its own: the marker goes, the level is written
    SetNodeQx(node(24), L::QxNone);      // nothing: no row for this user, other users keep theirs
    save(7);
    EXPECT_EQ(rows(), (QStringList{"7:0=2", "-1:21=8", "7:22=2", "8:24=1"}));
    loadUser(7);
    EXPECT_EQ(levels(), (QStringList{"0=read", "21=inherited", "22=read", "23=none", "24=none"}));
}

TEST_P(QxLiveTest, SavingTheLevelNoneRemovesTheRowAndTheMarkerAndWritesNothing) {
    addQx(-1, 23, 8);
    loadUser(7);
    SetNodeQx(node(23), L::QxNone);
    ASSERT_TRUE(node(23)->Data.QxModified);
    save(7);
    EXPECT_EQ(rows(), QStringList{});
}

// A statement that fails part-way leaves every row as it was.
TEST_P(QxLiveTest, ASaveThatFailsPartWayChangesNothing) {
    addQx(7, 21, 4);
    addQx(-1, 23, 8);
    const QStringList before = rows();
    exec(isMariaDB() ? "create trigger qx_refuse before insert on qx for each row begin if new.folderid=24 then signal "
                       "sqlstate '45000' set message_text='refused'; end if; end"
                     : "create trigger qx_refuse before insert on qx when new.folderid=24 begin select "
                       "raise(abort,'refused'); end");
    loadUser(7);
    SetNodeQx(node(21), L::QxFull);
    SetNodeQx(node(23), L::QxRead);
    SetNodeQx(node(24), L::QxEdit); // last in the tree's order, refused
    EXPECT_THROW(save(7), EDatabaseError);
    EXPECT_EQ(rows(), before);
}

TEST_P(QxLiveTest, AFoldersListNamesItsUsersAndIsSavedWhole) {
    exec("insert into czy(userid,unitid,loginname,username) values(7,1,'ann','Ann')");
    exec("insert into czy(userid,unitid,loginname,username) values(8,1,'bo','Bo')");
    addQx(7, 21, 4);
    addQx(99, 21, 2); // a user who no longer exists
    addQx(-1, 22, 8);
    addQx(8, 0, 9);
    QList<TQxFolder> list = ReadFolderQxList(*c, 21, -1);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].UserID, 7);
    EXPECT_EQ(list[0].UserName, "Ann");
    EXPECT_EQ(list[0].Qx, L::QxEdit);
    // An inheriting folder shows the list of the folder it inherits from.
    list = ReadFolderQxList(*c, 22, 0);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].UserName, "Bo");

    {
        RunInTransaction(*c, [&] {
            SaveFolderQx(*c, 21, false, {{7, "Ann", L::QxRead}, {8, "Bo", L::QxNone}, {8, "Bo", L::QxFull}});
            SaveFolderQx(*c, 23, true, {{7, "Ann", L::QxRead}});
        });
    }
    EXPECT_EQ(rows(), (QStringList{"8:0=9", "7:21=2", "8:21=9", "-1:22=8", "-1:23=8"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, QxLiveTest, ::testing::Values(TEngine::SQLite, TEngine::MariaDB), EngineName);

} // namespace
