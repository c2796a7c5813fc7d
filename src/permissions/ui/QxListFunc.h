#pragma once

#include "db/ConnInfo.h"
#include "permissions/QxTypes.h"

#include <QListWidget>
#include <QSet>

// A user's entry in a folder's permission list: the item shows the user's name and owns the entry.
class TQxFolderItem : public QListWidgetItem {
public:
    explicit TQxFolderItem(const TQxFolder& entry, QListWidget* list = nullptr);
    TQxFolder& entry() { return FEntry; }
    const TQxFolder& entry() const { return FEntry; }

private:
    TQxFolder FEntry;
};

// Fills the list with the users of the folder (or of the folder it inherits from, when inheritedFrom is not -1) and
// selects the first. Errors propagate, the list then empty.
void LoadFolderQxList(QListWidget& list, TConnInfo& c, qint32 folderId, qint32 inheritedFrom);
// The entries of the list in its order, as SaveFolderQx takes them.
QList<TQxFolder> FolderQxListOf(const QListWidget& list);
// The ids of the users the list holds: the users that a picker must not offer again.
QSet<qint32> BuildExceptIDList(const QListWidget& list);
