/*
 * Shows each line of VarList as a grid row backed by a TVarInfo that the dialog owns in FVars, and
 * opens the row's value in an overlaid control through TPropertyEditLink whenever the current row
 * changes. That opening is posted as an event stamped with FGeneration, so a request made for an
 * earlier filling of the grid is dropped. OK ends any open edit, checks every writable value
 * against its type, and only when all pass writes the rows back to VarList. ShowDatabaseSettings
 * runs the dialog on a copy of a connection's lines and saves them only after OK with changed
 * lines.
 */
#include "untVarEditor.h"

#include "ui_untVarEditor.h"

#include "db/ConnInfo.h"
#include "i18n/LanStr.h"
#include "i18n/MsgBox.h"
#include "i18n/ui/ApplyLanguage.h"
#include "schema/VarFunc.h"
#include "support/StrFunc.h"
#include "support/ui/QtTheme.h"
#include "untVarEditors.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QScrollBar>

namespace {

// The window's private message: start editing the value of a row.
constexpr QEvent::Type EditRowMessage = QEvent::Type(QEvent::User + 0x070A);

// Carries the row's index rather than its item, and the index is looked up again only when the
// event is delivered.
class TEditRowEvent : public QEvent {
public:
    TEditRowEvent(int row, int generation) : QEvent(EditRowMessage), Row(row), Generation(generation) {}
    const int Row;
    const int Generation; // the filling of the grid that the row belongs to
};

// Handed to TVarGridDelegate, which gives every row exactly this height.
constexpr int RowHeight = 20;
// Widths of the name, type, value and hint columns, applied by index in the constructor.
constexpr int ColumnWidths[] = {150, 88, 150, 161};

} // namespace

TfrmVarEditor::TfrmVarEditor(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmVarEditor>()), FEditLink(std::make_unique<TPropertyEditLink>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    TMyTreeview* grid = ui->vtVars;
    // The grid is the delegate's parent, so the grid frees it.
    grid->setItemDelegate(new TVarGridDelegate(RowHeight, grid));
    for (int column = 0; column < int(std::size(ColumnWidths)); ++column)
        grid->header()->resizeSection(column, ColumnWidths[column]);
    grid->header()->setSectionsMovable(false);

    connect(grid, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { treeFocusChanged(current); });
    connect(grid, &QTreeWidget::itemClicked, this, &TfrmVarEditor::clickCell);
    // Resizing a column or scrolling either way moves the overlaid control so it stays on its
    // cell.
    connect(grid->header(), &QHeaderView::sectionResized, this, &TfrmVarEditor::placeEditor);
    connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, this, &TfrmVarEditor::placeEditor);
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TfrmVarEditor::placeEditor);
    connect(ui->btnOK, &QPushButton::clicked, this, &TfrmVarEditor::btnOKClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    ApplyFormsLanguage(this);
}

TfrmVarEditor::~TfrmVarEditor() = default;

// The grid is refilled at each show, so lines put into VarList before exec are the ones displayed.
void TfrmVarEditor::showEvent(QShowEvent* event) {
    ApplyClientColor(ui->vtVars, CurTheme());
    ApplyThemeColor(this, CurTheme());
    LoadVarToTree();
    QDialog::showEvent(event);
}

void TfrmVarEditor::LoadVarToTree() {
    // Frees the control of an edit on the rows that go.
    FEditLink->PrepareEdit(nullptr, nullptr, vcValue);
    // Any edit request still queued from the previous filling now carries an older number and is
    // ignored by customEvent.
    ++FGeneration;
    TMyTreeview* grid = ui->vtVars;
    {
        // Without the blocker, clearing would emit currentItemChanged for rows being removed and
        // queue edits for them.
        const QSignalBlocker quiet(grid);
        grid->clear();
    }
    // Rows hold raw pointers into FVars, so the grid is emptied before the variables are freed.
    FVars.clear();
    for (const QString& line : VarList) {
        FVars.push_back(std::make_unique<TVarInfo>(LineToVarInfo(line)));
        TVarInfo* v = FVars.back().get();
        ShowVarNode(grid->QirAddNode(static_cast<QTreeWidgetItem*>(nullptr), v, v->VName), *v);
    }
}

