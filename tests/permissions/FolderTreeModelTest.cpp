// The folder tree in a view: the model over a loaded tree keeps Qt's model rules while folders come and go, shows the
// permission or the folder pictures, and a folder's permission list fills a list and reads back whole.
#include "permissions/ui/FolderTreeModel.h"
#include "FolderFixture.h"
#include "permissions/FolderFunc.h"
#include "permissions/QxFunc.h"
#include "permissions/ui/QxListFunc.h"

#include <QAbstractItemModelTester>
#include <QTreeView>

namespace {

// Fixture: a loaded folder tree, a model over it, and a tester that checks the model's rules on
// every change. Members are built in order, so the tree exists before the model that holds it, and
// the tester attaches last.
class FolderTreeModelTest : public FolderTestEnv {
protected:
    // Builds the root with system folder 20, folders 21 ("a") and 23 ("c") below the root, and 22
    // ("b") below 21. The load runs between beginReload and endReload so attached views see it as
    // a single change.
    void SetUp() override {
        FolderTestEnv::SetUp();
        // Nothing below runs when the base setup skipped this engine or failed.
        if (IsSkipped() || HasFatalFailure())
            return;
        removeFolders(false);
        addFolder(20, 0, "Recycled");
        addFolder(21, 0, "a");
        addFolder(22, 21, "b");
        addFolder(23, 0, "c");
        model.beginReload();
        LoadFolderTree(*c, tree, nullptr, nullptr);
        model.endReload();
    }
    // Compares icons by cache key, so a decoration can be matched to a particular QxPicture or
    // FolderPicture.
    qint64 picture(qint32 id) const {
        return model.data(model.indexOf(tree.find(id)), Qt::DecorationRole).value<QIcon>().cacheKey();
    }

    TFolderTree tree;
    TFolderTreeModel model{tree};
    // Fatal mode stops the test at the first model rule the tester sees broken.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_P(FolderTreeModelTest, RowsFollowTheTreeAsFoldersComeAndGo) {
    QTreeView view;
    view.setModel(&model);
    view.expandAll();
    ASSERT_EQ(model.rowCount(), 2); // the root and folder 20 beside it
    const QModelIndex root = model.index(0, 0);
    EXPECT_EQ(model.nodeOf(root), tree.find(0));
    // The root holds "a" and "c"; sorting puts "c" at row 1.
    ASSERT_EQ(model.rowCount(root), 2);
    EXPECT_EQ(model.data(model.index(1, 0, root)).toString(), "c");
    // Whoever changes the tree, the views follow: the tester checks every step.
    TFolderNode* added = AddFolderNode(tree, tree.find(22), 30, QDateTime::currentDateTime());
    ASSERT_NE(added, nullptr);
    // The new folder 30 appears under "b" at once, with no reload.
    EXPECT_EQ(model.parent(model.indexOf(added)), model.indexOf(tree.find(22)));
    EXPECT_EQ(AddFolderNode(tree, tree.find(22), 30, QDateTime::currentDateTime()), nullptr); // the id is taken
    // Removing "a" also takes "b" and folder 30 with it, which leaves "c" as the root's only
    // child.
    tree.remove(tree.find(21));
    EXPECT_EQ(model.rowCount(root), 1);
    EXPECT_EQ(tree.find(30), nullptr);
    model.beginReload();
    LoadFolderTree(*c, tree, nullptr, nullptr);
    model.endReload();
    // Reloading from the database brings back "a", so the root has two children again.
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 2);
    LoadFolderTree(*c, tree, nullptr, nullptr); // without the bracket: one reset, one sort
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 2);
}

// Renaming "c" to "0 first" and sorting moves it to row 0. The view's current index and the
// expanded state of "a" must stay with their folders.
TEST_P(FolderTreeModelTest, TheSelectionFollowsItsFolderWhenTheTreeIsSorted) {
    QTreeView view;
    view.setModel(&model);
    view.expandAll();
    view.setCurrentIndex(model.indexOf(tree.find(23))); // "c", after "a"
    tree.find(23)->Data.Title = "0 first";
    tree.sortChildren(tree.find(0));
    EXPECT_EQ(tree.find(23)->row(), 0);
    EXPECT_EQ(model.nodeOf(view.currentIndex()), tree.find(23));
    EXPECT_TRUE(view.isExpanded(model.indexOf(tree.find(21))));
}

