#include "FolderTreeModel.h"

#include "permissions/FolderFunc.h"
#include "permissions/QxFunc.h"

#include <array>

namespace {

// The icons are made once: a tree of many nodes shares them.
const std::array<QIcon, 7>& qxPictures() {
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

TFolderTreeModel::TFolderTreeModel(TFolderTree& tree, QObject* parent) : QAbstractItemModel(parent), FTree(tree) {}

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

void TFolderTreeModel::setShowQx(bool show) {
    if (FShowQx == show)
        return;
    FShowQx = show;
    levelsChanged();
}

void TFolderTreeModel::beginReload() { beginResetModel(); }

void TFolderTreeModel::endReload() { endResetModel(); }

// Announces every row below parent, one range per list of siblings.
void TFolderTreeModel::allChanged(const QModelIndex& parent) {
    const int rows = rowCount(parent);
    if (rows == 0)
        return;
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

TFolderNode* TFolderTreeModel::addFolder(TFolderNode* parent, qint32 newId, const QDateTime& when) {
    if (!parent || FTree.find(newId))
        return nullptr;
    const int row = parent->childCount();
    beginInsertRows(indexOf(parent), row, row);
    TFolderNode* node = AddFolderNode(FTree, parent, newId, when);
    endInsertRows();
    nodeChanged(node);
    return node;
}

void TFolderTreeModel::removeFolder(TFolderNode* node) {
    if (!node)
        return;
    TFolderNode* up = node->parent();
    beginRemoveRows(indexOf(up), node->row(), node->row());
    FTree.remove(node);
    endRemoveRows();
    if (up)
        nodeChanged(up);
}