void TfrmVarEditor::treeFocusChanged(QTreeWidgetItem* current) {
    // Leaving a row ends its edit with the value typed so far.
    if (FEditLink->editing() && FEditLink->node() != current)
        FEditLink->EndEdit();
    // Deferred rather than done now: the row may have changed inside the control's own key
    // handling, for example an Up key sent to the grid by the edit link.
    if (current)
        QCoreApplication::postEvent(this, new TEditRowEvent(ui->vtVars->indexOfTopLevelItem(current), FGeneration));
}

void TfrmVarEditor::customEvent(QEvent* event) {
    if (event->type() != EditRowMessage) {
        QDialog::customEvent(event);
        return;
    }
    const auto* message = static_cast<const TEditRowEvent*>(event);
    // A request queued before the dialog closed is dropped once it is hidden.
    if (message->Generation == FGeneration && isVisible())
        editRow(ui->vtVars->topLevelItem(message->Row));
}

void TfrmVarEditor::clickCell(QTreeWidgetItem* node, int column) {
    // A click on the value of the current row opens it again after an edit was ended or cancelled.
    if (column == vcValue && node == ui->vtVars->currentItem())
        editRow(node);
}

// Editing the row already being edited does nothing; editing another row first ends the current
// edit, keeping its typed text.
void TfrmVarEditor::editRow(QTreeWidgetItem* node) {
    const TVarInfo* v = VarOfNode(node);
    if (!v || v->ReadOnly)
        return;
    if (FEditLink->editing()) {
        if (FEditLink->node() == node)
            return;
        FEditLink->EndEdit();
    }
    // PrepareEdit fails for a type without a control or a date that does not parse, and then no
    // edit starts.
    if (FEditLink->PrepareEdit(ui->vtVars, node, vcValue))
        FEditLink->BeginEdit();
}

void TfrmVarEditor::placeEditor() {
    // GetBounds recomputes the cell from the current header and scroll positions.
    if (FEditLink->editing())
        FEditLink->SetBounds(FEditLink->GetBounds());
}

void TfrmVarEditor::btnOKClick() {
    // Ending the edit first makes the text still in the control count in the checks below.
    if (FEditLink->editing())
        FEditLink->EndEdit();
    TMyTreeview* grid = ui->vtVars;
    // Read-only rows are not checked: nothing here can change them, and they are never written.
    for (int row = 0; row < grid->topLevelItemCount(); ++row) {
        const TVarInfo* v = VarOfNode(grid->topLevelItem(row));
        if (v && !v->ReadOnly && !CheckVarValue(v->VType, v->VValue)) {
            ShowErrorMsg(FormatText(
                GetLanStr(QStringLiteral("InvalidValue"),
                          QStringLiteral("The value of \"%s\" is invalid: \"%s\" does not match the type of the "
                                         "variable.")),
                {v->VName, v->VValue}));
            // When this row was not already current, the change posts an edit request, so the
            // invalid value opens for correction.
            grid->setCurrentItem(grid->topLevelItem(row));
            return;
        }
    }
    // Lines are rebuilt in row order; a row without a variable adds no line.
    QStringList lines;
    for (int row = 0; row < grid->topLevelItemCount(); ++row)
        if (const TVarInfo* v = VarOfNode(grid->topLevelItem(row)))
            lines.append(VarInfoToLine(*v));
    VarList = lines;
    // Set before accept so that dialogResult reports DROK once exec returns.
    FDialogResult = DROK;
    accept();
}

void ShowDatabaseSettings(QWidget* parent, TConnInfo& c) {
    TfrmVarEditor editor(parent);
    // The editor works on a copy; the connection's list is passed on only through SaveVarList
    // below.
    editor.VarList = c.VarList;
    editor.exec();
    // Cancel writes nothing, also when the list carries the marks of an earlier save.
    if (editor.dialogResult() != TfrmVarEditor::DROK || CountChangedVars(editor.VarList) == 0)
        return;
    // A database error raised by the save is shown in an error box instead of being passed to the
    // caller.
    try {
        SaveVarList(c, editor.VarList);
    } catch (const EDatabaseError& e) {
        ShowErrorMsg(e.message());
    }
}
