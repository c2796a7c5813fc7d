#pragma once

#include "db/DBTypes.h"

#include <QDialog>
#include <QStringList>

#include <memory>
#include <vector>

namespace Ui {
class frmVarEditor;
}

class QTreeWidgetItem;
class TConnInfo;
class TMyTreeview;
class TPropertyEditLink;

// The variable editor ("Var Editor"): one row per line of its VarList with name, type, value and hint. Moving to a
// row opens its value for editing with the control of its type, unless the row is read-only; changed names are
// shown bold. OK checks the values and, when all pass, puts the rows back into VarList; Cancel leaves VarList as it
// was given.
class TfrmVarEditor : public QDialog {
    Q_OBJECT
public:
    enum TDialogResult { DRNone, DROK };

    explicit TfrmVarEditor(QWidget* parent = nullptr);
    ~TfrmVarEditor() override;

    // The editor's own variable lines: the caller fills them before showing the editor and reads them after OK.
    QStringList VarList;
    // DROK once OK has accepted the values.
    TDialogResult dialogResult() const { return FDialogResult; }

    // Refills the grid from VarList, one row per line in order.
    void LoadVarToTree();
    // The edit in progress, if any.
    TPropertyEditLink& editLink() const { return *FEditLink; }

protected:
    void showEvent(QShowEvent* event) override;
    void customEvent(QEvent* event) override;

private:
    void treeFocusChanged(QTreeWidgetItem* current);
    void clickCell(QTreeWidgetItem* node, int column);
    // Starts editing the value of the row (nothing for a read-only row or a type without editor).
    void editRow(QTreeWidgetItem* node);
    void placeEditor();
    void btnOKClick();

    std::unique_ptr<Ui::frmVarEditor> ui;
    std::unique_ptr<TPropertyEditLink> FEditLink;
    std::vector<std::unique_ptr<TVarInfo>> FVars; // the variables of the rows
    int FGeneration = 0;                          // counts the fillings of the grid
    TDialogResult FDialogResult = DRNone;
};

// The "Database Settings" command: the editor on a copy of the connection's variables; after OK, when lines are
// marked changed, their values are saved (SaveVarList) and become the connection's list. A database error is shown
// in an error box and leaves the connection's list as it was.
void ShowDatabaseSettings(QWidget* parent, TConnInfo& c);
