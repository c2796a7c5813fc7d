/*
 * Commands on the folder tree and the folder permissions, each returning a result that is done,
 * refused, cancelled or failed, with a message in the forms language. Most commands first find the
 * folder among the shown nodes with ShownFolder, or the user with QxUser, and refuse when it is
 * missing. Database writes go through inTransaction, so a failed write is rolled back and its
 * message is built from TFailureText. The in-memory tree node is changed only after the
 * transaction has succeeded, so a failure leaves the tree as the user last saw it.
 */
#include "FolderCommands.h"

#include "FolderFunc.h"
#include "QxFunc.h"
#include "db/RunReported.h"
#include "db/Transaction.h"
#include "i18n/LanStr.h"
#include "support/StrFunc.h"

namespace {

QString text(const char* key, const QString& english) { return GetLanStr(QLatin1String(key), english); }

// The number is the text's single argument, as its decimal string; for example, id 12 in
// "FolderNotShown" gives "...with the id 12...".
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
bool refusedAtTopLevel(const TFolderNode* node, TCommandResult& result) {
    // Only top-level nodes are refused. A return of true means the result is already refused and
    // the caller must stop.
    if (!node->isTopLevel())
        return false;
    result.refuse(TMessageKind::Notice,
                  text("TopFolderNoInherit", QStringLiteral("The root folder and the system folders beside it have no "
                                                            "parent folder: they cannot inherit permissions.")));
    return true;
}

// How a write that failed is told: the window's message, then the database's after the separator or, where the
// window shows none, as the box's details; or, for a message that says where the database's message goes, inside it.
struct TFailureText {
    // The window's text; with ErrorInMessage it also holds the place where the database's message
    // goes.
    QString Message;
    // Null means no separator. A non-null empty string, as AddFolderCommand passes, joins the two
    // messages directly after the message's own line break.
    const char* Separator = nullptr;
    bool ErrorInMessage = false;
};

// Runs the writes in one transaction; on failure everything is undone and the result fails with the failure's text.
bool inTransaction(TConnInfo& c, const std::function<void()>& writes, const TFailureText& failure,
                   TCommandResult& result) {
    try {
        RunInTransaction(c, writes);
        return true;
    } catch (const EDatabaseError& e) {
        // ErrorInMessage is checked first, so it wins over any separator that is also given.
        if (failure.ErrorInMessage)
            result.fail(FormatText(failure.Message, {e.message()}), e.message());
        else if (failure.Separator)
            result.fail(failure.Message + QLatin1String(failure.Separator) + e.message(), e.message());
        else
            result.fail(failure.Message, e.message(), e.message());
        return false;
    }
}

// The node of a shown folder for a command whose result is of another kind; nothing (the result refused) otherwise.
TFolderNode* shownIn(const TFolderTree& tree, qint32 folderId, TCommandResult& result) {
    // Value is null exactly when the refusal was made, and follow carries that refusal into the
    // caller's result.
    const TCommandResultWith<TFolderNode*> shown = ShownFolder(tree, folderId);
    result.follow(shown);
    return shown.Value;
}

} // namespace

TCommandResultWith<TFolderNode*> ShownFolder(const TFolderTree& tree, qint32 folderId) {
    TCommandResultWith<TFolderNode*> result;
    result.Value = tree.find(folderId);
    if (!result.Value)
        result.refuse(TMessageKind::Error,
                      withNumber("FolderNotShown",
                                 QStringLiteral("The folder tree shows no folder with the id %d: there is none, or it "
                                                "or a folder above it is hidden."),
                                 folderId));
    return result;
}

TCommandResultWith<TUserInfo> QxUser(TConnInfo& c, qint32 userId) {
    TCommandResultWith<TUserInfo> result;
    if (const std::optional<TUserInfo> user = ReadUser(c, userId))
        result.Value = *user;
    else
        result.refuse(TMessageKind::Error,
                      withNumber("NoSuchUser", QStringLiteral("The database has no user with the id %d."), userId));
    return result;
}

TCommandResultWith<TFolderNode*> AddFolderCommand(TConnInfo& c, TFolderTree& tree, qint32 parentId,
                                                  const QString& name) {
    TCommandResultWith<TFolderNode*> result;
    TFolderNode* parent = shownIn(tree, parentId, result);
    if (!parent)
        return result;
    TNewFolder folder;
    // The new folder sits one level below its parent, with the marker taken from whether the
    // database keeps permissions.
    folder.Level = parent->Data.FLevel + 1;
    folder.Marker = c.DBInfo.keepsPermissions();
    // The time is taken once, outside the transaction, so the row and the tree node get the same
    // When.
    folder.When = QDateTime::currentDateTime();
    folder.Name = name;
    folder.ParentID = parentId;
    QString stored;
    const bool ok = inTransaction(
        c,
        [&] {
            // The id and the insert share one transaction, so a failure in either ends the command
            // with CreateFolderFail and adds no node.
            folder.Id = GetNewFolderID(c);
            stored = InsertFolder(c, folder);
        },
        {text("CreateFolderFail", QStringLiteral("The folder could not be created.\r\n")), ""}, result);
    if (!ok)
        return result;
    // The title is the name that InsertFolder returned, which need not be the typed name. It is
    // set only when AddFolderNode returned a node.
    result.Value = AddFolderNode(tree, parent, folder.Id, folder.When);
    if (result.Value)
        result.Value->Data.Title = stored;
    return result;
}

