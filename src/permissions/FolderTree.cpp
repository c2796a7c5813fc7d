/*
 * Keeps the folder tree as nodes that own their children, with a hash from folder id to node for
 * constant-time lookup and each node's row cached as its index among its siblings. Each change of
 * shape (add, remove, clear, sort) tells the one observer before and after, so that a view can
 * follow. Walking, forgetting and destroying use explicit work lists instead of recursion. Sorting
 * orders each list of siblings by a type key and then by lowered title, and renumbers the rows
 * afterwards.
 */
#include "FolderTree.h"

#include <algorithm>

void TFolderTree::forEach(const std::function<void(TFolderNode*)>& visit) const {
    // An explicit stack: a chain of folders as deep as the table is long must not exhaust the call stack.
    std::vector<TFolderNode*> stack;
    // Pushed in reverse so that popping yields them in their order: with top nodes A and B, A and
    // everything below it are visited before B.
    for (auto it = FTop.rbegin(); it != FTop.rend(); ++it)
        stack.push_back(it->get());
    while (!stack.empty()) {
        TFolderNode* node = stack.back();
        stack.pop_back();
        visit(node);
        for (auto it = node->FChildren.rbegin(); it != node->FChildren.rend(); ++it)
            stack.push_back(it->get());
    }
}

std::vector<TFolderNode*> TFolderTree::nodes() const {
    std::vector<TFolderNode*> all;
    // Every node is in the index, so its size is the exact count.
    all.reserve(size_t(FById.size()));
    forEach([&all](TFolderNode* node) { all.push_back(node); });
    return all;
}

std::vector<std::unique_ptr<TFolderNode>>& TFolderTree::siblingsOf(TFolderNode* parent) {
    return parent ? parent->FChildren : FTop;
}

TFolderNode* TFolderTree::add(TFolderNode* parent, TNodeData data) {
    // Checked here as well, so that no node is built only to be refused.
    if (FById.contains(data.DBID))
        return nullptr;
    auto node = std::make_unique<TFolderNode>();
    node->Data = std::move(data);
    return add(parent, std::move(node));
}

TFolderNode* TFolderTree::add(TFolderNode* parent, std::unique_ptr<TFolderNode> node) {
    if (FById.contains(node->Data.DBID))
        return nullptr;
    auto& siblings = siblingsOf(parent);
    if (FObserver)
        FObserver->nodeAboutToBeAdded(parent, int(siblings.size()));
    node->Data.Node = node.get();
    node->FParent = parent;
    // Set before the push, so a first child gets row 0.
    node->FRow = int(siblings.size());
    FById.insert(node->Data.DBID, node.get());
    siblings.push_back(std::move(node));
    TFolderNode* added = siblings.back().get();
    if (FObserver)
        FObserver->nodeAdded(added);
    return added;
}

TFolderTree::~TFolderTree() {
    // Cleared first, so that clear() calls no observer during destruction.
    FObserver = nullptr;
    clear();
}

// Nodes are released one by one, children taken out first: destroying a chain of folders as deep as the table is
// long through the nodes' own destructors would nest as deep.
void TFolderTree::destroy(std::vector<std::unique_ptr<TFolderNode>> nodes) {
    while (!nodes.empty()) {
        std::unique_ptr<TFolderNode> node = std::move(nodes.back());
        nodes.pop_back();
        // Children are moved out before the node is freed, so each node dies with an empty child
        // list and no destructor nests.
        for (auto& child : node->FChildren)
            nodes.push_back(std::move(child));
    }
}

void TFolderTree::forget(TFolderNode* node) {
    std::vector<TFolderNode*> stack{node};
    while (!stack.empty()) {
        TFolderNode* next = stack.back();
        stack.pop_back();
        // Every id below the node leaves the index before the nodes are freed; otherwise find()
        // would return freed nodes.
        FById.remove(next->Data.DBID);
        for (const auto& child : next->FChildren)
            stack.push_back(child.get());
    }
}

