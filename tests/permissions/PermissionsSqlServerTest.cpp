// SQL Server: the statements of the folder tree and the permission levels, pinned through the recording stand-in (no
// SQL Server runs here). Every value is bound.
#include "common/DbTestEnv.h"
#include "permissions/FolderFunc.h"
#include "permissions/QxFunc.h"
#include "permissions/QxReport.h"

namespace {

// A folder name with single quotes, a closing parenthesis, a semicolon and a comment marker; the
// pinned calls show it is only ever sent as a bound value, stripped of its quotes by InsertFolder
// and kept whole by RenameFolder.
const QString Hostile = QStringLiteral("o'hare'); drop table folders; --");

// Each test runs the functions, then compares calls(): every statement sent, with its bound values
// after "<-" joined by " | ".
class PermissionsSqlServerTest : public SqlServerTestEnv {
protected:
    // A tree 0 > 21 > 22 without the database.
    void makeTree() {
        // The root's DBID is never set, and the calls reach it as folder 0, so its default id is
        // 0.
        TNodeData root;
        root.FileType = SystemFolderType;
        TFolderNode* r = tree.add(nullptr, root);
        TNodeData a;
        a.DBID = 21;
        a.FileType = OrdinaryFolderType;
        TFolderNode* n = tree.add(r, a);
        a.DBID = 22;
        tree.add(n, a);
    }
    TFolderTree tree;
};

// Only nodes changed since the load are written, in tree order. Full goes in as 9 for the user
// after the folder's marker row (qx 8) and the user's own row are deleted; inheriting deletes
// every row of the folder and writes the marker with userid -1; None deletes both and inserts
// nothing.
TEST_F(PermissionsSqlServerTest, OneUsersLevelsAreReadAndTheChangedOnesWritten) {
    makeTree();
    ResetTreeQx(tree);
    LoadUserQx(*c, 7, tree);
    SetNodeQx(tree.find(0), TQXLevel::QxFull);
    SetNodeQx(tree.find(21), TQXLevel::QxInherited);
    SetNodeQx(tree.find(22), TQXLevel::QxInherited); // was QxNone: inheriting now
    SetNodeQxOnly(tree.find(22), TQXLevel::QxNone);  // and back, still marked
    SaveUserQx(*c, 7, tree);
    EXPECT_EQ(calls(), (QStringList{
                           "select * from qx where (userid=? or qx=?) and folderid>=0 <- 7 | 8",
                           "delete from qx where folderid=? and qx=? <- 0 | 8",
                           "delete from qx where folderid=? and userid=? <- 0 | 7",
                           "insert into qx(userid,folderid,qx) values(?,?,?) <- 7 | 0 | 9",
                           "delete from qx where folderid=? <- 21",
                           "insert into qx(userid,folderid,qx) values(?,?,?) <- -1 | 21 | 8",
                           "delete from qx where folderid=? and qx=? <- 22 | 8",
                           "delete from qx where folderid=? and userid=? <- 22 | 7",
                       }));
}

TEST_F(PermissionsSqlServerTest, AFoldersListIsReadAndWrittenWhole) {
    // For 22 the list read is that of 21, the parent passed in.
    ReadFolderQxList(*c, 21, -1);
    ReadFolderQxList(*c, 22, 21);
    // A whole list first deletes every row of the folder, then inserts one row per entry, skipping
    // Bo at None; saving as inheriting writes only the marker; DeleteUserQx removes every row of
    // user 7.
    SaveFolderQx(*c, 21, false, {{7, "Ann", TQXLevel::QxRead}, {8, "Bo", TQXLevel::QxNone}});
    SaveFolderQx(*c, 22, true, {});
    DeleteUserQx(*c, 7);
    const QString list = "select username,czy.userid,folderid,qx from czy,qx where czy.userid=qx.userid and folderid=?";
    EXPECT_EQ(calls(), (QStringList{list + " <- 21", list + " <- 21", "delete from qx where folderid=? <- 21",
                                    "insert into qx(userid,folderid,qx) values(?,?,?) <- 7 | 21 | 2",
                                    "delete from qx where folderid=? <- 22",
                                    "insert into qx(userid,folderid,qx) values(?,?,?) <- -1 | 22 | 8",
                                    "delete  from qx where userid=? <- 7"}));
}

TEST_F(PermissionsSqlServerTest, FolderStatements) {
    // The max query answers 57, so the next id is 58.
    answer("select max(folderid) as newfolderid from folders", "newfolderid", 57);
    EXPECT_EQ(GetNewFolderID(*c), 58);
    const QDateTime when(QDate(2024, 1, 2), QTime(9, 30, 5));
    TNewFolder folder;
    folder.Id = 58;
    folder.Level = 2;
    folder.Marker = true;
    folder.When = when;
    folder.Name = Hostile;
    folder.ParentID = 21;
    // A new folder at once gets the inheriting marker. The date binds as eight digits and 09:30:05
    // as 93005.
    EXPECT_EQ(InsertFolder(*c, folder), "ohare); drop table folders; --");
    // Blanks around the name are trimmed, and the stored name is returned.
    EXPECT_EQ(RenameFolder(*c, 58, "  " + Hostile + "  ", when), Hostile);
    // Emptiness is judged from the folder's documents and its subfolders, counted apart.
    IsFolderEmpty(*c, 58);
    DeleteFolder(*c, 58);
    EXPECT_EQ(calls(),
              (QStringList{
                  "select max(folderid) as newfolderid from folders",
                  "insert into folders(folderid,flevel,foldername,fatherfolderid,folderauthor,keywords,createddate,"
                  "createdtime,updateddate,updatedtime,iconid,kz1,kz2,mindex,foldertype,foldervisible,recycled) "
                  "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,0) <- 58 | 2 | ohare); drop table folders; -- | 21 |  |  | "
                  "20240102 | 93005 | 20240102 | 93005 | 0 |  |  | 0 | 90 | 1",
                  "delete from qx where folderid=? <- 58",
                  "insert into qx(userid,folderid,qx) values(?,?,?) <- -1 | 58 | 8",
                  "update folders set foldername=?,updateddate=? ,updatedtime=? where folderid=? <- " + Hostile +
                      " | 20240102 | 93005 | 58",
                  "select count(*) as n from documents where folderid=? <- 58",
                  "select count(*) as n from folders where fatherfolderid=? <- 58",
                  "delete from folders where folderid=? <- 58",
                  "delete from qx where folderid=? <- 58",
              }));
}

// The report reads the user, then the user's levels as the user manager does; for a folder the users by name, the
// groups, and the rows of the folder and of each folder above it.
TEST_F(PermissionsSqlServerTest, TheReportsReadTheUsersAndTheLevelsThatDecide) {
    makeTree();
    TDbResult ann;
    ann.Columns = QStringList{"userid", "unitid", "loginname", "username"};
    ann.Rows = {{7, 1, "ann", "Ann"}};
    // Any statement on czy answers with user 7; the folder report of 22 then reads the rows of 22,
    // 21 and the root 0, from the folder upward.
    scope.log->rules.append({"from czy", ann});
    ASSERT_TRUE(MakeUserQxReport(*c, tree, 7).done());
    ASSERT_TRUE(MakeFolderQxReport(*c, tree, 22).done());
    EXPECT_EQ(calls(), (QStringList{
                           "select * from czy where userid=? <- 7",
                           "select * from qx where (userid=? or qx=?) and folderid>=0 <- 7 | 8",
                           "select * from czy order by username",
                           "select * from dw",
                           "select userid,qx from qx where folderid=? <- 22",
                           "select userid,qx from qx where folderid=? <- 21",
                           "select userid,qx from qx where folderid=? <- 0",
                       }));
}

TEST_F(PermissionsSqlServerTest, TheTreeReadsTheVisibleFoldersInIdOrder) {
    TFolderTree loaded;
    // With null callbacks only the folder query goes out; its where clause leaves out hidden
    // folders and negative ids.
    LoadFolderTree(*c, loaded, nullptr, nullptr);
    EXPECT_EQ(calls(), QStringList{"select folderid,flevel,fatherfolderid,foldername,createddate,createdtime,"
                                   "updateddate,updatedtime from folders where folderid>=0 and foldervisible<>0 "
                                   "order by folderid"});
}

} // namespace
