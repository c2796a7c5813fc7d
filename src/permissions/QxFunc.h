#pragma once

#include "FolderTree.h"
#include "QxTypes.h"
#include "db/ConnInfo.h"

// The folder permissions of the product's users (table qx). A row is either an own level of one user on one folder
// (1 to 4 or 9) or the folder's inheritance marker (userid -1, level 8): a folder with the marker inherits its
// parent's rights for every user and carries no own rows. No row means QxNone.
//
// Every value is bound; every write sequence runs in the caller's transaction (RunInTransaction), so that it is undone
// whole when one statement fails. Reads let their errors propagate.

// The node's own level is QxInherited.
bool IsQxInherited(const TFolderNode* node);
// The nearest ancestor that does not inherit; the node itself when it has no parent or every ancestor inherits.
TFolderNode* GetQxParent(TFolderNode* node);
// The own level of GetQxParent for a node that inherits, else the node's own level. A node whose ancestors all
// inherit has the effective level QxInherited.
TQXLevel GetEffectiveQx(TFolderNode* node);
// Gives the node its own level. The node counts as changed when its effective level changes, and also when it
// switches between inheriting and an own level, even to the same level: that switch must be saved.
void SetNodeQx(TFolderNode* node, TQXLevel level);
// Sets the own level, or the changed mark, and nothing else; both do nothing for a missing node.
void SetNodeQxOnly(TFolderNode* node, TQXLevel level);
void SetQxModified(TFolderNode* node, bool modified);

// The picture of a node's own level among the seven permission pictures: 0 full control, 1 edit, 2 edit memo, 3 read,
// 4 list, 5 inherited, 6 none; the levels 5 to 7 show full control.
int QxImageIndex(const TFolderNode* node);

// Every node with an own level other than QxNone gets QxNone, and no node stays marked as changed.
void ResetTreeQx(TFolderTree& tree);
// Loads one user's levels into the tree: the user's own rows and every inheritance marker (of any userid). A folder
// with several rows takes the first in the query's order. Nodes without a row keep their level (reset the tree first);
// afterwards no node is marked as changed. Returns the nodes whose level it set.
std::vector<TFolderNode*> LoadUserQx(TConnInfo& c, qint32 userId, TFolderTree& tree);
// Writes the changed nodes of one user, in the tree's order: an inheriting node replaces every row of its folder by
// the marker; any other node removes the folder's marker and the user's row and writes its level unless QxNone.
void SaveUserQx(TConnInfo& c, qint32 userId, const TFolderTree& tree);

// One folder's permission list: the users with a row on the folder (or, when inheritedFrom is not -1, on the folder
// it inherits from), in the database's order; the marker and rows of users that no longer exist are left out.
QList<TQxFolder> ReadFolderQxList(TConnInfo& c, qint32 folderId, qint32 inheritedFrom);
// Writes one folder's whole list: inherited, the marker alone; otherwise the listed users' levels (QxNone left out).
void SaveFolderQx(TConnInfo& c, qint32 folderId, bool inherited, const QList<TQxFolder>& list);

// Removes every permission row of the user ("delete  from qx where userid=?"). The caller runs it in its
// transaction: deleting a user takes its rows with it, revoking all of a user's rights keeps the user.
void DeleteUserQx(TConnInfo& c, qint32 userId);
