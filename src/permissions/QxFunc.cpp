/*
 * Keeps each folder node's own permission level and changed mark for one user, and moves them to
 * and from table qx. A node whose level is QxInherited takes the level of its nearest ancestor
 * that does not inherit. SetNodeQx marks edits, SaveUserQx writes only marked nodes, and
 * LoadUserQx clears every mark after loading. LoadUserQx leaves nodes without a row at their old
 * level, so ResetTreeQx runs first.
 */
#include "QxFunc.h"

namespace {

constexpr int MarkerLevel = int(TQXLevel::QxInherited);

} // namespace

bool IsQxInherited(const TFolderNode* node) { return node->Data.Qx == TQXLevel::QxInherited; }

TFolderNode* GetQxParent(TFolderNode* node) {
    // Example: Root(read) > A(inherited) > B(inherited). For B, A is skipped and Root is returned.
    // With no parent, or with only inheriting ancestors, the loop ends and the node itself comes
    // back.
    for (TFolderNode* up = node->parent(); up; up = up->parent())
        if (!IsQxInherited(up))
            return up;
    return node;
}

TQXLevel GetEffectiveQx(TFolderNode* node) { return IsQxInherited(node) ? GetQxParent(node)->Data.Qx : node->Data.Qx; }

void SetNodeQx(TFolderNode* node, TQXLevel level) {
    if (!node)
        return;
    // Switching between inheriting and an own level changes what is stored even when the level seen stays the same.
    const bool switchesInheritance = IsQxInherited(node) != (level == TQXLevel::QxInherited);
    // The old effective level is compared with the new one before the new one is stored. Example:
    // an own edit set to edit marks nothing. An inheriting node that sees read, set to its own
    // read, is marked because it switches. The mark is only ever set here, never cleared.
    if (switchesInheritance || level != GetEffectiveQx(node))
        node->Data.QxModified = true;
    node->Data.Qx = level;
}

void SetNodeQxOnly(TFolderNode* node, TQXLevel level) {
    if (node)
        node->Data.Qx = level;
}

void SetQxModified(TFolderNode* node, bool modified) {
    if (node)
        node->Data.QxModified = modified;
}

int QxImageIndex(const TFolderNode* node) {
    switch (node->Data.Qx) {
    case TQXLevel::QxInherited:
        return 5;
    case TQXLevel::QxNone:
        return 6;
    case TQXLevel::QxList:
        return 4;
    case TQXLevel::QxRead:
        return 3;
    case TQXLevel::QxEditMemo:
        return 2;
    case TQXLevel::QxEdit:
        return 1;
    default:
        return 0;
    }
}

void ResetTreeQx(TFolderTree& tree) {
    tree.forEach([](TFolderNode* node) {
        if (node->Data.Qx != TQXLevel::QxNone)
            node->Data.Qx = TQXLevel::QxNone;
        node->Data.QxModified = false;
    });
}

std::vector<TFolderNode*> LoadUserQx(TConnInfo& c, qint32 userId, TFolderTree& tree) {
    // The first row of each folder, in the query's order, decides; stored values outside the levels are no right.
    // The rows are taken as they come: a busy user has one for most folders.
    QHash<qint32, TQXLevel> first;
    // Column positions are looked up from the first row only and reused for every later row.
    qsizetype folderAt = -1, levelAt = -1;
    c.Conn->execEach(QStringLiteral("select * from qx where (userid=? or qx=?) and folderid>=0"), {userId, MarkerLevel},
                     [&](const TDbRow& row) {
                         if (folderAt < 0) {
                             folderAt = row.column(QStringLiteral("folderid"));
                             levelAt = row.column(QStringLiteral("qx"));
                         }
                         const qint32 folderId = row.Values[folderAt].toInt();
                         // Only folders that already got a valid level are skipped. A first row
                         // with a value outside 0 to 9 is dropped, which leaves the folder to its
                         // next row.
                         if (first.contains(folderId))
                             return;
                         if (const std::optional<TQXLevel> level = QxLevelFromInt(row.Values[levelAt].toInt()))
                             first.insert(folderId, *level);
                     });
    std::vector<TFolderNode*> changed;
    // Goes in the hash's order, so the returned nodes are in no tree order. Folders absent from
    // the tree and QxNone levels are skipped and do not count as changed.
    for (auto it = first.cbegin(); it != first.cend(); ++it) {
        TFolderNode* node = tree.find(it.key());
        if (!node || it.value() == TQXLevel::QxNone)
            continue;
        node->Data.Qx = it.value();
        changed.push_back(node);
    }
    // Loaded levels are not edits: clearing every mark keeps SaveUserQx from writing them back.
    tree.forEach([](TFolderNode* node) { node->Data.QxModified = false; });
    return changed;
}

