/*
 * Gives the folder and permission tests a freshly created product database on a real engine, with
 * helpers that write folder and permission rows straight through parameterised statements,
 * bypassing the code under test. QxReportTestEnv builds on it: it writes the shared fixture,
 * renames the root, system folders and first group, then loads the tree that makeReport reads.
 * TreeShape turns a loaded tree into indented ids.
 */
#include "FolderFixture.h"

#include "common/FolderFixture.h"
#include "permissions/FolderFunc.h"
#include "schema/DBCreate.h"

// Stops early when the base skipped or failed; otherwise the schema must be created, or the test
// ends here.
void FolderTestEnv::SetUp() {
    DbTestEnv::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    c = openDatabase();
    ASSERT_TRUE(CreateProductDatabase(*c).done());
}

void FolderTestEnv::TearDown() {
    c.reset();
    DbTestEnv::TearDown();
}

// Every row gets level 1 and foldertype 90, whatever its depth, with fixed dates; visible is
// stored as 1 or 0.
void FolderTestEnv::addFolder(qint32 id, qint32 parent, const QString& name, bool visible) {
    exec("insert into folders(folderid,flevel,foldername,fatherfolderid,folderauthor,keywords,createddate,createdtime,"
         "updateddate,updatedtime,iconid,kz1,kz2,mindex,foldertype,foldervisible,recycled) "
         "values(?,1,?,?,'','',20240102,93005,20240103,101010,0,'','',0,90,?,0)",
         {id, name, parent, visible ? 1 : 0});
}

void FolderTestEnv::addQx(qint32 userId, qint32 folderId, int level) {
    exec("insert into qx(userid,folderid,qx) values(?,?,?)", {userId, folderId, level});
}

// With keepSystem only ids above 20 go, so the root and ids 1 to 20 stay.
void FolderTestEnv::removeFolders(bool keepSystem) {
    exec(keepSystem ? "delete from folders where folderid>20" : "delete from folders where folderid<>0");
}

// from is pasted after "from", so it may carry a where clause whose ? marks take params.
int FolderTestEnv::count(const QString& from, const QVariantList& params) {
    TMyQuery q(*c->Conn);
    OpenSQLText(q, "select count(*) as n from " + from, false, params);
    return q.asInteger("n");
}

void FolderTestEnv::exec(const QString& sql, const QVariantList& params) {
    TMyQuery q(*c->Conn);
    ExecSQLText(q, sql, false, params);
}

void QxReportTestEnv::SetUp() {
    FolderTestEnv::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    WriteFolderFixture(*c);
    const std::pair<qint32, const char*> names[] = {{0, "Library"}, {19, "Drafts"}, {20, "Bin"}};
    for (const auto& [folder, name] : names)
        exec("update folders set foldername=? where folderid=?", {name, folder});
    exec("update dw set unit=? where unitid=1", {"Staff"});
    // An update matching no row passes silently, so the group's row is checked to exist.
    ASSERT_EQ(count("dw where unitid=1"), 1);
    reload();
}

void QxReportTestEnv::reload() { LoadFolderTree(*c, tree, nullptr, nullptr); }

TQxReport QxReportTestEnv::makeReport(TQxReportKind kind, qint32 id) {
    const TCommandResultWith<TQxReport> made = MakeQxReport(*c, tree, kind, id);
    EXPECT_TRUE(made.done()) << made.texts().join(" | ").toStdString();
    return made.Value;
}

// Depth counts ancestors: the root gets no indent, 23 under 22 under 0 gives "    23".
QStringList TreeShape(const TFolderTree& tree) {
    QStringList shape;
    tree.forEach([&shape](TFolderNode* node) {
        int depth = 0;
        for (TFolderNode* up = node->parent(); up; up = up->parent())
            ++depth;
        shape.append(QString(depth * 2, u' ') + QString::number(node->Data.DBID));
    });
    return shape;
}
