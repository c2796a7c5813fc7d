/*
 * Tests two Qt controls. The combo box keeps one data pointer per item: pointers handed to
 * MyAddItem stay the caller's, while MyAddItemString and MyAddStrings store records whose value
 * and reference the getters read back, and an index outside the list gives null or empty. The tree
 * view adds nodes under a parent or beside a sibling, counts, selects and checks them. With its
 * default options it makes captions editable and shows a cut caption in full as a tool tip. Each
 * test builds its own controls, so no test depends on another.
 */
#include "support/ui/MyControls.h"
#include "common/Printers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolTip>

namespace {

// ---------------------------------------------------------------------------------------------------------------
// TMyComboboxEx

// An object of the caller's that notices when it is freed.
struct TOwnedByCaller {
    // Set to true by the destructor; the flag lives in the test, so it can still be read after the
    // object is gone.
    bool* freed;
    ~TOwnedByCaller() { *freed = true; }
};

TEST(MyComboboxEx, ItemDataOutsideTheListIsNone) {
    TMyComboboxEx box;
    int a = 1, b = 2;
    box.MyAddItem("a", &a);
    box.MyAddItem("b", &b);
    EXPECT_EQ(box.MyGetItemData(0), &a);
    EXPECT_EQ(box.MyGetItemData(1), &b);
    // -1 lies before the list and 2 and 3 after it; each gives a null pointer and an empty value
    // and reference.
    for (int index : {-1, 2, 3}) {
        EXPECT_EQ(box.MyGetItemData(index), nullptr) << index;
        EXPECT_EQ(box.MyGetItemValue(index), "") << index;
        EXPECT_EQ(box.MyGetItemRefValue(index), "") << index;
    }
}

TEST(MyComboboxEx, TheCallersObjectsOutliveClearAndTheControl) {
    bool freed = false;
    std::unique_ptr<TOwnedByCaller> object(new TOwnedByCaller{&freed});
    {
        TMyComboboxEx box;
        box.MyAddItem("mine", object.get());
        box.MyAddItemString("own", "v", "r");
        // MyClear empties the list but leaves the caller's object alone; the object is then added
        // again, to check that destroying the box does not free it either.
        box.MyClear();
        EXPECT_EQ(box.count(), 0);
        EXPECT_FALSE(freed);
        box.MyAddItem("mine again", object.get());
    }
    EXPECT_FALSE(freed);
    // Only the unique_ptr frees the object, so ownership stayed with the test all along.
    object.reset();
    EXPECT_TRUE(freed);
}

TEST(MyComboboxEx, ACallersObjectIsNeverReadAsARecord) {
    TMyComboboxEx box;
    TMyItemData lookalike{"x", "value", "ref"};
    // Although lookalike is a TMyItemData with a value and a reference set, item 0 gives both as
    // empty. Only records that the box made itself through MyAddItemString are read as records.
    box.MyAddItem("caller's", &lookalike);
    box.MyAddItemString("own", "v", "r");
    EXPECT_EQ(box.MyGetItemValue(0), "");
    EXPECT_EQ(box.MyGetItemRefValue(0), "");
    EXPECT_EQ(box.MyGetItemValue(1), "v");
    EXPECT_EQ(box.MyGetItemRefValue(1), "r");
    // The record stored by MyAddItemString keeps the caption too, in ItemCaption.
    EXPECT_EQ(static_cast<TMyItemData*>(box.MyGetItemData(1))->ItemCaption, "own");
}

TEST(MyComboboxEx, AddingSelectsNothingAndKeepsTheTypedText) {
    TMyComboboxEx box;
    box.setEditable(true);
    box.setEditText("typed");
    int a = 1;
    box.MyAddItem("a", &a);
    box.MyAddItemString("b", "v", "r");
    // Adding items leaves currentIndex at -1 and the typed text untouched. The current-item
    // getters therefore give empty until an index is chosen, as the switch to index 1 shows.
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_EQ(box.currentText(), "typed");
    EXPECT_EQ(box.MyGetCurItemValue(), "");
    EXPECT_EQ(box.MyGetCurItemRefValue(), "");
    box.setCurrentIndex(1);
    EXPECT_EQ(box.MyGetCurItemValue(), "v");
    EXPECT_EQ(box.MyGetCurItemRefValue(), "r");
}

TEST(MyComboboxEx, EnterAddsNoEntryWithoutData) {
    TMyComboboxEx box;
    box.setEditable(true);
    int a = 1;
    box.MyAddItem("a", &a);
    box.setEditText("new text");
    // Return in the line edit of an editable QComboBox would normally insert the typed text as an
    // item; the count staying at 1 shows that the box adds no item without data.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(box.lineEdit(), &enter);
    EXPECT_EQ(box.count(), 1);
    EXPECT_EQ(box.currentText(), "new text");
}

// One call of MyAddStrings: the input lines, the filter, whether to select the first item, and a
// caption to put first, followed by the expected captions, values, references and current index.
struct AddStringsCase {
    const char* label;
    QStringList lines;
    QString filter;
    bool selectFirst;
    QString defaultCaption;
    QStringList captions, values, refs;
    // -1 when no item is current.
    int current;
};

class MyAddStringsTest : public ::testing::TestWithParam<AddStringsCase> {};

TEST_P(MyAddStringsTest, FillsCaptionsValuesAndReferences) {
    const AddStringsCase& c = GetParam();
    TMyComboboxEx box;
    // This earlier item appears in none of the expected lists, so MyAddStrings empties the box
    // before filling it.
    box.MyAddItemString("earlier", "e", "e");
    box.MyAddStrings(c.lines, c.filter, c.selectFirst, c.defaultCaption);
    QStringList captions, values, refs;
    for (int i = 0; i < box.count(); ++i) {
        captions.append(box.itemText(i));
        values.append(box.MyGetItemValue(i));
        refs.append(box.MyGetItemRefValue(i));
    }
    EXPECT_EQ(captions, c.captions);
    EXPECT_EQ(values, c.values);
    EXPECT_EQ(refs, c.refs);
    EXPECT_EQ(box.currentIndex(), c.current);
}

// Each line is split at its commas. The first piece is the caption and the second the value; the
// third, if any, is the reference, and with two pieces the reference repeats the value. Pieces
// after the third are dropped, and no piece is trimmed. The filter matches the reference without
// regard to letter case: "group" keeps "Group" and "GROUP" but drops "other". A default caption
// comes first with an empty value and reference, and it stays even under a filter. Selecting the
// first item gives index 0, or -1 when nothing is left.
INSTANTIATE_TEST_SUITE_P(
    Lines, MyAddStringsTest,
    ::testing::Values(
        AddStringsCase{"TwoPiecesValueIsReference",
                       {"Alpha,1", "Beta,2"},
                       "",
                       false,
                       "",
                       {"Alpha", "Beta"},
                       {"1", "2"},
                       {"1", "2"},
                       -1},
        AddStringsCase{
            "ThreePieces", {"Alpha,1,x", "Beta,2,y,extra"}, "", true, "", {"Alpha", "Beta"}, {"1", "2"}, {"x", "y"}, 0},
        AddStringsCase{"PiecesAreNotTrimmed", {" Alpha , 1 ,x "}, "", false, "", {" Alpha "}, {" 1 "}, {"x "}, -1},
        AddStringsCase{"FilterIgnoresLetterCase",
                       {"Alpha,1,Group", "Beta,2,other", "Gamma,3,GROUP"},
                       "group",
                       true,
                       "",
                       {"Alpha", "Gamma"},
                       {"1", "3"},
                       {"Group", "GROUP"},
                       0},
        AddStringsCase{
            "FilterOnTwoPieceLinesUsesTheValue", {"Alpha,a", "Beta,b"}, "B", false, "", {"Beta"}, {"b"}, {"b"}, -1},
        AddStringsCase{"DefaultCaptionComesFirstAndPassesTheFilter",
                       {"Alpha,1,g", "Beta,2,h"},
                       "g",
                       true,
                       "(all)",
                       {"(all)", "Alpha"},
                       {"", "1"},
                       {"", "g"},
                       0},
        AddStringsCase{"NoCommaGivesEmptyValues", {"Lonely"}, "", false, "", {"Lonely"}, {""}, {""}, -1},
        AddStringsCase{"NothingToSelect", {"Alpha,1,x"}, "y", true, "", {}, {}, {}, -1}),
    [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------------------------------------------
// TMyTreeview

class MyTreeviewTest : public ::testing::Test {
protected:
    // top1 (a, b), top2 (c (d))
    void SetUp() override {
        // Both argument orders of QirAddNode are used. With the data before the caption, the node
        // becomes the last child of the given node (b under top1). With the caption before the
        // data, it is added beside the given node, so top2 lands at the top level next to top1.
        // QirAddChildNode always puts the node under the given one.
        top1 = tree.QirAddNode(nullptr, &data[0], "top1");
        a = tree.QirAddChildNode(top1, "a", &data[1]);
        b = tree.QirAddNode(top1, &data[2], "b");
        top2 = tree.QirAddNode(top1, "top2", &data[3]);
        c = tree.QirAddNode(top2, &data[4], "c");
        d = tree.QirAddChildNode(c, "d", &data[5]);
    }
    // Gives the captions of parent's children in order, or of the top-level nodes when parent is
    // null. The count comes from QirGetNodeCount, so that method is checked as well.
    static QStringList texts(const QTreeWidgetItem* parent, const TMyTreeview& tree) {
        QStringList out;
        const int n = tree.QirGetNodeCount(parent);
        for (int i = 0; i < n; ++i)
            out.append(parent ? parent->child(i)->text(0) : tree.topLevelItem(i)->text(0));
        return out;
    }

    TMyTreeview tree;
    // Each node gets its own slot, so data pointers can be told apart by address.
    int data[8] = {};
    QTreeWidgetItem *top1 = nullptr, *a = nullptr, *b = nullptr, *top2 = nullptr, *c = nullptr, *d = nullptr;
};

TEST_F(MyTreeviewTest, NodesGoWhereTheirFormSays) {
    EXPECT_EQ(texts(nullptr, tree), QStringList({"top1", "top2"}));
    EXPECT_EQ(texts(top1, tree), QStringList({"a", "b"}));
    EXPECT_EQ(texts(top2, tree), QStringList({"c"}));
    EXPECT_EQ(TMyTreeview::QirGetNodeData(b), &data[2]);
    EXPECT_EQ(TMyTreeview::QirGetNodeData(top2), &data[3]);

    // The second form adds beside the sibling: a last child of the sibling's parent.
    QTreeWidgetItem* e = tree.QirAddNode(a, "e", &data[6]);
    EXPECT_EQ(e->parent(), top1);
    EXPECT_EQ(texts(top1, tree), QStringList({"a", "b", "e"}));
    // A null sibling with the caption-first form adds the node at the top level, after top2.
    QTreeWidgetItem* top3 = tree.QirAddNode(static_cast<QTreeWidgetItem*>(nullptr), "top3", &data[7]);
    EXPECT_EQ(top3->parent(), nullptr);
    EXPECT_EQ(texts(nullptr, tree), QStringList({"top1", "top2", "top3"}));
}

TEST_F(MyTreeviewTest, InsertGoesJustBeforeTheSibling) {
    // QirInsertNode puts the new node just before the given sibling and under the same parent.
    // Before top1 it goes first at the top level. With no sibling it adds nothing and returns
    // null, so the top level still counts 3.
    QTreeWidgetItem* beforeB = tree.QirInsertNode(b, "before b", nullptr);
    EXPECT_EQ(beforeB->parent(), top1);
    EXPECT_EQ(texts(top1, tree), QStringList({"a", "before b", "b"}));
    tree.QirInsertNode(top1, "first", nullptr);
    EXPECT_EQ(texts(nullptr, tree), QStringList({"first", "top1", "top2"}));
    EXPECT_EQ(tree.QirGetFirstNode()->text(0), "first");
    EXPECT_EQ(tree.QirInsertNode(nullptr, "nowhere", nullptr), nullptr);
    EXPECT_EQ(tree.QirGetNodeCount(), 3);
}

// Without an argument, or with null, the count is of top-level nodes; with a node it counts only
// direct children, so c counts d and d counts none.
TEST_F(MyTreeviewTest, CountsChildrenOfTheRootOrOfANode) {
    EXPECT_EQ(tree.QirGetNodeCount(), 2);
    EXPECT_EQ(tree.QirGetNodeCount(nullptr), 2);
    EXPECT_EQ(tree.QirGetNodeCount(top1), 2);
    EXPECT_EQ(tree.QirGetNodeCount(c), 1);
    EXPECT_EQ(tree.QirGetNodeCount(d), 0);
    TMyTreeview empty;
    EXPECT_EQ(empty.QirGetFirstNode(), nullptr);
    EXPECT_EQ(empty.QirGetNodeCount(), 0);
}

TEST_F(MyTreeviewTest, HasParentCountsTheNodeItselfAndItsAncestorsOnly) {
    struct Case {
        QTreeWidgetItem* node;
        QTreeWidgetItem* ancestor;
        bool expected;
    };
    // A node counts as its own ancestor. d lies under c, and c under top2, so both are its
    // ancestors, while top1 is not, since top2 is a top-level node. A null on either side gives
    // false.
    for (const Case& k : {Case{a, a, true}, Case{top1, top1, true}, Case{a, top1, true}, Case{d, top2, true},
                          Case{d, c, true}, Case{top1, top2, false}, Case{top1, a, false}, Case{a, b, false},
                          Case{d, top1, false}, Case{a, nullptr, false}, Case{nullptr, a, false}}) {
        EXPECT_EQ(TMyTreeview::QirHasParent(k.node, k.ancestor), k.expected)
            << (k.node ? k.node->text(0).toStdString() : "none") << " / "
            << (k.ancestor ? k.ancestor->text(0).toStdString() : "none");
    }
}

TEST_F(MyTreeviewTest, SelectedIsTheFocusedNodeElseTheFirstSelectedInTreeOrder) {
    EXPECT_EQ(tree.QirGetSelected(), nullptr);
    tree.setSelectionMode(QAbstractItemView::ExtendedSelection);
    d->setSelected(true);
    b->setSelected(true);
    // With the current index cleared, only the selection decides, and b comes before d in tree
    // order.
    tree.selectionModel()->clearCurrentIndex();
    EXPECT_EQ(tree.QirGetSelected(), b);
    // Once d is current, it is returned even though b, which comes earlier, is selected too.
    tree.setCurrentItem(d, 0, QItemSelectionModel::NoUpdate);
    EXPECT_EQ(tree.QirGetSelected(), d);
}

TEST_F(MyTreeviewTest, SetSelectedLeavesOnlyThatNodeSelectedAndFocused) {
    tree.setSelectionMode(QAbstractItemView::ExtendedSelection);
    a->setSelected(true);
    d->setSelected(true);
    tree.setCurrentItem(top2, 0, QItemSelectionModel::NoUpdate);
    // a and d drop out of the selection, and b replaces top2 as the current node.
    tree.QirSetSelected(b);
    EXPECT_EQ(tree.selectedItems(), QList<QTreeWidgetItem*>({b}));
    EXPECT_EQ(tree.currentItem(), b);

    // The only selected node only receives the focus: the selection does not change at all.
    tree.setCurrentItem(top1, 0, QItemSelectionModel::NoUpdate);
    int selectionChanges = 0;
    QObject::connect(&tree, &QTreeWidget::itemSelectionChanged, [&] { ++selectionChanges; });
    tree.QirSetSelected(b);
    // No itemSelectionChanged signal arrives: when b is already the only selected node,
    // QirSetSelected just moves the focus to it.
    EXPECT_EQ(selectionChanges, 0);
    EXPECT_EQ(tree.currentItem(), b);
    EXPECT_EQ(tree.selectedItems(), QList<QTreeWidgetItem*>({b}));

    // A null node changes neither the focus nor the selection.
    tree.QirSetSelected(nullptr);
    EXPECT_EQ(tree.currentItem(), b);
    EXPECT_EQ(tree.selectedItems(), QList<QTreeWidgetItem*>({b}));
}

TEST_F(MyTreeviewTest, AParentsCheckBoxFollowsItsChildren) {
    // Setting every state first gives each node a check box. After that, one checked child out of
    // two makes top1 partially checked, and both make it checked.
    for (QTreeWidgetItem* n : {top1, a, b})
        n->setCheckState(0, Qt::Unchecked);
    a->setCheckState(0, Qt::Checked);
    EXPECT_EQ(top1->checkState(0), Qt::PartiallyChecked);
    b->setCheckState(0, Qt::Checked);
    EXPECT_EQ(top1->checkState(0), Qt::Checked);
}

TEST_F(MyTreeviewTest, DefaultOptionsMakeCaptionsEditableAndKeepTheSelectionVisible) {
    EXPECT_FALSE(a->flags() & Qt::ItemIsEditable);
    // Before SetDefOptions captions are not editable. Afterwards existing and later nodes are; a
    // click on a selected node starts editing, and whole rows are selected. The inactive highlight
    // equals the active one, so the selection stays visible when the tree loses focus.
    tree.SetDefOptions();
    EXPECT_TRUE(a->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(tree.QirAddNode(nullptr, nullptr, "later")->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(tree.editTriggers() & QAbstractItemView::SelectedClicked);
    EXPECT_EQ(tree.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(tree.palette().color(QPalette::Inactive, QPalette::Highlight),
              tree.palette().color(QPalette::Active, QPalette::Highlight));
}

TEST_F(MyTreeviewTest, ACutCaptionShowsInFullAsToolTip) {
    tree.SetDefOptions();
    // At 150 pixels wide, top1 fits but the long caption is cut.
    tree.resize(150, 200); // the only column fills the width
    QTreeWidgetItem* longNode = tree.QirAddNode(nullptr, nullptr, "a caption far too long for its column");
    tree.show();
    // Processing events lets the shown tree lay out its items, so visualItemRect gives real
    // positions.
    QApplication::processEvents();

    // A caption that fits shows no tip; a cut one shows in full.
    const QPoint whole = tree.visualItemRect(top1).center();
    // A tool-tip help event goes straight to the viewport at the node's centre, as hovering there
    // would send it.
    QHelpEvent onWhole(QEvent::ToolTip, whole, tree.viewport()->mapToGlobal(whole));
    QApplication::sendEvent(tree.viewport(), &onWhole);
    EXPECT_FALSE(QToolTip::isVisible());

    const QPoint cut = tree.visualItemRect(longNode).center();
    QHelpEvent onCut(QEvent::ToolTip, cut, tree.viewport()->mapToGlobal(cut));
    QApplication::sendEvent(tree.viewport(), &onCut);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "a caption far too long for its column");
}

} // namespace
