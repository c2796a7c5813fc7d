/*
 * Provides the variable grid's row helpers and its in-place editing. VarOfNode and ShowVarNode
 * link a row to its TVarInfo and write its four cells; TVarGridDelegate gives fixed-height rows
 * with a light rule under each. TPropertyEditLink makes one control per edit in the grid's
 * viewport, chosen by the variable's editor kind (line edit, editable combo box or date picker),
 * lays it over the value cell, and copies its text into the variable when the edit ends. Calls go
 * PrepareEdit, then BeginEdit, then EndEdit or CancelEdit; its event filter turns Return, Enter,
 * Escape, Up and Down into those steps or into row moves.
 */
#include "untVarEditors.h"

#include "schema/VarFunc.h"
#include "support/ui/MyControls.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

namespace {

// The longest text that an edit takes as a value.
constexpr int MaxEditText = 1024;

// Only these keys are handled by the edit link's filter; every other key reaches the control
// unchanged.
bool isControlKey(const QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

// Only Shift, Ctrl and Alt count; a key with just the keypad or Meta modifier is still plain.
bool plainKey(const QKeyEvent* e) {
    return (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
}

} // namespace

// The cast is unchecked, so every row's attached data must be a TVarInfo, as LoadVarToTree
// attaches through QirAddNode.
TVarInfo* VarOfNode(const QTreeWidgetItem* node) { return static_cast<TVarInfo*>(TMyTreeview::QirGetNodeData(node)); }

void ShowVarNode(QTreeWidgetItem* node, const TVarInfo& v) {
    node->setText(vcName, v.VName);
    node->setText(vcType, VarTypeName(v.VType));
    node->setText(vcValue, v.VValue);
    node->setText(vcHint, v.VInfo);
    // A read-only row is greyed; the others take the text colour of the skin in use, light on a dark one.
    for (int column = vcName; column <= vcHint; ++column)
        node->setData(column, Qt::ForegroundRole, v.ReadOnly ? QVariant(QBrush(Qt::gray)) : QVariant());
    // The bold font is derived from the grid's own font so that bold and plain names match in
    // size; a row not yet in a tree falls back to a default font.
    QFont font = node->treeWidget() ? node->treeWidget()->font() : QFont();
    font.setBold(!v.ReadOnly && v.Changed);
    node->setFont(vcName, font);
}

// ---------------------------------------------------------------------------------------------------------------
// TVarGridDelegate

TVarGridDelegate::TVarGridDelegate(int rowHeight, QObject* parent)
    : QStyledItemDelegate(parent), FRowHeight(rowHeight) {}

// The height is fixed whatever the content, for example 20 pixels as the variable editor passes;
// only the width comes from the base class.
QSize TVarGridDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return {QStyledItemDelegate::sizeHint(option, index).width(), FRowHeight};
}

void TVarGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    // Saving and restoring the painter keeps the light grey pen from affecting anything painted
    // afterwards.
    painter->save();
    painter->setPen(QColor(Qt::lightGray));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
}

// ---------------------------------------------------------------------------------------------------------------
// TPropertyEditLink

TPropertyEditLink::TPropertyEditLink(QObject* parent) : QObject(parent) {}

// Deleted at once rather than later; if the control was already destroyed along with its parent,
// the QPointer is null and the delete does nothing.
TPropertyEditLink::~TPropertyEditLink() { delete FEdit.data(); }

void TPropertyEditLink::freeEdit() {
    // Cleared even when there is no control, so editing() is false after any PrepareEdit.
    FEditing = false;
    if (!FEdit)
        return;
    FEdit->hide();
    // The control may be in the middle of one of its own events (a key that moved the grid).
    FEdit->deleteLater();
    FEdit = nullptr;
}

bool TPropertyEditLink::PrepareEdit(TMyTreeview* tree, QTreeWidgetItem* node, int column) {
    // The tree, row and column are stored even when no control is made, so node() and GetBounds
    // then refer to the new row.
    freeEdit();
    FTree = tree;
    FNode = node;
    FColumn = column;
    const TVarInfo* v = VarOfNode(node);
    // Called with a null tree, as when the grid is refilled, this only frees the old control and
    // returns false.
    if (!tree || !v)
        return false;
    QWidget* parent = tree->viewport();
    switch (VarEditorKind(v->VType)) {
    case TVarEditorKind::LineEdit:
        FEdit = new QLineEdit(v->VValue, parent);
        break;
    case TVarEditorKind::ComboBox: {
        auto* box = new QComboBox(parent);
        box->setEditable(true);
        // NoInsert keeps typed text out of the list; editText still returns it as the current
        // text.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->addItems(VarEditorItems(v->VType, v->VValue));
        box->setEditText(v->VValue);
        FEdit = box;
        break;
    }
    case TVarEditorKind::DatePicker: {
        const QDate date = QDate::fromString(v->VValue, VarDateFormat());
        // The earlier control is already freed here, so a value that does not read in the date
        // format leaves the row without an editor.
        if (!date.isValid())
            return false;
        auto* picker = new QDateEdit(parent);
        picker->setDisplayFormat(VarDateFormat());
        picker->setCalendarPopup(true);
        picker->setDate(date);
        FEdit = picker;
        break;
    }
    case TVarEditorKind::None:
        return false;
    }
    FEdit->setObjectName(QStringLiteral("qt_varedit"));
    FEdit->hide();
    // The viewport filter catches keys that reach the grid during the edit; the children are
    // filtered as well because keys land on the inner line edit of a combo box or date edit.
    parent->installEventFilter(this);
    FEdit->installEventFilter(this);
    for (QWidget* child : FEdit->findChildren<QWidget*>())
        child->installEventFilter(this);
    SetBounds(GetBounds());
    return true;
}

