#include "FolderCommands.h"

#include "FolderFunc.h"
#include "QxFunc.h"
#include "db/Transaction.h"
#include "i18n/LanStr.h"
#include "i18n/MsgBox.h"
#include "support/StrFunc.h"

namespace {

QString text(const char* key, const QString& english) { return GetLanStr(QLatin1String(key), english); }

QString withNumber(const char* key, const QString& english, qint32 number) {
    return FormatText(text(key, english), {QString::number(number)});
}

QString saveFailedText() {
    return text("SaveToDatabaseFailed",
                QStringLiteral("The permissions could not be saved to the database. All changes "
                               "were rolled back; your edits are still shown, so you can try "
                               "again."));
}

// The top-level folders have no parent: inheriting would leave them without any rights at all.
bool refusedAtTopLevel(const TFolderNode* node) {
    if (!node->isTopLevel())
        return false;
    ShowInfoMsg(text("TopFolderNoInherit", QStringLiteral("The root folder and the system folders beside it have no "
                                                          "parent folder: they cannot inherit permissions.")));
    return true;
}

// How a write that failed is told: the window's message, then the database's after the separator or, where the
// window shows none, as the box's details; or, for a message that says where the database's message goes, inside it.
struct TFailureText {
    QString Message;
    const char* Separator = nullptr;
    bool ErrorInMessage = false;
};

// Runs the writes in one transaction; on failure everything is undone and the failure shown.
bool inTransaction(TConnInfo& c, const std::function<void()>& writes, const TFailureText& failure) {
    try {
        RunInTransaction(c, writes);
        return true;
    } catch (const EDatabaseError& e) {
        if (failure.ErrorInMessage)
            ShowErrorMsg(FormatText(failure.Message, {e.message()}));
        else if (failure.Separator)
            ShowErrorMsg(failure.Message + QLatin1String(failure.Separator) + e.message());
        else
            ShowErrorMsg(failure.Message, e.message());
        return false;
    }
}

} // namespace

TFolderNode* ShownFolder(const TFolderTree& tree, qint32 folderId) {
    if (TFolderNode* node = tree.find(folderId))
        return node;
    ShowErrorMsg(withNumber("FolderNotShown",
                            QStringLiteral("The folder tree shows no folder with the id %d: there is none, or it or a "
                                           "folder above it is hidden."),
                            folderId));
    return nullptr;
}

std::optional<TUserInfo> QxUser(TConnInfo& c, qint32 userId) {
    std::optional<TUserInfo> user = ReadUser(c, userId);
    if (!user)
        ShowErrorMsg(withNumber("NoSuchUser", QStringLiteral("The database has no user with the id %d."), userId));
    return user;
}

TFolderNode* AddFolderCommand(TConnInfo& c, TFolderTree& tree, qint32 parentId, const QString& name) {
    TFolderNode* parent = ShownFolder(tree, parentId);
    if (!parent)
        return nullptr;
    TNewFolder folder;
    folder.Level = parent->Data.FLevel + 1;
    folder.Marker = c.DBInfo.keepsPermissions();
    folder.When = QDateTime::currentDateTime();
    folder.Name = name;
    folder.ParentID = parentId;
    QString stored;
    const bool ok =
        inTransaction(c,
                      [&] {
                          folder.Id = GetNewFolderID(c);
                          stored = InsertFolder(c, folder);
                      },
                      {text("CreateFolderFail", QStringLiteral("The folder could not be created.\r\n")), ""});
    if (!ok)
        return nullptr;
    TFolderNode* node = AddFolderNode(tree, parent, folder.Id, folder.When);
    if (node)
        node->Data.Title = stored;
    return node;
}

