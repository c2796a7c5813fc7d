#pragma once

#include "permissions/FolderTree.h"

#include <QAbstractItemModel>
#include <QIcon>

// The seven permission pictures by the index QxImageIndex gives: full control, edit, edit memo, read, list,
// inherited, none.
QIcon QxPicture(int index);
// The folder pictures by the index FolderImageIndex gives (0 to 13); the indexes that no folder uses show the
// ordinary folder.
QIcon FolderPicture(int index);

// The folder tree for a tree view: one row per node, the folder's name, and its picture, of the own permission level
// while the permission display is on, else of the folder. The tree is the caller's; changes to it go through the
// model (addFolder, removeFolder, reload) or are announced (levelsChanged, nodeChanged), so that views stay in step.
// A view asks only for the rows it shows, so a hundred thousand folders cost no more than the tree itself.
class TFolderTreeModel : public QAbstractItemModel {
    Q_OBJECT

public:
    explicit TFolderTreeModel(TFolderTree& tree, QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    TFolderTree& tree() const { return FTree; }
    TFolderNode* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOf(const TFolderNode* node) const;

    // Permission pictures (true) or folder pictures; every node's picture follows.
    bool showQx() const { return FShowQx; }
    void setShowQx(bool show);

    // The tree was filled or emptied as a whole (LoadFolderTree).
    void beginReload();
    void endReload();
    // Own levels of many nodes changed (ResetTreeQx, LoadUserQx): every picture is asked again.
    void levelsChanged();
    // One node's level or name changed.
    void nodeChanged(const TFolderNode* node);
    // The node of a new folder as the last child of parent (see AddFolderNode); nothing when it cannot be added.
    TFolderNode* addFolder(TFolderNode* parent, qint32 newId, const QDateTime& when);
    // Removes the node with everything below it.
    void removeFolder(TFolderNode* node);

private:
    void allChanged(const QModelIndex& parent);

    TFolderTree& FTree;
    bool FShowQx = true;
};
