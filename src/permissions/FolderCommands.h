#pragma once

#include "FolderTree.h"
#include "QxTypes.h"
#include "db/ConnInfo.h"
#include "support/CommandResult.h"
#include "users/UserFunc.h"

// What the user manager and the command line do with folders and folder permissions: the same checks in the same
// order, the same messages (returned with the result for the caller to show or print, see support/CommandResult.h),
// every write in one transaction that is undone whole when one of its statements fails, and the tree kept as the
// database holds it. Each command's result says whether it was done, refused, failed or not confirmed, and why. A
// read that fails before anything is written (the user, the user's levels, whether a folder is empty) fails the
// command with the database's message; ShownFolder and QxUser, which other operations build on, let it propagate as
// EDatabaseError.
//
// Questions are a TConfirm (support/CommandResult.h) that the caller gives; where none is given (the command line,
// whose command is itself the administrator's decision), nobody is asked.

// The node of a folder that the tree shows. Refused with "FolderNotShown" (an error) when the folder does not exist
// or it or a folder above it is hidden: the administrator works only on the folders the tree shows.
TCommandResultWith<TFolderNode*> ShownFolder(const TFolderTree& tree, qint32 folderId);
// The user whose permissions are read or written. Refused with "NoSuchUser" (an error) when the database has none of
// that id: rows of a user that does not exist would give rights to whoever gets the id later.
TCommandResultWith<TUserInfo> QxUser(TConnInfo& c, qint32 userId);

// Adds a folder below the parent with the next free id: one level below it, an ordinary visible folder named after
// name (made a valid title), with the inheritance marker where the database keeps permissions. Its node, added as
// the parent's last child and inheriting, is the result's value; refused when the parent is not shown, failed when
// the folder could not be stored ("CreateFolderFail" with the database's message).
TCommandResultWith<TFolderNode*> AddFolderCommand(TConnInfo& c, TFolderTree& tree, qint32 parentId,
                                                  const QString& name);

// Gives a folder the typed name: trimmed and cut to the column's 255 characters, quotes and all. A blank name is
// refused ("FolderNameEmpty", a warning): a folder without a name cannot be told from the others. On failure
// ("SaveTitleToDatabaseFailed" with the database's message) the node keeps its previous name.
TCommandResult RenameFolderCommand(TConnInfo& c, TFolderTree& tree, qint32 folderId, const QString& typed);

// Deletes a folder with its permission rows and removes its node. The root and the system folders are refused
// ("DeleteRoot"), and so is a folder that any document or folder names as its place, recycled or hidden ones too
// ("FolderNotEmpty"); then confirm, when given, is asked "DeleteAssure". "ErrorDeleting" with the database's message
// when the rows cannot be deleted; they then stay.
TCommandResult DeleteFolderCommand(TConnInfo& c, TFolderTree& tree, qint32 folderId, const TConfirm& confirm = {});

// Writes the changed levels of the tree for one user, as the user manager's Save button does. "SaveToDatabaseFailed"
// when a statement fails (the database's message as the box's details); the levels in the tree stay as edited.
TCommandResult SaveUserQxCommand(TConnInfo& c, qint32 userId, const TFolderTree& tree);

// Gives one user one level on one folder, with the statements the user manager runs when that level is chosen and
// saved: the tree is loaded with the user's levels, the folder set with SetNodeQx and the changes saved. level is one
// that the permission boxes give (QxNone, QxList, QxRead, QxEditMemo, QxEdit, QxFull) or QxInherited, which makes
// the folder inherit for every user and is refused for the root and the folders beside it ("TopFolderNoInherit"):
// they have no parent to inherit from. Afterwards the tree holds the user's levels as stored.
TCommandResult SetUserQxCommand(TConnInfo& c, TFolderTree& tree, qint32 userId, qint32 folderId, TQXLevel level);

// Makes a folder inherit its parent's rights for every user: its rows are replaced by the inheritance marker, and its
// node inherits. Refused for the top-level folders ("TopFolderNoInherit"); "SaveToDatabaseFailed" on failure.
TCommandResult InheritFolderCommand(TConnInfo& c, TFolderTree& tree, qint32 folderId);

// Writes one folder's whole permission list, as the folder permissions dialog's OK does: inherited, the marker alone;
// otherwise a row for each listed user whose level is not QxNone. "SavingQxFailed" with the database's message when a
// statement fails; the folder's rows then stay as they were.
TCommandResult SaveFolderQxCommand(TConnInfo& c, qint32 folderId, bool inherited, const QList<TQxFolder>& list);

// Deletes every permission row of the user; the inheritance markers stay. confirm, when given, is asked
// "RevokeUserQx" with the user's name first. "RevokeUserQxError" with the login and the database's message on failure.
TCommandResult RevokeUserQxCommand(TConnInfo& c, qint32 userId, const TConfirm& confirm = {});
