/*
 * Implements three controls on Qt widgets. The combo box stores a data pointer with each entry and
 * tells its own TMyItemData records from a caller's objects by comparing addresses with
 * FOwnRecords. The tree stores a caller's pointer in column 0 of each node, adds, inserts and
 * selects nodes, and shows the full text of a cut caption as a tool tip once SetDefOptions has
 * turned hints on. The check group lays its boxes out in columns and reports each click by the
 * box's index. The order of steps in MyClear, and the FEditable and FShowHints flags set by
 * SetDefOptions, tie later calls to earlier ones.
 */
#include "MyControls.h"

#include "support/StrFunc.h"

#include <QGridLayout>
#include <QHelpEvent>
#include <QSignalBlocker>
#include <QToolTip>
#include <QTreeWidgetItemIterator>

#include <algorithm>

// ---------------------------------------------------------------------------------------------------------------
// TMyComboboxEx

TMyComboboxEx::TMyComboboxEx(QWidget* parent) : QComboBox(parent) {
    // Text typed into an editable box stays text: a new entry would have no data.
    setInsertPolicy(QComboBox::NoInsert);
}

TMyComboboxEx::~TMyComboboxEx() = default;

// Blocks all of the box's signals for the whole add, so the automatic selection and its undoing
// are never reported.
void TMyComboboxEx::appendEntry(const QString& caption, void* data) {
    const bool noneSelected = currentIndex() < 0;
    const QString typed = currentText();
    // The toolkit selects the first entry of an empty list by itself; the list keeps "nothing selected" (and the
    // text typed so far) until someone selects.
    const QSignalBlocker blocker(this);
    addItem(caption, QVariant::fromValue(data));
    // The selection is undone only when this add made one, that is, when the first entry goes into
    // an empty list. An entry that was already selected stays selected.
    if (noneSelected && currentIndex() >= 0) {
        setCurrentIndex(-1);
        if (isEditable())
            setEditText(typed);
    }
}

// Stores the pointer as given; the control takes no ownership of it.
void TMyComboboxEx::MyAddItem(const QString& caption, void* data) { appendEntry(caption, data); }

void TMyComboboxEx::MyAddItemString(const QString& caption, const QString& value, const QString& refValue) {
    // The record is stored before the entry is added, so the entry holds the address of the kept
    // record. The unique_ptr keeps that address fixed when the vector grows.
    FOwnRecords.push_back(std::make_unique<TMyItemData>(TMyItemData{caption, value, refValue}));
    appendEntry(caption, FOwnRecords.back().get());
}

void TMyComboboxEx::MyAddStrings(const QStringList& lines, const QString& filter, bool selectFirst,
                                 const QString& defaultCaption) {
    MyClear();
    if (!defaultCaption.isEmpty())
        MyAddItemString(defaultCaption, QString(), QString());
    for (const QString& line : lines) {
        // For "A4,9" the value and the reference value are both "9". For "A4,9,ISO" the reference
        // value is "ISO", which a filter "iso" keeps.
        const QStringList pieces = SplitStr(line, QStringLiteral(","), false);
        const QString value = pieces.value(1);
        const QString refValue = pieces.size() >= 3 ? pieces.at(2) : value;
        if (!filter.isEmpty() && refValue.compare(filter, Qt::CaseInsensitive) != 0)
            continue;
        MyAddItemString(pieces.value(0), value, refValue);
    }
    // When a default caption was given, index 0 is that entry. Without selectFirst, nothing stays
    // selected because appendEntry never selects.
    if (selectFirst && count() > 0)
        setCurrentIndex(0);
}

void TMyComboboxEx::MyClear() {
    // Removes the entries before freeing the records they point to, so no entry is left holding a
    // freed address.
    clear();
    FOwnRecords.clear();
}

void* TMyComboboxEx::MyGetItemData(int index) const {
    // The range check also covers a current index of -1 when nothing is selected. An entry added
    // with a null pointer also gives nullptr.
    if (index < 0 || index >= count())
        return nullptr;
    return itemData(index).value<void*>();
}

const TMyItemData* TMyComboboxEx::ownRecord(int index) const {
    const void* data = MyGetItemData(index);
    if (!data)
        return nullptr;
    // Only records of the control's own are read as such: a caller's object is of the caller's type.
    const auto own = std::find_if(FOwnRecords.cbegin(), FOwnRecords.cend(),
                                  [data](const std::unique_ptr<TMyItemData>& r) { return r.get() == data; });
    // A caller's pointer matches no record and gives nullptr, so its object is never read as a
    // TMyItemData.
    return own == FOwnRecords.cend() ? nullptr : own->get();
}