bool RenameFolderCommand(TConnInfo& c, TFolderTree& tree, qint32 folderId, const QString& typed) {
    TFolderNode* node = ShownFolder(tree, folderId);
    if (!node)
        return false;
    if (typed.trimmed().isEmpty()) {
        ShowWarningMsg(text("FolderNameEmpty", QStringLiteral("A folder needs a name; the folder keeps its previous "
                                                              "name.")));
        return false;
    }
    const QDateTime now = QDateTime::currentDateTime();
    QString stored;
    const bool ok = inTransaction(
        c, [&] { stored = RenameFolder(c, folderId, typed, now); },
        {text("SaveTitleToDatabaseFailed",
              QStringLiteral("The new folder name could not be saved; the folder keeps its previous name.")),
         "\r\n\r\n"});
    if (ok) {
        node->Data.Title = stored;
        node->Data.LastModifyDate = now;
    }
    return ok;
}

bool DeleteFolderCommand(TConnInfo& c, TFolderTree& tree, qint32 folderId, const TConfirm& confirm) {
    TFolderNode* node = ShownFolder(tree, folderId);
    if (!node)
        return false;
    if (IsSystemFolder(node)) {
        ShowInfoMsg(text("DeleteRoot", QStringLiteral("The root folder and the system folders cannot be deleted.")));
        return false;
    }
    if (!IsFolderEmpty(c, folderId)) {
        ShowInfoMsg(text("FolderNotEmpty", QStringLiteral("This folder cannot be deleted because it still contains "
                                                          "documents or subfolders (recycled and hidden ones "
                                                          "included).")));
        return false;
    }
    if (confirm &&
        !confirm(FormatText(text("DeleteAssure", QStringLiteral("Delete the folder \"%s\"?")), {node->Data.Title})))
        return false;
    const bool ok =
        inTransaction(c, [&] { DeleteFolder(c, folderId); },
                      {text("ErrorDeleting", QStringLiteral("The folder could not be deleted.")), "\r\n\r\n"});
    if (ok)
        tree.remove(node);
    return ok;
}

bool SaveUserQxCommand(TConnInfo& c, qint32 userId, const TFolderTree& tree) {
    return inTransaction(c, [&] { SaveUserQx(c, userId, tree); }, {saveFailedText()});
}

bool SetUserQxCommand(TConnInfo& c, TFolderTree& tree, qint32 userId, qint32 folderId, TQXLevel level) {
    if (!QxUser(c, userId))
        return false;
    TFolderNode* node = ShownFolder(tree, folderId);
    if (!node || (level == TQXLevel::QxInherited && refusedAtTopLevel(node)))
        return false;
    ResetTreeQx(tree);
    LoadUserQx(c, userId, tree);
    SetNodeQx(node, level);
    return SaveUserQxCommand(c, userId, tree);
}

bool InheritFolderCommand(TConnInfo& c, TFolderTree& tree, qint32 folderId) {
    TFolderNode* node = ShownFolder(tree, folderId);
    if (!node || refusedAtTopLevel(node))
        return false;
    const bool ok = inTransaction(c, [&] { SaveFolderQx(c, folderId, true, {}); }, {saveFailedText()});
    if (ok)
        SetNodeQxOnly(node, TQXLevel::QxInherited);
    return ok;
}

bool SaveFolderQxCommand(TConnInfo& c, qint32 folderId, bool inherited, const QList<TQxFolder>& list) {
    return inTransaction(
        c, [&] { SaveFolderQx(c, folderId, inherited, list); },
        {text("SavingQxFailed", QStringLiteral("The folder permissions could not be saved:\r\n%s")), nullptr, true});
}

bool RevokeUserQxCommand(TConnInfo& c, qint32 userId, const TConfirm& confirm) {
    const std::optional<TUserInfo> user = QxUser(c, userId);
    if (!user)
        return false;
    if (confirm &&
        !confirm(FormatText(text("RevokeUserQx", QStringLiteral("Revoke all folder permissions of the user \"%s\"? The "
                                                                "permissions are deleted from the database at once.")),
                            {user->UserName})))
        return false;
    return inTransaction(c, [&] { DeleteUserQx(c, userId); },
                         {FormatText(text("RevokeUserQxError",
                                          QStringLiteral("The permissions of the login \"%s\" could not be revoked.")),
                                     {user->LoginName}),
                          "\r\n"});
}
