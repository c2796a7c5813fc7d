#pragma once

#include "FolderTree.h"
#include "QxTypes.h"
#include "db/ConnInfo.h"
#include "users/UserFunc.h"

#include <functional>
#include <optional>

// What the user manager and the command line do with folders and folder permissions: the same checks in the same
// order, the same messages (through the message boxes of i18n/MsgBox.h, which the command line prints), every write
// in one transaction that is undone whole when one of its statements fails, and the tree kept as the database holds
// it. Each command returns false (or nothing) when it refused, failed or was not confirmed; it has said why. Reads
// that fail before anything is written (the user, the user's levels) propagate as EDatabaseError; the callers show
// them.

// A question that a command asks before it changes anything, with its text: true goes on. Where nobody is asked (the
// command line), none is given.
using TConfirm = std::function<bool(const QString& question)>;

// The node of a folder that the tree shows. Nothing, said with "FolderNotShown", when the folder does not exist or
// it or a folder above it is hidden: the administrator works only on the folders the tree shows.
TFolderNode* ShownFolder(const TFolderTree& tree, qint32 folderId);
// The user whose permissions are read or written. Nothing, said with "NoSuchUser", when the database has none of that
// id: rows of a user that does not exist would give rights to whoever gets the id later.
std::optional<TUserInfo> QxUser(TConnInfo& c, qint32 userId);

// Adds a folder below the parent with the next free id: one level below it, an ordinary visible folder named after
// name (made a valid title), with the inheritance marker where the database keeps permissions. Returns its node,
// added as the parent's last child and inheriting; nothing when the parent is not shown or the folder could not be
// stored ("CreateFolderFail" with the database's message).
TFolderNode* AddFolderCommand(TConnInfo& c, TFolderTree& tree, qint32 parentId, const QString& name);

// Gives a folder the typed name: trimmed and cut to the column's 255 characters, quotes and all. A blank name is
// refused ("FolderNameEmpty"): a folder without a name cannot be told from the others. On failure
// ("SaveTitleToDatabaseFailed" with the database's message) the node keeps its previous name.
bool RenameFolderCommand(TConnInfo& c, TFolderTree& tree, qint32 folderId, const QString& typed);

// Deletes a folder with its permission rows and removes its node. The root and the system folders are refused
// ("DeleteRoot"), and so is a folder that any document or folder names as its place, recycled or hidden ones too
// ("FolderNotEmpty"); then confirm, when given, is asked "DeleteAssure". "ErrorDeleting" with the database's message
// when the rows cannot be deleted; they then stay.
bool DeleteFolderCommand(TConnInfo& c, TFolderTree& tree, qint32 folderId, const TConfirm& confirm = {});

// Writes the changed levels of the tree for one user, as the user manager's Save button does. "SaveToDatabaseFailed"
// when a statement fails (the database's message as the box's details); the levels in the tree stay as edited.
bool SaveUserQxCommand(TConnInfo& c, qint32 userId, const TFolderTree& tree);

// Gives one user one level on one folder, with the statements the user manager runs when that level is chosen and
// saved: the tree is loaded with the user's levels, the folder set with SetNodeQx and the changes saved. level is one
// that the permission boxes give (QxNone, QxList, QxRead, QxEditMemo, QxEdit, QxFull) or QxInherited, which makes
// the folder inherit for every user and is refused for the root and the folders beside it ("TopFolderNoInherit"):
// they have no parent to inherit from. Afterwards the tree holds the user's levels as stored.
bool SetUserQxCommand(TConnInfo& c, TFolderTree& tree, qint32 userId, qint32 folderId, TQXLevel level);

// Makes a folder inherit its parent's rights for every user: its rows are replaced by the inheritance marker, and its
// node inherits. Refused for the top-level folders ("TopFolderNoInherit"); "SaveToDatabaseFailed" on failure.
bool InheritFolderCommand(TConnInfo& c, TFolderTree& tree, qint32 folderId);

// Writes one folder's whole permission list, as the folder permissions dialog's OK does: inherited, the marker alone;
// otherwise a row for each listed user whose level is not QxNone. "SavingQxFailed" with the database's message when a
// statement fails; the folder's rows then stay as they were.
bool SaveFolderQxCommand(TConnInfo& c, qint32 folderId, bool inherited, const QList<TQxFolder>& list);

// Deletes every permission row of the user; the inheritance markers stay. confirm, when given, is asked
// "RevokeUserQx" with the user's name first. "RevokeUserQxError" with the login and the database's message on failure.
bool RevokeUserQxCommand(TConnInfo& c, qint32 userId, const TConfirm& confirm = {});
