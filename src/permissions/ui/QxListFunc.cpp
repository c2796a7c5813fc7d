/*
 * Moves a folder's permission entries between the database and a list widget. Each row is a
 * TQxFolderItem that holds its own copy of an entry. The readers walk the rows in order and skip
 * any row of another item type.
 */
#include "QxListFunc.h"

#include "permissions/QxFunc.h"

TQxFolderItem::TQxFolderItem(const TQxFolder& entry, QListWidget* list)
    : QListWidgetItem(entry.UserName, list), FEntry(entry) {}

void LoadFolderQxList(QListWidget& list, TConnInfo& c, qint32 folderId, qint32 inheritedFrom) {
    // The list is cleared before the read, so a read that throws leaves it empty.
    list.clear();
    for (const TQxFolder& entry : ReadFolderQxList(c, folderId, inheritedFrom))
        new TQxFolderItem(entry, &list);
    if (list.count() > 0)
        list.setCurrentRow(0);
}

QList<TQxFolder> FolderQxListOf(const QListWidget& list) {
    QList<TQxFolder> entries;
    for (int row = 0; row < list.count(); ++row)
        if (const auto* item = dynamic_cast<const TQxFolderItem*>(list.item(row)))
            entries.append(item->entry());
    return entries;
}

QSet<qint32> BuildExceptIDList(const QListWidget& list) {
    QSet<qint32> ids;
    for (const TQxFolder& entry : FolderQxListOf(list))
        ids.insert(entry.UserID);
    return ids;
}