QString TMyComboboxEx::MyGetItemValue(int index) const {
    const TMyItemData* record = ownRecord(index);
    return record ? record->ItemValue : QString();
}

QString TMyComboboxEx::MyGetItemRefValue(int index) const {
    const TMyItemData* record = ownRecord(index);
    return record ? record->RefValue : QString();
}

// Gives an empty string when nothing is selected, because the index -1 fails the range check.
QString TMyComboboxEx::MyGetCurItemValue() const { return MyGetItemValue(currentIndex()); }

QString TMyComboboxEx::MyGetCurItemRefValue() const { return MyGetItemRefValue(currentIndex()); }

// ---------------------------------------------------------------------------------------------------------------
// TMyTreeview

TMyTreeview::TMyTreeview(QWidget* parent) : QTreeWidget(parent) {
    // Nodes use only column 0 for their caption and data.
    setColumnCount(1);
    // Selection by full rows, the focus frame across the row; a right click selects as the left one does.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    // A node under the mouse while something is dragged over it opens after a moment.
    setAutoExpandDelay(1000);
}

void* TMyTreeview::QirGetNodeData(const QTreeWidgetItem* node) {
    // Gives nullptr for a null node. Otherwise reads the role that makeNode filled.
    return node ? node->data(0, Qt::UserRole).value<void*>() : nullptr;
}

// FEditable is read when the node is made. Nodes that existed before SetDefOptions get the
// editable flag from the loop in SetDefOptions instead.
QTreeWidgetItem* TMyTreeview::makeNode(const QString& text, void* data) const {
    auto* node = new QTreeWidgetItem;
    node->setText(0, text);
    node->setData(0, Qt::UserRole, QVariant::fromValue(data));
    // A parent's check box follows its children's.
    Qt::ItemFlags flags = node->flags() | Qt::ItemIsAutoTristate;
    if (FEditable)
        flags |= Qt::ItemIsEditable;
    node->setFlags(flags);
    return node;
}

QTreeWidgetItem* TMyTreeview::QirAddNode(QTreeWidgetItem* parent, void* data, const QString& text) {
    QTreeWidgetItem* node = makeNode(text, data);
    if (parent)
        parent->addChild(node);
    else
        addTopLevelItem(node);
    return node;
}

QTreeWidgetItem* TMyTreeview::QirAddNode(QTreeWidgetItem* sibling, const QString& text, void* data) {
    // Both overloads take the same three arguments; only their order (data before text, or text
    // before data) decides whether the first item is the parent or a sibling.
    return QirAddNode(sibling ? sibling->parent() : nullptr, data, text);
}

QTreeWidgetItem* TMyTreeview::QirAddChildNode(QTreeWidgetItem* parent, const QString& text, void* data) {
    return QirAddNode(parent, data, text);
}

QTreeWidgetItem* TMyTreeview::QirInsertNode(QTreeWidgetItem* sibling, const QString& text, void* data) {
    // Only a node of this tree is accepted as a sibling. The new node takes the sibling's index,
    // which moves the sibling down by one.
    if (!sibling || sibling->treeWidget() != this)
        return nullptr;
    QTreeWidgetItem* node = makeNode(text, data);
    if (QTreeWidgetItem* parent = sibling->parent())
        parent->insertChild(parent->indexOfChild(sibling), node);
    else
        insertTopLevelItem(indexOfTopLevelItem(sibling), node);
    return node;
}

// Gives nullptr for an empty tree.
QTreeWidgetItem* TMyTreeview::QirGetFirstNode() const { return topLevelItem(0); }

int TMyTreeview::QirGetNodeCount() const { return topLevelItemCount(); }

int TMyTreeview::QirGetNodeCount(const QTreeWidgetItem* node) const {
    return node ? node->childCount() : topLevelItemCount();
}

QTreeWidgetItem* TMyTreeview::QirGetSelected() const {
    if (QTreeWidgetItem* focused = currentItem())
        return focused;
    // The iterator needs a non-const tree. With the Selected flag it stops at the first selected
    // node, or yields nullptr when no node is selected.
    QTreeWidgetItemIterator it(const_cast<TMyTreeview*>(this), QTreeWidgetItemIterator::Selected);
    return *it;
}

bool TMyTreeview::QirHasParent(const QTreeWidgetItem* node, const QTreeWidgetItem* ancestor) {
    if (!ancestor)
        return false;
    // The walk starts at the node itself, so a node counts as its own ancestor. A null node gives
    // false.
    for (const QTreeWidgetItem* n = node; n; n = n->parent())
        if (n == ancestor)
            return true;
    return false;
}

