#pragma once

#include "QxTypes.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TConnInfo;
class TFolderNode;

// The folder ids that database creation writes for the system folders; 0 is the root.
inline constexpr qint32 RootFolderID = 0;
inline constexpr qint32 LastSystemFolderID = 20;
inline constexpr quint8 OrdinaryFolderType = 90; // the letter "Z"
inline constexpr quint8 SystemFolderType = 100;  // the letter "d"

// The data of one folder node, as the product's document trees keep it. Fields that folders do not use stay cleared.
struct TNodeData {
    qint32 DBID = 0;   // folderid
    qint32 FLevel = 0; // depth below the root, as stored
    QString GUID;
    QString Title; // foldername, the node's text
    QString SrcFileName, HtmFileName, LMFileName;
    quint8 FileType = 0; // OrdinaryFolderType or SystemFolderType
    QString Author, Password, Keywords;
    QDateTime CreateDate, LastModifyDate, LastViewDate;
    qint32 ViewCount = 0;
    qint32 ParentFolderID = 0; // fatherfolderid
    qint32 Acc = 0, MIndex = 0, ImageID = 0, IconID = 0, SyntaxID = 0, FileSize = 0;
    QString Kz1, Kz2;
    bool Recycled = false;
    bool NodeLoaded = false;
    TQXLevel Qx = TQXLevel::QxFull; // the node's own level for the user being edited
    bool QxModified = false;        // Qx changed since it was loaded
    TFolderNode* Node = nullptr;    // the node the record belongs to, not owned
    TConnInfo* ConnInfo = nullptr;  // the connection the row came from, not owned
    bool IsDirty = false;
};

// One node of the folder tree: it owns its data and its children.
class TFolderNode {
public:
    TNodeData Data;

    TFolderNode* parent() const { return FParent; }
    int childCount() const { return int(FChildren.size()); }
    TFolderNode* child(int row) const { return FChildren[size_t(row)].get(); }
    // The node's position among its parent's children (or among the top-level nodes).
    int row() const { return FRow; }
    // Top-level nodes (the root and the system folders beside it) have no parent.
    bool isTopLevel() const { return FParent == nullptr; }

private:
    friend class TFolderTree;
    TFolderNode* FParent = nullptr;
    std::vector<std::unique_ptr<TFolderNode>> FChildren;
    int FRow = 0;
};

// Told of every change to a tree's shape, before and after, so that a view over the tree stays in step with
// whoever changes it (a command, a load).
class TFolderTreeObserver {
public:
    virtual ~TFolderTreeObserver() = default;
    // A node is added as the row-th child of parent (a top-level node when parent is nothing).
    virtual void nodeAboutToBeAdded(TFolderNode* parent, int row) = 0;
    virtual void nodeAdded(TFolderNode* node) = 0;
    // The node goes with everything below it.
    virtual void nodeAboutToBeRemoved(TFolderNode* node) = 0;
    virtual void nodeRemoved(TFolderNode* parent) = 0;
    // Every node goes.
    virtual void treeAboutToBeCleared() = 0;
    virtual void treeCleared() = 0;
    // Children change places among their siblings; no node comes or goes.
    virtual void treeAboutToBeSorted() = 0;
    virtual void treeSorted() = 0;
};

// The folder tree without a window: the command line reads and sets permissions on it, the user manager shows it.
// Nodes are found by folder id in constant time.
class TFolderTree {
public:
    TFolderTree() = default;
    ~TFolderTree();
    TFolderTree(const TFolderTree&) = delete;
    TFolderTree& operator=(const TFolderTree&) = delete;

    int topLevelCount() const { return int(FTop.size()); }
    TFolderNode* topLevel(int row) const { return FTop[size_t(row)].get(); }
    // Every node.
    int size() const { return int(FById.size()); }
    bool isEmpty() const { return FTop.empty(); }

    // The node of the folder; nothing when the tree does not show it.
    TFolderNode* find(qint32 folderId) const { return FById.value(folderId, nullptr); }
    // Every node in the tree's order: depth first, each node before its children, children in their order.
    void forEach(const std::function<void(TFolderNode*)>& visit) const;
    std::vector<TFolderNode*> nodes() const;

    // Adds a node as the last child of parent (a top-level node when parent is nothing) and returns it. A folder id
    // that the tree already shows is not added twice: nothing is returned.
    TFolderNode* add(TFolderNode* parent, TNodeData data);
    // The same for a node made beforehand (without parent or children).
    TFolderNode* add(TFolderNode* parent, std::unique_ptr<TFolderNode> node);
    // Removes the node with everything below it.
    void remove(TFolderNode* node);
    void clear();
    // The one observer of the tree's changes; nothing for none. The observer must outlive its watch.
    void setObserver(TFolderTreeObserver* observer) { FObserver = observer; }

    // Room for so many nodes in the index by id, for a load that knows how many come.
    void reserve(int nodes) { FById.reserve(nodes); }

    // Sorts the children of every node, and the top level, with CompareFolders; equal folders keep their order.
    void sort();
    // Sorts the children of one node (the top level when parent is nothing) and nothing below them.
    void sortChildren(TFolderNode* parent);

private:
    void sortSiblingsOf(TFolderNode* parent);
    std::vector<std::unique_ptr<TFolderNode>>& siblingsOf(TFolderNode* parent);
    void forget(TFolderNode* node);
    static void destroy(std::vector<std::unique_ptr<TFolderNode>> nodes);

    std::vector<std::unique_ptr<TFolderNode>> FTop;
    QHash<qint32, TFolderNode*> FById;
    TFolderTreeObserver* FObserver = nullptr;
};

// A system folder has the type 100; a missing node counts as an ordinary folder.
bool IsSystemFolder(const TFolderNode* node);

// The tree's order of two folders: -1, 0 or 1. Ordinary folders come first, by their names with letter case aside
// (both lowered, then compared character by character); system folders follow by id, the root before all.
int CompareFolders(const TFolderNode* a, const TFolderNode* b);

// The pictures of a folder with the permission display off: the root 0, folder 1 shows 1, folder 19 shows 3, folder
// 20 shows 13 with children and 11 without, every other folder 5.
int FolderImageIndex(const TFolderNode* node);