bool TPropertyEditLink::BeginEdit() {
    if (!FEdit)
        return false;
    FEditing = true;
    FEdit->show();
    FEdit->setFocus();
    // Selecting the whole text means the first key typed replaces the value.
    if (auto* line = qobject_cast<QLineEdit*>(FEdit.data()))
        line->selectAll();
    else if (auto* box = qobject_cast<QComboBox*>(FEdit.data()))
        box->lineEdit()->selectAll();
    return true;
}

QString TPropertyEditLink::editText() const {
    if (auto* box = qobject_cast<QComboBox*>(FEdit.data()))
        return box->currentText();
    if (auto* picker = qobject_cast<QDateEdit*>(FEdit.data()))
        return picker->text();
    if (auto* line = qobject_cast<QLineEdit*>(FEdit.data()))
        return line->text();
    return QString();
}

bool TPropertyEditLink::EndEdit() {
    if (!FEdit || !FEditing)
        return false;
    FEditing = false;
    if (TVarInfo* v = VarOfNode(FNode)) {
        // Text longer than the limit is cut, so 1500 typed characters keep the first 1024.
        const QString text = editText().left(MaxEditText);
        bool same = text == v->VValue;
        // A date written in another form of the same day stays as it was: passing through the cell changes nothing.
        if (auto* picker = qobject_cast<QDateEdit*>(FEdit.data()))
            same = same || picker->date() == QDate::fromString(v->VValue, VarDateFormat());
        // Only a real change marks the variable, and ShowVarNode redraws the row so its name turns
        // bold.
        if (!same) {
            v->VValue = text;
            v->Changed = true;
            ShowVarNode(FNode, *v);
        }
    }
    // The control is only hidden; it stays until the next PrepareEdit or the destructor frees it.
    FEdit->hide();
    if (FTree)
        FTree->setFocus();
    return true;
}

bool TPropertyEditLink::CancelEdit() {
    if (!FEdit || !FEditing)
        return false;
    FEditing = false;
    FEdit->hide();
    if (FTree)
        FTree->setFocus();
    return true;
}

// Horizontal bounds come from the column's header section, vertical ones from the row; with the
// widths 150 and 88 before it, the value column starts at x = 238 less the horizontal scroll.
QRect TPropertyEditLink::GetBounds() const {
    if (!FTree || !FNode)
        return {};
    const QRect row = FTree->visualItemRect(FNode);
    return {FTree->header()->sectionViewportPosition(FColumn), row.top(), FTree->header()->sectionSize(FColumn),
            row.height()};
}

// Only the top and height of r are used; left and width always come from the column.
void TPropertyEditLink::SetBounds(QRect r) {
    if (!FEdit || !FTree)
        return;
    const QRect cell = GetBounds();
    FEdit->setGeometry(cell.left(), r.top(), cell.width(), r.height());
}

bool TPropertyEditLink::editing() const { return FEdit && FEditing; }

// Used to give Up and Down back to an open list or calendar instead of moving rows.
bool TPropertyEditLink::dropDownShown() const {
    if (auto* box = qobject_cast<QComboBox*>(FEdit.data()))
        return box->view() && box->view()->isVisible();
    if (auto* picker = qobject_cast<QDateEdit*>(FEdit.data()))
        return picker->calendarPopup() && picker->calendarWidget() && picker->calendarWidget()->isVisible();
    return false;
}

bool TPropertyEditLink::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Only key events are handled; everything else passes untouched.
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    if (FTree && watched == FTree->viewport()) {
        // A key that the control leaves unused ends here; passed on, it would move the grid.
        return type != QEvent::ShortcutOverride && editing();
    }
    // Keys aimed at widgets other than the control or its descendants pass on.
    if (!editing() || (watched != FEdit && !FEdit->isAncestorOf(qobject_cast<QWidget*>(watched))))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!isControlKey(key))
        return false;
    const bool arrow = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down;
    // Up and Down with a modifier, or in a list or calendar that is dropped down, belong to the control.
    if (arrow && (!plainKey(key) || dropDownShown()))
        return false;
    if (type == QEvent::ShortcutOverride) {
        // The keys are the edit's, not the window's (Escape would otherwise close it).
        event->accept();
        return true;
    }
    // Escape is swallowed on press and acted on at release, so the press never reaches the dialog.
    if (type == QEvent::KeyRelease) {
        if (key->key() == Qt::Key_Escape)
            CancelEdit();
        return true;
    }
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        EndEdit();
        break;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // A fresh press without modifiers moves the grid's current row; the variable editor then
        // ends this edit and opens the new row.
        QKeyEvent press(QEvent::KeyPress, key->key(), Qt::NoModifier);
        QApplication::sendEvent(FTree, &press);
        break;
    }
    default:
        break;
    }
    return true;
}
