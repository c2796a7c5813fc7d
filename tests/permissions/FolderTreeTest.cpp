// The folder tree as the user manager and the command line load it, on SQLite and MariaDB: which folders it shows,
// where, in which order, that every shape of rows ends, and that it is the same tree the product has always built.
#include "FolderFixture.h"
#include "db/Transaction.h"
#include "permissions/FolderFunc.h"

#include <QRandomGenerator>

#include <algorithm>
#include <functional>
#include <map>

namespace {

struct Row {
    qint32 id;
    qint32 parent;
    QString name;
    bool visible = true;
};

class FolderTreeTest : public FolderTestEnv {
protected:
    // Only the root and the rows, in one transaction.
    void fill(const QList<Row>& rows) {
        RunInTransaction(*c, [&] {
            removeFolders(false);
            for (const Row& row : rows)
                addFolder(row.id, row.parent, row.name, row.visible);
        });
    }
    QStringList load(TProgressSink* progress = nullptr) {
        TFolderTree tree;
        LoadFolderTree(*c, tree, nullptr, progress);
        return TreeShape(tree);
    }
};

struct ShapeCase {
    const char* name;
    QList<Row> rows; // beside the root
    QStringList shape;
};

const ShapeCase ShapeCases[] = {
    {"OnlyTheRoot", {}, {"0"}},
    {"HiddenAndOrphanedFoldersWithAllBelowThem",
     {{21, 0, "a"}, {22, 21, "hidden", false}, {23, 22, "below hidden"}, {24, 999, "orphan"}, {25, 24, "below orphan"}},
     {"0", "  21"}},
    {"NamesInOrderWithLetterCaseAside",
     {{21, 0, "beta"}, {22, 0, "Alpha"}, {23, 0, "alpha"}},
     {"0", "  22", "  23", "  21"}},
    {"TheRootFirstThenTheSystemFoldersByIdBesideIt",
     {{20, 0, "Recycled"}, {19, 0, "Shared"}, {21, 0, "zeta"}, {22, 21, "a"}},
     {"0", "  21", "    22", "19", "20"}},
    {"ASystemFolderStandsBesideItsParent",
     {{21, 0, "a"}, {5, 21, "system"}, {22, 5, "b"}},
     {"0", "  21", "  5", "    22"}},
    {"FoldersThatAreEachOthersParentsAreNotShown", {{21, 22, "a"}, {22, 21, "b"}, {23, 0, "c"}}, {"0", "  23"}},
};

TEST_P(FolderTreeTest, TheTreeShowsTheVisibleFoldersWhereTheyBelongInTheirOrder) {
    for (const ShapeCase& shape : ShapeCases) {
        SCOPED_TRACE(shape.name);
        fill(shape.rows);
        EXPECT_EQ(load(), shape.shape);
    }
}

TEST_P(FolderTreeTest, AnEmptyTableGivesAnEmptyTreeAndTheFirstFolderGetsId21) {
    exec("delete from folders");
    EXPECT_TRUE(load().isEmpty());
    EXPECT_EQ(GetNewFolderID(*c), 21);
    addFolder(40, 0, "x");
    EXPECT_EQ(GetNewFolderID(*c), 41);
}

// A root filed below another folder once made the build start over from the root for ever; each folder is now
// placed once.
TEST_P(FolderTreeTest, ARootFiledBelowAnotherFolderEndsTheLoad) {
    fill({{5, 0, "system"}, {21, 0, "a"}});
    exec("update folders set fatherfolderid=5 where folderid=0");
    EXPECT_EQ(load(), (QStringList{"0", "  21", "5"}));
}

// A chain of folders as deep as the table is long: loaded, sorted and released without exhausting the stack.
TEST_P(FolderTreeTest, AVeryDeepChainOfFolders) {
    // Fewer on the server, where each row is a round trip; the depth that matters is the code's, not the engine's.
    const int Depth = isMariaDB() ? 3000 : 20000;
    QList<Row> rows;
    for (int n = 0; n < Depth; ++n)
        rows.append({21 + n, n == 0 ? 0 : 20 + n, QString::number(n)});
    fill(rows);
    TFolderTree tree;
    LoadFolderTree(*c, tree, nullptr, nullptr);
    ASSERT_EQ(tree.size(), Depth + 1);
    TFolderNode* deepest = tree.find(20 + Depth);
    ASSERT_NE(deepest, nullptr);
    int depth = 0;
    for (TFolderNode* up = deepest->parent(); up; up = up->parent())
        ++depth;
    EXPECT_EQ(depth, Depth);
    tree.remove(tree.find(21));
    EXPECT_EQ(tree.size(), 1);
}

// What the progress window shows: 100 steps, moving as folders are placed, ending at all of them.
class RecordingProgress : public TProgressSink {
public:
    void start(int total, bool canAbort) override { events.append(QString("start %1 %2").arg(total).arg(canAbort)); }
    void setPosition(int position) override { positions.append(position); }
    void setHint(const QString& text) override { hints.append(text); }
    bool aborted() const override { return false; }
    void finish() override { events.append("finish"); }
    QStringList events, hints;
    QList<int> positions;
};

TEST_P(FolderTreeTest, TheProgressMovesWithThePlacedFolders) {
    QList<Row> rows;
    for (int n = 0; n < 249; ++n)
        rows.append({21 + n, n % 3 == 0 ? 0 : 21 + n - 1, QString("f%1").arg(n)});
    fill(rows);
    RecordingProgress progress;
    ASSERT_EQ(load(&progress).size(), 250);
    EXPECT_EQ(progress.events, (QStringList{"start 100 0", "finish"}));
    ASSERT_EQ(progress.positions.size(), 100);
    EXPECT_TRUE(std::is_sorted(progress.positions.begin(), progress.positions.end()));
    EXPECT_EQ(progress.positions.first(), 1);
    EXPECT_EQ(progress.positions.last(), 100);
    EXPECT_EQ(progress.hints.first(), "3 / 250 ");
    EXPECT_EQ(progress.hints.last(), "250 / 250 ");
}

// The tree as the product has always built it, straight from its description: one scan of every row per placed
// folder, a system folder beside the folder being filled, the root the parent of what follows it; then each level
// sorted. It ends only on rows without a loop through the root, which the random tables below never have.
class ReferenceTree {
public:
    explicit ReferenceTree(const QList<Row>& rows) : FRows(rows) {
        FKids[nullptr];
        addChildren(nullptr);
    }
    QStringList shape() const {
        QStringList out;
        print(nullptr, 0, out);
        return out;
    }

private:
    struct Node {
        const Row* row;
        const Node* parent;
    };
    static bool isSystem(const Row& row) { return row.id <= 20; }
    static qint64 key(const Row& row) { return !isSystem(row) ? 0 : row.id == 0 ? -1 : row.id + 100; }