void TMyTreeview::QirSetSelected(QTreeWidgetItem* node) {
    if (!node)
        return;
    const QList<QTreeWidgetItem*> selected = selectedItems();
    // When the node already is the only selected one, the selection is left untouched, so no
    // selection change is reported.
    if (selected.size() != 1 || selected.first() != node) {
        clearSelection();
        selectionModel()->clearCurrentIndex();
        node->setSelected(true);
    }
    // NoUpdate makes the node current without the selection model adding or removing anything, so
    // the selection set above stays as it is.
    setCurrentItem(node, 0, QItemSelectionModel::NoUpdate);
}

void TMyTreeview::SetDefOptions() {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    // Editing starts with a click on a node that is already selected, or with the platform's edit
    // key.
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    FEditable = true;
    // Existing nodes get the editable flag here; FEditable makes later nodes editable too.
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        (*it)->setFlags((*it)->flags() | Qt::ItemIsEditable);
    // The selection keeps its colours while another control has the focus.
    QPalette p = palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        p.setColor(QPalette::Inactive, role, p.color(QPalette::Active, role));
    setPalette(p);
    // Turns on the tool tip path in viewportEvent.
    FShowHints = true;
}

bool TMyTreeview::viewportEvent(QEvent* event) {
    if (FShowHints && event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        // A node's own tool tip goes first; otherwise a caption that its column cuts shows in full.
        if (index.isValid() && !index.data(Qt::ToolTipRole).isValid()) {
            const QRect rect = visualRect(index);
            QStyleOptionViewItem option;
            initViewItemOption(&option);
            // The delegate's preferred width is compared with the cell's width. For example, a
            // caption needing 180 pixels in a 120-pixel cell shows its full text; one needing 100
            // pixels shows no tool tip.
            const int needed = itemDelegateForIndex(index)->sizeHint(option, index).width();
            if (needed > rect.width())
                QToolTip::showText(help->globalPos(), index.data(Qt::DisplayRole).toString(), viewport(), rect);
            else
                QToolTip::hideText();
            // The event counts as handled in both cases, so the base class shows no tool tip of
            // its own for this cell.
            return true;
        }
    }
    return QTreeWidget::viewportEvent(event);
}

// ---------------------------------------------------------------------------------------------------------------
// TMyCheckGroup

TMyCheckGroup::TMyCheckGroup(QWidget* parent) : QGroupBox(parent) { setLayout(new QGridLayout(this)); }

QStringList TMyCheckGroup::items() const {
    QStringList captions;
    for (const QCheckBox* box : FBoxes)
        captions.append(box->text());
    return captions;
}

void TMyCheckGroup::setItems(const QStringList& captions) {
    for (QCheckBox* box : FBoxes)
        delete box;
    FBoxes.clear();
    for (const QString& caption : captions) {
        // The captured index is the box's position in FBoxes, so the index sent by itemChanged
        // matches box(index). clicked comes only from a click, never from setChecked.
        auto* box = new QCheckBox(caption, this);
        const int index = int(FBoxes.size());
        connect(box, &QCheckBox::clicked, this, [this, index](bool checked) { emit itemChanged(index, checked); });
        FBoxes.push_back(box);
    }
    layOut();
}

void TMyCheckGroup::setColumns(int columns) {
    // A value below 1, such as 0, becomes 1.
    FColumns = qMax(1, columns);
    layOut();
}

// Top to bottom, then the next column, as many rows as the items need.
void TMyCheckGroup::layOut() {
    auto* grid = static_cast<QGridLayout*>(layout());
    // With 7 boxes in 3 columns, rows = (7 + 2) / 3 = 3. Box 4 goes to row 1, column 1, and box 6
    // goes to row 0, column 2.
    const int rows = (count() + FColumns - 1) / FColumns;
    for (int i = 0; i < count(); ++i)
        grid->addWidget(FBoxes[size_t(i)], i % qMax(1, rows), i / qMax(1, rows));
}

QCheckBox* TMyCheckGroup::box(int index) const {
    // Gives nullptr for an index out of range.
    return index >= 0 && index < count() ? FBoxes[size_t(index)] : nullptr;
}

// Gives false for an index out of range.
bool TMyCheckGroup::isChecked(int index) const { return box(index) && box(index)->isChecked(); }

// Does nothing for an index out of range.
void TMyCheckGroup::setChecked(int index, bool checked) {
    if (QCheckBox* b = box(index))
        b->setChecked(checked);
}

// Clicks never change the mark because nextCheckState is overridden to do nothing.
TMyCheckBox::TMyCheckBox(QWidget* parent) : QCheckBox(parent) {}
