#pragma once

#include "db/DBTypes.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStyledItemDelegate>

class QTreeWidgetItem;
class QWidget;
class TMyTreeview;

// The columns of the variable grid.
enum TVarColumn { vcName = 0, vcType = 1, vcValue = 2, vcHint = 3 };

// The variable that a grid row carries (nullptr for a row without one).
TVarInfo* VarOfNode(const QTreeWidgetItem* node);
// Shows a variable in its row: name, type name, value and hint; a read-only row grey, any other black with its name
// bold when the value was changed.
void ShowVarNode(QTreeWidgetItem* node, const TVarInfo& v);

// Rows of a fixed height with a line under each.
class TVarGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TVarGridDelegate(int rowHeight, QObject* parent = nullptr);
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int FRowHeight;
};

// How the grid edits one cell: a control made for the variable's type, laid over the cell, whose text becomes the
// variable's value when the edit ends. Keys in the control: Enter ends the edit, Escape cancels it, Up and Down
// (without Shift, Ctrl or Alt, while no list or calendar is dropped down) move the grid to the row above or below.
class TPropertyEditLink : public QObject {
    Q_OBJECT
public:
    explicit TPropertyEditLink(QObject* parent = nullptr);
    // Frees the control.
    ~TPropertyEditLink() override;

    // Frees a control left from an earlier edit and makes the one for the row's type, hidden, over the grid and
    // filled with the value. False for a row whose type has no editor (or whose date does not read as one).
    bool PrepareEdit(TMyTreeview* tree, QTreeWidgetItem* node, int column);
    // Shows the control and gives it the focus.
    bool BeginEdit();
    // Takes the control's text (at most 1024 characters) as the value when it differs, marking the variable
    // changed; hides the control and gives the focus back to the grid.
    bool EndEdit();
    // Hides the control, the value unchanged, and gives the focus back to the grid.
    bool CancelEdit();
    // The cell's place in the grid's viewport.
    QRect GetBounds() const;
    // Places the control over the cell: the column's horizontal bounds within the given vertical bounds.
    void SetBounds(QRect r);

    // An edit is in progress: the control is shown.
    bool editing() const;
    QTreeWidgetItem* node() const { return FNode; }
    QWidget* editor() const { return FEdit; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString editText() const;
    bool dropDownShown() const;
    void freeEdit();

    QPointer<QWidget> FEdit;
    TMyTreeview* FTree = nullptr;
    QTreeWidgetItem* FNode = nullptr;
    int FColumn = vcValue;
    bool FEditing = false;
};
