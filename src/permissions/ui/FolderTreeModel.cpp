/*
 * Presents the folder tree to Qt item views as a one-column model whose index pointers are the
 * tree's nodes. The model registers as the tree's observer and turns the tree's before and after
 * notifications into Qt's begin and end calls, which must come in pairs. Between beginReload and
 * endReload these per-node calls are skipped, because one model reset covers them. setShowQx
 * chooses whether each node shows its permission picture or its folder picture.
 */
#include "FolderTreeModel.h"

#include "permissions/FolderFunc.h"
#include "permissions/QxFunc.h"

#include <array>

namespace {

// The icons are made once: a tree of many nodes shares them.
const std::array<QIcon, 7>& qxPictures() {
    // Built on first use and shared. The order matches QxImageIndex, from 0 full control to 6
    // none.
    static const std::array<QIcon, 7> pictures = [] {
        std::array<QIcon, 7> icons;
        const char* names[] = {"full", "edit", "editmemo", "read", "list", "inherited", "none"};
        for (size_t i = 0; i < icons.size(); ++i)
            icons[i] = QIcon(QStringLiteral(":/icons/qx/%1.svg").arg(QLatin1String(names[i])));
        return icons;
    }();
    return pictures;
}

const std::array<QIcon, 14>& folderPictures() {
    static const std::array<QIcon, 14> pictures = [] {
        std::array<QIcon, 14> icons;
        const QIcon folder(QStringLiteral(":/icons/folders/folder.svg"));
        // Slots without their own picture show the plain folder. Out-of-range indexes give an
        // empty icon.
        icons.fill(folder);
        icons[0] = QIcon(QStringLiteral(":/icons/folders/root.svg"));
        icons[1] = QIcon(QStringLiteral(":/icons/folders/system.svg"));
        icons[3] = QIcon(QStringLiteral(":/icons/folders/shared.svg"));
        icons[11] = QIcon(QStringLiteral(":/icons/folders/recycle-empty.svg"));
        icons[13] = QIcon(QStringLiteral(":/icons/folders/recycle-full.svg"));
        return icons;
    }();
    return pictures;
}

} // namespace

QIcon QxPicture(int index) {
    return index >= 0 && index < int(qxPictures().size()) ? qxPictures()[size_t(index)] : QIcon();
}

QIcon FolderPicture(int index) {
    return index >= 0 && index < int(folderPictures().size()) ? folderPictures()[size_t(index)] : QIcon();
}

// The tree calls the model back on every change. The destructor unregisters the model so the tree
// never calls a destroyed one.
TFolderTreeModel::TFolderTreeModel(TFolderTree& tree, QObject* parent) : QAbstractItemModel(parent), FTree(tree) {
    FTree.setObserver(this);
}

TFolderTreeModel::~TFolderTreeModel() { FTree.setObserver(nullptr); }

TFolderNode* TFolderTreeModel::nodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<TFolderNode*>(index.internalPointer()) : nullptr;
}

QModelIndex TFolderTreeModel::indexOf(const TFolderNode* node) const {
    return node ? createIndex(node->row(), 0, const_cast<TFolderNode*>(node)) : QModelIndex();
}

QModelIndex TFolderTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0 || row >= rowCount(parent))
        return {};
    const TFolderNode* up = nodeOf(parent);
    // The parent's node supplies the node stored as the index pointer, or the tree's top level
    // does for the invisible root.
    return createIndex(row, 0, up ? up->child(row) : FTree.topLevel(row));
}

QModelIndex TFolderTreeModel::parent(const QModelIndex& child) const {
    const TFolderNode* node = nodeOf(child);
    return node ? indexOf(node->parent()) : QModelIndex();
}

int TFolderTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0)
        return 0;
    const TFolderNode* node = nodeOf(parent);
    return node ? node->childCount() : FTree.topLevelCount();
}

int TFolderTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant TFolderTreeModel::data(const QModelIndex& index, int role) const {
    const TFolderNode* node = nodeOf(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return node->Data.Title;
    case Qt::DecorationRole:
        return FShowQx ? QxPicture(QxImageIndex(node)) : FolderPicture(FolderImageIndex(node));
    default:
        return {};
    }
}

