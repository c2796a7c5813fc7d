/*
 * Writes a fixed folder tree, two users, one document and a set of permission rows into a test
 * database, and reads folder and permission rows back as sorted strings for comparison.
 * WriteFolderFixture adds the document and users and then calls RestoreFolderFixture. That
 * function replaces every folder above id 20 with the fixture's folders and then calls
 * RestoreFixtureQx, which replaces all qx rows. FolderRows and QxRowsOf both go through rowsOf, so
 * each row's text depends only on the columns and separators given.
 */
#include "FolderFixture.h"

#include "permissions/FolderFunc.h"
#include "users/UserFunc.h"

namespace {

// Level is the folder's depth: one more than its parent's level, and 1 for folders whose parent is
// 0.
struct FixtureFolder {
    qint32 id, parent, level;
    const char* name;
    bool visible;
};
// Each parent comes before its children, so a folder's parent already exists when the folder is
// inserted.
const FixtureFolder Folders[] = {
    {21, 0, 1, "beta", true},     {22, 0, 1, "Alpha", true},          {23, 22, 2, "Child", true},
    {24, 23, 3, "Hidden", false}, {25, 24, 4, "Below hidden", false}, {26, 21, 2, "Holder", true},
    {27, 21, 2, "Empty", true},
};
// Permission rows as (user, folder, level), inserted in this order; user -1 appears only on folder
// 23.
const std::tuple<int, int, int> QxRows[] = {{1, 0, 2}, {1, 22, 4}, {2, 22, 2}, {-1, 23, 8}, {1, 27, 9}, {2, 27, 1}};

// The rows of a query, each its columns joined by the separators, sorted.
QStringList rowsOf(TConnInfo& c, const QString& sql, const QStringList& columns, const QStringList& separators,
                   const QVariantList& params = {}) {
    TMyQuery q(*c.Conn);
    OpenSQLText(q, sql, false, params);
    QStringList rows;
    for (; !q.eof(); q.next()) {
        // The first separator goes before the first column and each later one goes after its
        // column; value() gives an empty string past the end. Example: columns {userid, qx} with
        // separators {"", ":"} give "" + "2" + ":" + "2" = "2:2".
        QString row = separators.value(0);
        for (qsizetype i = 0; i < columns.size(); ++i)
            row += q.asString(columns[i]) + separators.value(i + 1);
        rows.append(row);
    }
    // Sorting makes the result independent of the order in which the database returns rows, so two
    // snapshots of the same rows compare equal.
    rows.sort();
    return rows;
}

} // namespace

QStringList FolderRows(TConnInfo& c) {
    // Folder and qx rows are sorted separately and then joined, so all folder lines come before
    // all qx lines.
    return rowsOf(c, QStringLiteral("select * from folders"),
                  {"folderid", "fatherfolderid", "flevel", "foldername", "foldervisible", "foldertype"},
                  {"folder ", "|", "|", "|", "|", "|"}) +
           rowsOf(c, QStringLiteral("select * from qx"), {"userid", "folderid", "qx"}, {"qx ", ":", ":"});
}

QStringList QxRowsOf(TConnInfo& c, qint32 folderId) {
    return rowsOf(c, QStringLiteral("select * from qx where folderid=?"), {"userid", "qx"}, {"", ":"}, {folderId});
}

void WriteFolderFixture(TConnInfo& c) {
    ExecSQLText(c,
                QStringLiteral("insert into documents(fileid,dguid,filename,folderid,createddate,createdtime,"
                               "updateddate,updatedtime,viewcount,filetype,mindex,acc,imageid,iconid,recycled) "
                               "values(100,'g100','gone',26,0,0,0,0,0,0,0,0,0,0,1)"),
                false);
    InsertUser(c, {1, 1, QStringLiteral("ann"), QStringLiteral("Ann")});
    InsertUser(c, {2, 1, QStringLiteral("bob"), QStringLiteral("Bob")});
    RestoreFolderFixture(c);
}

void RestoreFolderFixture(TConnInfo& c) {
    // Only folders above 20 are removed, and every fixture id is 21 or more, so lower-numbered
    // folders stay untouched.
    ExecSQLText(c, QStringLiteral("delete from folders where folderid>20"), false);
    for (const FixtureFolder& f : Folders) {
        TNewFolder folder;
        folder.Id = f.id;
        folder.Level = f.level;
        folder.Name = QString::fromLatin1(f.name);
        folder.ParentID = f.parent;
        folder.Visible = f.visible;
        // The creation time differs between runs, but FolderRows reads no time column, so its
        // result does not change.
        folder.When = QDateTime::currentDateTime();
        InsertFolder(c, folder);
    }
    RestoreFixtureQx(c);
}

void RestoreFixtureQx(TConnInfo& c) {
    // Every qx row is deleted, not only the fixture's, so rows a test added are gone as well.
    ExecSQLText(c, QStringLiteral("delete from qx"), false);
    for (const auto& [user, folder, level] : QxRows)
        ExecSQLText(c, QStringLiteral("insert into qx(userid,folderid,qx) values(?,?,?)"), false,
                    {user, folder, level});
}
