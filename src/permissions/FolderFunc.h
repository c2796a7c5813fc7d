#pragma once

#include "FolderTree.h"
#include "db/ConnInfo.h"
#include "support/Progress.h"

#include <QDateTime>

// The folders of the product's documents (table folders, linked by fatherfolderid) as the user manager and the
// command line keep them: the tree, and the statements that add, rename, test and delete folders. Values are bound.

// One node per visible folder (folderid >= 0, foldervisible <> 0), in folderid order, as LoadFolderTree places them:
// the type follows from the id, Qx is QxNone, the fields that folders do not use stay cleared.
std::vector<std::unique_ptr<TFolderNode>> ReadFolderNodes(TConnInfo& c);

// Loads every visible folder (folderid >= 0, foldervisible <> 0) below start (the whole tree when start is nothing,
// which then empties the tree first) and sorts the tree. A folder whose parent is hidden or missing is left out with
// everything below it. The root is a top-level node with the ordinary folders of parent 0 below it; a system folder
// is placed beside its parent, so those of parent 0 stand at the top level after the root. Each folder is placed
// once, so that no shape of rows can make the load run for ever. Linear in the number of folders. progress (when
// given) goes from 0 to 100 as folders are placed, with the hint "placed / count ".
void LoadFolderTree(TConnInfo& c, TFolderTree& tree, TFolderNode* start, TProgressSink* progress);

// The id for a new folder: one above the highest, at least 21, 21 when it cannot be read.
qint32 GetNewFolderID(TConnInfo& c);

// A folder row to insert.
struct TNewFolder {
    qint32 Id = 0;
    qint32 Level = 0;
    bool Marker = false; // write the inheritance marker (server databases)
    quint8 FolderType = OrdinaryFolderType;
    bool Visible = true;
    qint32 MIndex = 0;
    QString Kz2, Kz1;
    qint32 IconID = 0;
    QDateTime When;
    QString Keywords, Author;
    QString Name; // made a valid title by InsertFolder
    qint32 ParentID = 0;
};
// The title a name is stored under: CleanFileTitle of it (see support/PathFunc.h).
QString FolderTitle(const QString& name);
// Inserts the row with its name as FolderTitle makes it (and, with Marker, the folder's inheritance marker); returns
// the stored title. Errors propagate.
QString InsertFolder(TConnInfo& c, const TNewFolder& folder);

// The longest folder name the column takes.
inline constexpr int MaxFolderNameLength = 255;
// Renames a folder: the name trimmed and cut to 255 characters; returns what is stored. Errors propagate.
QString RenameFolder(TConnInfo& c, qint32 folderId, const QString& typed, const QDateTime& when);
// No document and no folder (hidden or recycled ones too) has the folder as its place; any failure counts as not
// empty.
bool IsFolderEmpty(TConnInfo& c, qint32 folderId);
// Deletes the folder's row and its permission rows. Errors propagate.
void DeleteFolder(TConnInfo& c, qint32 folderId);
// Adds the node of a new folder as the last child of parent: the stored title of the language text "NewFolderName",
// level one below the parent, an ordinary folder inheriting its rights, both dates when. Nothing when parent is
// missing or the id is already in the tree.
TFolderNode* AddFolderNode(TFolderTree& tree, TFolderNode* parent, qint32 newId, const QDateTime& when);