void TFolderTree::remove(TFolderNode* node) {
    if (!node)
        return;
    if (FObserver)
        FObserver->nodeAboutToBeRemoved(node);
    TFolderNode* parent = node->FParent;
    forget(node);
    auto& siblings = siblingsOf(parent);
    std::vector<std::unique_ptr<TFolderNode>> removed;
    // The cached row locates the owning slot without a search.
    removed.push_back(std::move(siblings[size_t(node->FRow)]));
    siblings.erase(siblings.begin() + node->FRow);
    // Later siblings move up one place: removing row 1 of 4 turns old rows 2 and 3 into 1 and 2.
    for (size_t row = 0; row < siblings.size(); ++row)
        siblings[row]->FRow = int(row);
    destroy(std::move(removed));
    if (FObserver)
        FObserver->nodeRemoved(parent);
}

void TFolderTree::clear() {
    if (FObserver)
        FObserver->treeAboutToBeCleared();
    FById.clear();
    destroy(std::move(FTop));
    // Leaves the moved-from vector in a known empty state.
    FTop.clear();
    if (FObserver)
        FObserver->treeCleared();
}

namespace {

// The first part of the tree's order: ordinary folders 0, the root -1, other system folders their id + 100, any
// other type 1.
qint64 sortKey(const TFolderNode* node) {
    switch (node->Data.FileType) {
    case OrdinaryFolderType:
        return 0;
    case SystemFolderType:
        // The root's -1 sorts before ordinary folders' 0; system folder 5 gets 105.
        return node->Data.DBID == RootFolderID ? -1 : qint64(node->Data.DBID) + 100;
    default:
        return 1;
    }
}

int compareLowered(const QString& a, const QString& b) {
    // The callers have already lowered both strings, so a case-sensitive comparison of code units
    // is enough; the result is reduced to -1, 0 or 1.
    const int order = a.compare(b, Qt::CaseSensitive);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// Sorts one list of siblings: each node's key and lowered name are made once, not once per comparison.
void sortSiblings(std::vector<std::unique_ptr<TFolderNode>>& siblings) {
    if (siblings.size() < 2)
        return;
    struct Entry {
        qint64 key;
        QString lowered;
        std::unique_ptr<TFolderNode> node;
    };
    std::vector<Entry> entries;
    entries.reserve(siblings.size());
    for (auto& node : siblings) {
        const qint64 key = sortKey(node.get());
        // Only keys 0 and 1 need titles; system folders differ by id, so their names never decide.
        entries.push_back({key, key == 0 || key == 1 ? node->Data.Title.toLower() : QString(), std::move(node)});
    }
    // Stable, so siblings with equal key and title keep their current order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.key != b.key ? a.key < b.key : compareLowered(a.lowered, b.lowered) < 0;
    });
    for (size_t row = 0; row < entries.size(); ++row)
        siblings[row] = std::move(entries[row].node);
}

} // namespace

void TFolderTree::sortSiblingsOf(TFolderNode* parent) {
    auto& siblings = siblingsOf(parent);
    sortSiblings(siblings);
    for (size_t row = 0; row < siblings.size(); ++row)
        siblings[row]->FRow = int(row);
}

void TFolderTree::sortChildren(TFolderNode* parent) {
    if (FObserver)
        FObserver->treeAboutToBeSorted();
    sortSiblingsOf(parent);
    if (FObserver)
        FObserver->treeSorted();
}

void TFolderTree::sort() {
    if (FObserver)
        FObserver->treeAboutToBeSorted();
    sortSiblingsOf(nullptr);
    // The top level is not a node's child list, so it is sorted separately before the walk.
    forEach([this](TFolderNode* node) { sortSiblingsOf(node); });
    if (FObserver)
        FObserver->treeSorted();
}

bool IsSystemFolder(const TFolderNode* node) { return node && node->Data.FileType == SystemFolderType; }

int CompareFolders(const TFolderNode* a, const TFolderNode* b) {
    const qint64 keyA = sortKey(a);
    const qint64 keyB = sortKey(b);
    if (keyA != keyB)
        return keyA < keyB ? -1 : 1;
    // Unlike sortSiblings, lowers both titles on every call.
    return compareLowered(a->Data.Title.toLower(), b->Data.Title.toLower());
}

int FolderImageIndex(const TFolderNode* node) {
    switch (node->Data.DBID) {
    case RootFolderID:
        return 0;
    case 1:
        return 1;
    case 19:
        return 3;
    case LastSystemFolderID:
        return node->childCount() > 0 ? 13 : 11;
    default:
        return 5;
    }
}
