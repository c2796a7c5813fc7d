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
// while the permission display is on, else of the folder. The tree is the caller's; the model watches its shape, so
// that nodes added or removed by anyone (a command, a load) reach the views. Levels and names are announced
// (levelsChanged, nodeChanged). A view asks only for the rows it shows, so a hundred thousand folders cost no more
// than the tree itself. A typed name is handed on (nameEdited) and shown once the tree holds it.
class TFolderTreeModel : public QAbstractItemModel, private TFolderTreeObserver {
    Q_OBJECT

public:
    explicit TFolderTreeModel(TFolderTree& tree, QObject* parent = nullptr);
    ~TFolderTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A name typed in a view: nameEdited, and false, since the node keeps its name until a rename has stored it.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    TFolderTree& tree() const { return FTree; }
    TFolderNode* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOf(const TFolderNode* node) const;

    // Permission pictures (true) or folder pictures; every node's picture follows.
    bool showQx() const { return FShowQx; }
    void setShowQx(bool show);

    // Brackets a load that fills or empties the tree as a whole (LoadFolderTree): the views are told once, not once
    // per node.
    void beginReload();
    void endReload();
    // Own levels of many nodes changed (ResetTreeQx, LoadUserQx): every picture is asked again.
    void levelsChanged();
    // One node's level or name changed.
    void nodeChanged(const TFolderNode* node);

signals:
    void nameEdited(TFolderNode* node, const QString& typed);

private:
    void allChanged(const QModelIndex& parent);

    void nodeAboutToBeAdded(TFolderNode* parent, int row) override;
    void nodeAdded(TFolderNode* node) override;
    void nodeAboutToBeRemoved(TFolderNode* node) override;
    void nodeRemoved(TFolderNode* parent) override;
    void treeAboutToBeCleared() override;
    void treeCleared() override;
    void treeAboutToBeSorted() override;
    void treeSorted() override;

    TFolderTree& FTree;
    bool FShowQx = true;
    bool FReloading = false;
    QModelIndexList FSortedIndexes; // persistent indexes while the tree is sorted
    QList<TFolderNode*> FSortedNodes;
};
