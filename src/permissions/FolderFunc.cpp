#include "FolderFunc.h"

#include "QxFunc.h"
#include "db/DBTypes.h"
#include "i18n/LanStr.h"
#include "support/DateTimeFunc.h"
#include "support/PathFunc.h"
#include "support/StrFunc.h"

#include <algorithm>
#include <numeric>
#include <optional>

namespace {

// The columns the tree needs, not "select *": at a hundred thousand folders every column more costs time.
const QString TreeQuery = QStringLiteral(
    "select folderid,flevel,fatherfolderid,foldername,createddate,createdtime,updateddate,updatedtime from folders "
    "where folderid>=0 and foldervisible<>0 order by folderid");

// Where the tree's columns stand in its rows.
struct TreeColumns {
    explicit TreeColumns(const TDbRow& row)
        : Id(row.column(QStringLiteral("folderid"))), Level(row.column(QStringLiteral("flevel"))),
          Parent(row.column(QStringLiteral("fatherfolderid"))), Name(row.column(QStringLiteral("foldername"))),
          CreatedDate(row.column(QStringLiteral("createddate"))),
          CreatedTime(row.column(QStringLiteral("createdtime"))),
          UpdatedDate(row.column(QStringLiteral("updateddate"))),
          UpdatedTime(row.column(QStringLiteral("updatedtime"))) {}
    qsizetype Id, Level, Parent, Name, CreatedDate, CreatedTime, UpdatedDate, UpdatedTime;
};

std::unique_ptr<TFolderNode> nodeOfRow(const TreeColumns& at, const QVariantList& row) {
    auto node = std::make_unique<TFolderNode>();
    TNodeData& data = node->Data;
    data.DBID = row[at.Id].toInt();
    data.FLevel = row[at.Level].toInt();
    // The type follows from the id here, not from the foldertype column.
    data.FileType = data.DBID > LastSystemFolderID ? OrdinaryFolderType : SystemFolderType;
    data.ParentFolderID = row[at.Parent].toInt();
    data.Title = row[at.Name].toString();
    data.CreateDate = IntToDateTime(row[at.CreatedDate].toInt(), row[at.CreatedTime].toInt(), -1);
    data.LastModifyDate = IntToDateTime(row[at.UpdatedDate].toInt(), row[at.UpdatedTime].toInt(), -1);
    data.Qx = TQXLevel::QxNone;
    return node;
}

} // namespace

std::vector<std::unique_ptr<TFolderNode>> ReadFolderNodes(TConnInfo& c) {
    // Each row becomes its node as it is read: the rows are never held, which at a hundred thousand folders would
    // cost as much again as the nodes.
    std::vector<std::unique_ptr<TFolderNode>> nodes;
    std::optional<TreeColumns> at;
    c.Conn->execEach(TreeQuery, {}, [&](const TDbRow& row) {
        if (!at)
            at.emplace(row);
        nodes.push_back(nodeOfRow(*at, row.Values));
    });
    return nodes;
}

namespace {

// Tells how many folders are placed, whenever the whole-number percentage moves.
class PlacingProgress {
public:
    PlacingProgress(TProgressSink* sink, int count) : FSink(sink), FCount(count) {
        if (FSink)
            FSink->start(100, false);
    }
    ~PlacingProgress() {
        if (FSink)
            FSink->finish();
    }
    PlacingProgress(const PlacingProgress&) = delete;
    PlacingProgress& operator=(const PlacingProgress&) = delete;

    void placed() {
        ++FPlaced;
        if (!FSink)
            return;
        const int percent = int(qint64(FPlaced) * 100 / FCount);
        if (percent == FShown)
            return;
        FShown = percent;
        FSink->setHint(QStringLiteral("%1 / %2 ").arg(FPlaced).arg(FCount));
        FSink->setPosition(percent);
    }

private:
    TProgressSink* FSink;
    int FCount;
    int FPlaced = 0;
    int FShown = 0;
};

// Places the records below start as the tree has always been built, in one pass over the rows grouped by parent.
// Records of one parent are taken in the rows' order and each placed record is descended into at once: the root
// (whose parent is its own id) becomes the parent of the records that follow it instead, an ordinary folder goes
// below the folder being filled and a system folder beside it.
void placeRecords(TFolderTree& tree, TFolderNode* start, std::vector<std::unique_ptr<TFolderNode>>& records,
                  TProgressSink* progress) {
    // The records' positions grouped by parent, each group in the rows' order, and where each group stands.
    std::vector<qsizetype> byParent(records.size());
    std::iota(byParent.begin(), byParent.end(), 0);
    std::stable_sort(byParent.begin(), byParent.end(), [&records](qsizetype a, qsizetype b) {
        return records[size_t(a)]->Data.ParentFolderID < records[size_t(b)]->Data.ParentFolderID;
    });
    QHash<qint32, std::pair<size_t, size_t>> groups;
    groups.reserve(qsizetype(records.size()));
    for (size_t i = 0; i < byParent.size();) {
        const qint32 parentId = records[size_t(byParent[i])]->Data.ParentFolderID;
        size_t end = i + 1;
        while (end < byParent.size() && records[size_t(byParent[end])]->Data.ParentFolderID == parentId)
            ++end;
        groups.insert(parentId, {i, end});
        i = end;
    }
    std::vector<bool> placed(records.size(), false);
    PlacingProgress report(progress, int(records.size()));
    tree.reserve(tree.size() + int(records.size()));

    struct Filling {
        TFolderNode* parent;
        qint32 parentId;
        size_t next, end; // the parent's group in byParent
    };
    const auto filling = [&groups](TFolderNode* parent, qint32 parentId) {
        const std::pair<size_t, size_t> group = groups.value(parentId, {0, 0});
        return Filling{parent, parentId, group.first, group.second};
    };
    const qint32 startId = start ? start->Data.DBID : RootFolderID;
    std::vector<Filling> stack{filling(start, startId)};
    while (!stack.empty()) {
        Filling& top = stack.back();
        if (top.next == top.end) {
            stack.pop_back();
            continue;
        }
        const qsizetype index = byParent[top.next++];
        // Each record is placed once: rows whose parents form a loop can never make the load run for ever.
        if (placed[size_t(index)])
            continue;
        placed[size_t(index)] = true;
        report.placed();
        const TNodeData& data = records[size_t(index)]->Data;
        const qint32 id = data.DBID;
        TFolderNode* where =
            data.FileType == SystemFolderType ? (top.parent ? top.parent->parent() : nullptr) : top.parent;
        TFolderNode* node = tree.add(where, std::move(records[size_t(index)]));
        if (!node)
            continue;
        if (id == top.parentId) {
            top.parent = node;
            continue;
        }
        stack.push_back(filling(node, id));
    }
}

} // namespace