// setData only emits nameEdited and returns false. The shown name stays "b" until something stores
// the new one.
TEST_P(FolderTreeModelTest, ATypedNameIsHandedOnAndNotShownBeforeItIsStored) {
    QList<QPair<TFolderNode*, QString>> edits;
    QObject::connect(&model, &TFolderTreeModel::nameEdited, [&edits](TFolderNode* node, const QString& typed) {
        edits.append({node, typed});
    });
    const QModelIndex at = model.indexOf(tree.find(22));
    EXPECT_TRUE(model.flags(at).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(model.setData(at, "typed"));
    ASSERT_EQ(edits.size(), 1);
    EXPECT_EQ(edits[0].first, tree.find(22));
    EXPECT_EQ(edits[0].second, "typed");
    EXPECT_EQ(model.data(at).toString(), "b");
}

TEST_P(FolderTreeModelTest, PicturesOfTheLevelsOrOfTheFolders) {
    for (int i = 0; i < 7; ++i)
        EXPECT_FALSE(QxPicture(i).pixmap(16, 16).isNull()) << i;
    for (int i : {0, 1, 3, 5, 11, 13})
        EXPECT_FALSE(FolderPicture(i).pixmap(16, 16).isNull()) << i;
    // The first and last level pictures must differ.
    EXPECT_NE(QxPicture(0).cacheKey(), QxPicture(6).cacheKey());

    ResetTreeQx(tree);
    SetNodeQxOnly(tree.find(21), TQXLevel::QxEdit);
    SetNodeQxOnly(tree.find(22), TQXLevel::QxInherited);
    // Called after the levels are set and before the decorations are read.
    model.levelsChanged();
    EXPECT_EQ(picture(21), QxPicture(1).cacheKey());
    EXPECT_EQ(picture(22), QxPicture(5).cacheKey());
    EXPECT_EQ(picture(23), QxPicture(6).cacheKey());

    // Once the level view is off, each folder shows a folder picture instead.
    model.setShowQx(false);
    EXPECT_EQ(picture(0), FolderPicture(0).cacheKey());
    EXPECT_EQ(picture(20), FolderPicture(11).cacheKey());
    EXPECT_EQ(picture(21), FolderPicture(5).cacheKey());
    AddFolderNode(tree, tree.find(20), 40, QDateTime::currentDateTime());
    // Giving folder 20 a child changes its picture from 11 to 13.
    EXPECT_EQ(picture(20), FolderPicture(13).cacheKey());
}

TEST_P(FolderTreeModelTest, AFoldersListFillsTheListAndReadsBackWhole) {
    exec("insert into czy(userid,unitid,loginname,username) values(7,1,'ann','Ann')");
    exec("insert into czy(userid,unitid,loginname,username) values(8,1,'bo',?)", {QString::fromUtf8("博")});
    addQx(7, 21, 4);
    addQx(8, 21, 9);
    QListWidget list;
    // LoadFolderQxList must clear this leftover item.
    new QListWidgetItem("left over", &list);
    LoadFolderQxList(list, *c, 21, -1);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.currentRow(), 0);
    QStringList names{list.item(0)->text(), list.item(1)->text()};
    // The list's order is not fixed, so the names are sorted before they are compared.
    names.sort();
    EXPECT_EQ(names, (QStringList{"Ann", QString::fromUtf8("博")}));
    const QList<TQxFolder> entries = FolderQxListOf(list);
    ASSERT_EQ(entries.size(), 2);
    for (const TQxFolder& entry : entries)
        EXPECT_EQ(entry.Qx, entry.UserID == 7 ? TQXLevel::QxEdit : TQXLevel::QxFull);
}

// Each test runs once on SQLite and once on MariaDB, named by EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, FolderTreeModelTest, ::testing::Values(TEngine::SQLite, TEngine::MariaDB),
                         EngineName);

} // namespace