Qt::ItemFlags TFolderTreeModel::flags(const QModelIndex& index) const {
    return index.isValid() ? QAbstractItemModel::flags(index) | Qt::ItemIsEditable : Qt::NoItemFlags;
}

bool TFolderTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // The model changes nothing itself and so reports false. The new name goes out only through
    // nameEdited.
    if (TFolderNode* node = nodeOf(index); node && role == Qt::EditRole)
        emit nameEdited(node, value.toString());
    return false;
}

void TFolderTreeModel::setShowQx(bool show) {
    if (FShowQx == show)
        return;
    FShowQx = show;
    // Switching modes changes only pictures, so every row's decoration is announced instead of
    // resetting the model.
    levelsChanged();
}

void TFolderTreeModel::beginReload() {
    beginResetModel();
    FReloading = true;
}

void TFolderTreeModel::endReload() {
    FReloading = false;
    endResetModel();
}

// Announces every row below parent, one range per list of siblings.
void TFolderTreeModel::allChanged(const QModelIndex& parent) {
    const int rows = rowCount(parent);
    if (rows == 0)
        return;
    // The given parent's children come first. Then, for every node of the tree, its children's
    // range is announced. Only the decoration role is named.
    emit dataChanged(index(0, 0, parent), index(rows - 1, 0, parent), {Qt::DecorationRole});
    FTree.forEach([this](TFolderNode* node) {
        if (node->childCount() > 0)
            emit dataChanged(createIndex(0, 0, node->child(0)),
                             createIndex(node->childCount() - 1, 0, node->child(node->childCount() - 1)),
                             {Qt::DecorationRole});
    });
}

void TFolderTreeModel::levelsChanged() { allChanged(QModelIndex()); }

void TFolderTreeModel::nodeChanged(const TFolderNode* node) {
    const QModelIndex at = indexOf(node);
    if (at.isValid())
        emit dataChanged(at, at);
    // Folder 20's picture tells whether it holds anything.
    if (node && node->parent())
        emit dataChanged(indexOf(node->parent()), indexOf(node->parent()), {Qt::DecorationRole});
}

void TFolderTreeModel::nodeAboutToBeAdded(TFolderNode* parent, int row) {
    // Skipped during a reload, like the matching endInsertRows in nodeAdded, so FReloading must
    // not change between the two.
    if (!FReloading)
        beginInsertRows(indexOf(parent), row, row);
}

void TFolderTreeModel::nodeAdded(TFolderNode* node) {
    if (FReloading)
        return;
    endInsertRows();
    // The new node and its parent's picture are refreshed after the insertion ends.
    nodeChanged(node);
}

void TFolderTreeModel::nodeAboutToBeRemoved(TFolderNode* node) {
    if (!FReloading)
        beginRemoveRows(indexOf(node->parent()), node->row(), node->row());
}

void TFolderTreeModel::nodeRemoved(TFolderNode* parent) {
    if (FReloading)
        return;
    endRemoveRows();
    if (parent)
        nodeChanged(parent);
}

void TFolderTreeModel::treeAboutToBeCleared() {
    if (!FReloading)
        beginResetModel();
}

void TFolderTreeModel::treeCleared() {
    if (!FReloading)
        endResetModel();
}

// Sorting moves nodes among their siblings: the views' persistent indexes (selection, current, expanded nodes)
// follow their nodes to the new rows.
void TFolderTreeModel::treeAboutToBeSorted() {
    if (FReloading)
        return;
    emit layoutAboutToBeChanged();
    // Each persistent index is paired with its node before the move, since rows change but nodes
    // do not.
    FSortedIndexes = persistentIndexList();
    FSortedNodes.clear();
    for (const QModelIndex& at : std::as_const(FSortedIndexes))
        FSortedNodes.append(nodeOf(at));
}

void TFolderTreeModel::treeSorted() {
    if (FReloading)
        return;
    QModelIndexList moved;
    for (TFolderNode* node : std::as_const(FSortedNodes))
        moved.append(indexOf(node));
    changePersistentIndexList(FSortedIndexes, moved);
    FSortedIndexes.clear();
    FSortedNodes.clear();
    emit layoutChanged();
}