void LoadFolderTree(TConnInfo& c, TFolderTree& tree, TFolderNode* start, TProgressSink* progress) {
    std::vector<std::unique_ptr<TFolderNode>> records = ReadFolderNodes(c);
    if (!start)
        tree.clear();
    if (records.empty())
        return;
    placeRecords(tree, start, records, progress);
    tree.sort();
}

qint32 GetNewFolderID(TConnInfo& c) {
    constexpr qint32 FirstOrdinaryID = LastSystemFolderID + 1;
    try {
        TMyQuery q(*c.Conn);
        OpenSQLText(q, QStringLiteral("select max(folderid) as newfolderid from folders"), false);
        const qint32 next = q.eof() ? FirstOrdinaryID : q.asInteger(QStringLiteral("newfolderid")) + 1;
        q.close();
        return qMax(next, FirstOrdinaryID);
    } catch (const EDatabaseError&) {
        return FirstOrdinaryID;
    }
}

QString FolderTitle(const QString& name) {
    return CleanFileTitle(name, LookupLanStr(QStringLiteral("NotNamed"), QString(), QStringLiteral("Not Named")));
}

QString InsertFolder(TConnInfo& c, const TNewFolder& folder) {
    const QString title = FolderTitle(folder.Name);
    const int date = DateToInt(0, folder.When), time = TimeToInt(folder.When);
    ExecSQLText(c,
                QStringLiteral("insert into folders(folderid,flevel,foldername,fatherfolderid,folderauthor,keywords,"
                               "createddate,createdtime,updateddate,updatedtime,iconid,kz1,kz2,mindex,foldertype,"
                               "foldervisible,recycled) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,0)"),
                false,
                {folder.Id, folder.Level, title, folder.ParentID, folder.Author, folder.Keywords, date, time, date,
                 time, folder.IconID, folder.Kz1, folder.Kz2, folder.MIndex, int(folder.FolderType),
                 folder.Visible ? 1 : 0});
    if (folder.Marker) {
        ExecSQLText(c, QStringLiteral("delete from qx where folderid=?"), false, {folder.Id});
        ExecSQLText(c, QStringLiteral("insert into qx(userid,folderid,qx) values(?,?,?)"), false,
                    {QxMarkerUserID, folder.Id, int(TQXLevel::QxInherited)});
    }
    return title;
}

QString RenameFolder(TConnInfo& c, qint32 folderId, const QString& typed, const QDateTime& when) {
    const QString name = CutText(typed.trimmed(), MaxFolderNameLength);
    ExecSQLText(c, QStringLiteral("update folders set foldername=?,updateddate=? ,updatedtime=? where folderid=?"),
                false, {name, DateToInt(0, when), TimeToInt(when), folderId});
    return name;
}

bool IsFolderEmpty(TConnInfo& c, qint32 folderId) {
    // Counted, not fetched: a full folder can hold many documents with their contents.
    const auto count = [&c, folderId](const QString& sql) {
        TMyQuery q(*c.Conn);
        OpenSQLText(q, sql, false, {folderId});
        const qint32 n = q.eof() ? 0 : q.asInteger(QStringLiteral("n"));
        q.close();
        return n;
    };
    try {
        return count(QStringLiteral("select count(*) as n from documents where folderid=?")) == 0 &&
               count(QStringLiteral("select count(*) as n from folders where fatherfolderid=?")) == 0;
    } catch (const EDatabaseError&) {
        return false;
    }
}

void DeleteFolder(TConnInfo& c, qint32 folderId) {
    ExecSQLText(c, QStringLiteral("delete from folders where folderid=?"), false, {folderId});
    ExecSQLText(c, QStringLiteral("delete from qx where folderid=?"), false, {folderId});
}

TFolderNode* AddFolderNode(TFolderTree& tree, TFolderNode* parent, qint32 newId, const QDateTime& when) {
    if (!parent)
        return nullptr;
    TNodeData data;
    data.DBID = newId;
    data.FLevel = parent->Data.FLevel + 1;
    // What InsertFolder stores for the same text, so that the node shows what the database holds.
    data.Title = FolderTitle(GetLanStr(QStringLiteral("NewFolderName"), QStringLiteral("New Folder")));
    data.FileType = OrdinaryFolderType;
    data.CreateDate = data.LastModifyDate = when;
    data.ParentFolderID = parent->Data.DBID;
    data.NodeLoaded = true;
    data.Qx = TQXLevel::QxInherited;
    return tree.add(parent, std::move(data));
}