    void add(const Node* under, const Row& row, const Node*& placed) {
        FNodes.push_back(std::make_unique<Node>(Node{&row, under}));
        placed = FNodes.back().get();
        FKids[under].push_back(placed);
    }
    void addChildren(const Node* p) {
        const qint32 f = p ? p->row->id : 0;
        for (const Row& row : FRows) {
            if (row.parent != f)
                continue;
            const Node* placed = nullptr;
            add(isSystem(row) ? (p ? p->parent : nullptr) : p, row, placed);
            if (row.id == f)
                p = placed;
            else
                addChildren(placed);
        }
    }
    void print(const Node* under, int depth, QStringList& out) const {
        auto it = FKids.find(under);
        if (it == FKids.end())
            return;
        std::vector<const Node*> kids = it->second;
        std::stable_sort(kids.begin(), kids.end(), [](const Node* a, const Node* b) {
            if (key(*a->row) != key(*b->row))
                return key(*a->row) < key(*b->row);
            const QString la = a->row->name.toLower(), lb = b->row->name.toLower();
            for (qsizetype i = 0; i < qMin(la.size(), lb.size()); ++i)
                if (la[i] != lb[i])
                    return la[i] < lb[i];
            return la.size() < lb.size();
        });
        for (const Node* kid : kids) {
            out.append(QString(depth * 2, u' ') + QString::number(kid->row->id));
            print(kid, depth + 1, out);
        }
    }

    const QList<Row>& FRows;
    std::vector<std::unique_ptr<Node>> FNodes;
    std::map<const Node*, std::vector<const Node*>> FKids;
};

// Random tables of folders: names that differ only in letter case or not at all, hidden folders, missing parents,
// system folders filed below ordinary ones. Our tree must be the reference tree, node for node and in order.
TEST_P(FolderTreeTest, TheSameTreeAsTheReferenceOnRandomTables) {
    const QStringList names = {"alpha", "Alpha", "ALPHA", "beta", "Beta", "b", "10", "9", "Ärger", "ärger", "z", ""};
    for (quint32 seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        QRandomGenerator random(seed);
        QList<Row> rows{{0, 0, "Root"}};
        for (qint32 id = 1; id <= 20; ++id)
            if (random.bounded(3) == 0)
                rows.append({id, 0, names[random.bounded(names.size())], random.bounded(4) != 0});
        for (qint32 id = 21; id <= 320; ++id) {
            const int kind = random.bounded(20);
            const qint32 parent = kind < 4   ? 0
                                  : kind < 6 ? random.bounded(1, 21)
                                  : kind < 7 ? 5000
                                  : id > 21  ? random.bounded(21, id)
                                             : 0; // no earlier folder to file it under
            rows.append({id, parent, names[random.bounded(names.size())], random.bounded(10) != 0});
        }
        // Some system folders filed below ordinary ones.
        for (Row& row : rows)
            if (row.id > 0 && row.id <= 20 && random.bounded(2) == 0)
                row.parent = random.bounded(21, 321);
        std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.id < b.id; });
        {
            RunInTransaction(*c, [&] {
                exec("delete from folders");
                for (const Row& row : rows)
                    addFolder(row.id, row.parent, row.name, row.visible);
            });
        }
        QList<Row> visible;
        std::copy_if(rows.begin(), rows.end(), std::back_inserter(visible), [](const Row& r) { return r.visible; });
        const QStringList expected = ReferenceTree(visible).shape();
        ASSERT_GT(expected.size(), 50);
        EXPECT_EQ(load(), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, FolderTreeTest, ::testing::Values(TEngine::SQLite, TEngine::MariaDB), EngineName);

// A name made a title for the database: a blank one gets the console's words for a folder without a name.
TEST(FolderTitle, ABlankNameTakesTheLanguagesText) {
    EXPECT_EQ(FolderTitle("a/b:c"), "a b c");
    EXPECT_EQ(FolderTitle(" ? "), "Not Named");
    UseTestTexts({{"NotNamed", "Nameless"}});
    EXPECT_EQ(FolderTitle(" ? "), "Nameless");
    UseTestTexts({});
}

} // namespace