void SaveUserQx(TConnInfo& c, qint32 userId, const TFolderTree& tree) {
    TMyQuery q(*c.Conn);
    tree.forEach([&](TFolderNode* node) {
        if (!node->Data.QxModified)
            return;
        const qint32 folderId = node->Data.DBID;
        // This removes every user's rows on the folder, not only this user's.
        if (IsQxInherited(node)) {
            ExecSQLText(q, QStringLiteral("delete from qx where folderid=?"), false, {folderId});
            ExecSQLText(q, QStringLiteral("insert into qx(userid,folderid,qx) values(?,?,?)"), false,
                        {QxMarkerUserID, folderId, MarkerLevel});
            return;
        }
        // Other users' rows on the folder stay.
        ExecSQLText(q, QStringLiteral("delete from qx where folderid=? and qx=?"), false, {folderId, MarkerLevel});
        ExecSQLText(q, QStringLiteral("delete from qx where folderid=? and userid=?"), false, {folderId, userId});
        if (node->Data.Qx != TQXLevel::QxNone)
            ExecSQLText(q, QStringLiteral("insert into qx(userid,folderid,qx) values(?,?,?)"), false,
                        {userId, folderId, int(node->Data.Qx)});
    });
}

QList<TQxFolder> ReadFolderQxList(TConnInfo& c, qint32 folderId, qint32 inheritedFrom) {
    TMyQuery q(*c.Conn);
    q.close();
    OpenSQLText(q,
                QStringLiteral("select username,czy.userid,folderid,qx from czy,qx where czy.userid=qx.userid and "
                               "folderid=?"),
                false, {inheritedFrom != -1 ? inheritedFrom : folderId});
    QList<TQxFolder> list;
    list.reserve(q.recordCount());
    // The join with czy keeps only rows whose userid is in czy. A stored level outside 0 to 9
    // shows as QxNone.
    for (q.first(); !q.eof(); q.next())
        list.append({q.asInteger(QStringLiteral("userid")), q.asString(QStringLiteral("username")),
                     QxLevelFromInt(q.asInteger(QStringLiteral("qx"))).value_or(TQXLevel::QxNone)});
    q.close();
    return list;
}

void SaveFolderQx(TConnInfo& c, qint32 folderId, bool inherited, const QList<TQxFolder>& list) {
    TMyQuery q(*c.Conn);
    // All of the folder's rows go first, so the list replaces them whole. With inherited set, the
    // list is ignored.
    ExecSQLText(q, QStringLiteral("delete from qx where folderid=?"), false, {folderId});
    if (inherited) {
        ExecSQLText(q, QStringLiteral("insert into qx(userid,folderid,qx) values(?,?,?)"), false,
                    {QxMarkerUserID, folderId, MarkerLevel});
        return;
    }
    for (const TQxFolder& entry : list)
        if (entry.Qx != TQXLevel::QxNone)
            ExecSQLText(q, QStringLiteral("insert into qx(userid,folderid,qx) values(?,?,?)"), false,
                        {entry.UserID, folderId, int(entry.Qx)});
}

void DeleteUserQx(TConnInfo& c, qint32 userId) {
    ExecSQLText(c, QStringLiteral("delete  from qx where userid=?"), false, {userId});
}
