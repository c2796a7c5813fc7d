#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

#include <memory>
#include <vector>

// The record that TMyComboboxEx makes for an entry added with text values.
struct TMyItemData {
    QString ItemCaption;
    QString ItemValue;
    QString RefValue;
};

// A drop-down list whose entries each carry a data pointer beside their caption (in the entry's Qt::UserRole).
// Entries added with MyAddItem point at objects of the caller's, which the control never frees; entries added with
// MyAddItemString or MyAddStrings carry a TMyItemData record of the control's own, freed by MyClear and with the
// control. The list is never sorted, and typed text is never inserted as a new entry, so that every entry keeps its
// data. Adding entries never selects one by itself.
class TMyComboboxEx : public QComboBox {
    Q_OBJECT
public:
    explicit TMyComboboxEx(QWidget* parent = nullptr);
    ~TMyComboboxEx() override;

    void MyAddItem(const QString& caption, void* data);
    void MyAddItemString(const QString& caption, const QString& value, const QString& refValue);
    // Refills the list from lines "caption,value[,reference value]": with a default caption that entry comes first
    // (empty values); with a filter only lines whose reference value equals it (letter case aside) are taken; a
    // line without a reference value has its value as reference value, a line without a comma empty values.
    void MyAddStrings(const QStringList& lines, const QString& filter, bool selectFirst, const QString& defaultCaption);
    void MyClear();

    // The entry's data pointer; nullptr for an index out of range.
    void* MyGetItemData(int index) const;
    // The values of the entry's own record; empty out of range and for entries that carry a caller's object.
    QString MyGetItemValue(int index) const;
    QString MyGetItemRefValue(int index) const;
    QString MyGetCurItemValue() const;
    QString MyGetCurItemRefValue() const;

private:
    void appendEntry(const QString& caption, void* data);
    const TMyItemData* ownRecord(int index) const;

    std::vector<std::unique_ptr<TMyItemData>> FOwnRecords;
};

// A tree whose nodes carry a text and a data pointer of the caller's (in column 0, Qt::UserRole); the tree never
// frees the objects pointed at.
class TMyTreeview : public QTreeWidget {
    Q_OBJECT
public:
    explicit TMyTreeview(QWidget* parent = nullptr);

    // A last child under the parent (under the root when there is none).
    QTreeWidgetItem* QirAddNode(QTreeWidgetItem* parent, void* data, const QString& text);
    // A last child under the sibling's parent (under the root when there is no sibling or it is a top node).
    QTreeWidgetItem* QirAddNode(QTreeWidgetItem* sibling, const QString& text, void* data);
    QTreeWidgetItem* QirAddChildNode(QTreeWidgetItem* parent, const QString& text, void* data);
    // A new node just before the sibling; nullptr when there is no sibling.
    QTreeWidgetItem* QirInsertNode(QTreeWidgetItem* sibling, const QString& text, void* data);
    QTreeWidgetItem* QirGetFirstNode() const;
    int QirGetNodeCount() const;
    // The number of children of the node (of the root for nullptr).
    int QirGetNodeCount(const QTreeWidgetItem* node) const;
    // The focused node, or the first selected node (in tree order) when none has the focus.
    QTreeWidgetItem* QirGetSelected() const;
    // True when the ancestor is the node itself or one of its parents.
    static bool QirHasParent(const QTreeWidgetItem* node, const QTreeWidgetItem* ancestor);
    // Makes the node the only selected node and the focused one; a node that already is the only selected one only
    // receives the focus. Nothing for nullptr.
    void QirSetSelected(QTreeWidgetItem* node);
    // Node captions editable by a click on the selected node (after the toolkit's short delay, which keeps a double
    // click from starting an edit), the selection shown in full rows also while the tree has no focus, and the
    // full text of a cut caption as a tool tip.
    void SetDefOptions();

    static void* QirGetNodeData(const QTreeWidgetItem* node);

protected:
    bool viewportEvent(QEvent* event) override;

private:
    QTreeWidgetItem* makeNode(const QString& text, void* data) const;

    bool FEditable = false;
    bool FShowHints = false;
};

// A check box that never changes its own mark: a click (mouse or space bar) only reports clicked(), and the owner
// decides, after asking if it must, whether the mark changes (setChecked).
class TMyCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TMyCheckBox(QWidget* parent = nullptr);

protected:
    void nextCheckState() override {}
};

// A group of check boxes laid out in columns, filled from the item captions (designer: the "items" property). Any box
// may be checked; a click reports itemChanged(index, checked), and a box set from code reports nothing, so that the
// owner decides what a click means (for example that only one box may be checked).
class TMyCheckGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(QStringList items READ items WRITE setItems)
    Q_PROPERTY(int columns READ columns WRITE setColumns)

public:
    explicit TMyCheckGroup(QWidget* parent = nullptr);

    QStringList items() const;
    void setItems(const QStringList& captions);
    int columns() const { return FColumns; }
    void setColumns(int columns);

    int count() const { return int(FBoxes.size()); }
    QCheckBox* box(int index) const;
    bool isChecked(int index) const;
    // Sets the mark without reporting it.
    void setChecked(int index, bool checked);

signals:
    void itemChanged(int index, bool checked);

private:
    void layOut();

    std::vector<QCheckBox*> FBoxes;
    int FColumns = 1;
};