TCommandResult RenameFolderCommand(TConnInfo& c, TFolderTree& tree, qint32 folderId, const QString& typed) {
    TCommandResult result;
    TFolderNode* node = shownIn(tree, folderId, result);
    if (!node)
        return result;
    // A name made only of whitespace is refused before any write.
    if (typed.trimmed().isEmpty()) {
        result.refuse(TMessageKind::Warning, text("FolderNameEmpty", QStringLiteral("A folder needs a name; the folder "
                                                                                    "keeps its previous name.")));
        return result;
    }
    const QDateTime now = QDateTime::currentDateTime();
    QString stored;
    const bool ok = inTransaction(
        c, [&] { stored = RenameFolder(c, folderId, typed, now); },
        {text("SaveTitleToDatabaseFailed",
              QStringLiteral("The new folder name could not be saved; the folder keeps its previous name.")),
         "\r\n\r\n"},
        result);
    // The node takes the stored name and the same now that was written, and only after the commit.
    if (ok) {
        node->Data.Title = stored;
        node->Data.LastModifyDate = now;
    }
    return result;
}

TCommandResult DeleteFolderCommand(TConnInfo& c, TFolderTree& tree, qint32 folderId, const TConfirm& confirm) {
    TCommandResult result;
    TFolderNode* node = shownIn(tree, folderId, result);
    if (!node)
        return result;
    // System folders are refused before the database is asked anything.
    if (IsSystemFolder(node)) {
        result.refuse(TMessageKind::Notice,
                      text("DeleteRoot", QStringLiteral("The root folder and the system folders cannot be deleted.")));
        return result;
    }
    RunReported(result, [&] {
        // The order matters: the emptiness check comes first, then the question (skipped when
        // confirm is empty), then the delete. The node leaves the tree only after the commit.
        if (!IsFolderEmpty(c, folderId))
            result.refuse(TMessageKind::Notice,
                          text("FolderNotEmpty", QStringLiteral("This folder cannot be deleted because it still "
                                                                "contains documents or subfolders (recycled and "
                                                                "hidden ones included).")));
        else if (confirm && !confirm(FormatText(text("DeleteAssure", QStringLiteral("Delete the folder \"%s\"?")),
                                                {node->Data.Title})))
            result.cancel();
        else if (inTransaction(
                     c, [&] { DeleteFolder(c, folderId); },
                     {text("ErrorDeleting", QStringLiteral("The folder could not be deleted.")), "\r\n\r\n"}, result))
            tree.remove(node);
    });
    return result;
}

TCommandResult SaveUserQxCommand(TConnInfo& c, qint32 userId, const TFolderTree& tree) {
    TCommandResult result;
    // With no separator, the database's message goes to the box's details.
    inTransaction(
        c, [&] { SaveUserQx(c, userId, tree); }, {saveFailedText()}, result);
    return result;
}

TCommandResult SetUserQxCommand(TConnInfo& c, TFolderTree& tree, qint32 userId, qint32 folderId, TQXLevel level) {
    TCommandResult result;
    RunReported(result, [&] {
        // A missing user stops here with QxUser's refusal, before the tree is touched.
        result.follow(QxUser(c, userId));
        if (!result.done())
            return;
        TFolderNode* node = shownIn(tree, folderId, result);
        // Only the inherited level is refused at the top level; explicit levels may be set there.
        if (!node || (level == TQXLevel::QxInherited && refusedAtTopLevel(node, result)))
            return;
        // The tree is cleared and loaded with this user's stored rights, one node is changed, and
        // then the whole tree is saved for the user.
        ResetTreeQx(tree);
        LoadUserQx(c, userId, tree);
        SetNodeQx(node, level);
        result.follow(SaveUserQxCommand(c, userId, tree));
    });
    return result;
}

TCommandResult InheritFolderCommand(TConnInfo& c, TFolderTree& tree, qint32 folderId) {
    TCommandResult result;
    TFolderNode* node = shownIn(tree, folderId, result);
    if (!node || refusedAtTopLevel(node, result))
        return result;
    // The node is marked inherited only after the save has been committed.
    if (inTransaction(
            c, [&] { SaveFolderQx(c, folderId, true, {}); }, {saveFailedText()}, result))
        SetNodeQxOnly(node, TQXLevel::QxInherited);
    return result;
}

TCommandResult SaveFolderQxCommand(TConnInfo& c, qint32 folderId, bool inherited, const QList<TQxFolder>& list) {
    TCommandResult result;
    inTransaction(
        c, [&] { SaveFolderQx(c, folderId, inherited, list); },
        {text("SavingQxFailed", QStringLiteral("The folder permissions could not be saved:\r\n%s")), nullptr, true},
        result);
    return result;
}

TCommandResult RevokeUserQxCommand(TConnInfo& c, qint32 userId, const TConfirm& confirm) {
    TCommandResult result;
    RunReported(result, [&] {
        const TCommandResultWith<TUserInfo> user = QxUser(c, userId);
        if (!user.done())
            return result.follow(user);
        // The confirmation names the user by UserName, while the error message below names the
        // login by LoginName.
        if (confirm && !confirm(FormatText(
                           text("RevokeUserQx", QStringLiteral("Revoke all folder permissions of the user \"%s\"? The "
                                                               "permissions are deleted from the database at once.")),
                           {user.Value.UserName})))
            return result.cancel();
        inTransaction(
            c, [&] { DeleteUserQx(c, userId); },
            {FormatText(
                 text("RevokeUserQxError", QStringLiteral("The permissions of the login \"%s\" could not be revoked.")),
                 {user.Value.LoginName}),
             "\r\n"},
            result);
    });
    return result;
}
