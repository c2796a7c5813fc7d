/*
 * Group manager: a tree of groups in which each node carries its id and stored name in custom
 * roles. Add creates a group in the database and opens its node for editing. An edit in place
 * reaches nodeEdited, which renames through RenameUnit and shows the name it returns. Delete goes
 * through DeleteUnitCommand and removes the node only on success. FLoading keeps the text changes
 * made by the program in addNode and nodeEdited from being taken as edits.
 */
#include "pas_UnitManager.h"

#include "ui_pas_UnitManager.h"

#include "i18n/LanStr.h"
#include "i18n/MsgBox.h"
#include "i18n/ui/ApplyLanguage.h"
#include "support/StrFunc.h"
#include "support/Theme.h"
#include "support/ui/QtTheme.h"
#include "users/UnitFunc.h"
#include "users/UserCommands.h"

#include <QMenu>
#include <QScopedValueRollback>
#include <QShowEvent>

namespace {

// Where a node keeps its group id and the name as stored (the tree's own data role holds record pointers).
constexpr int UnitIdRole = Qt::UserRole + 1;
// Lets a failed rename put back the name the database still holds.
constexpr int StoredNameRole = Qt::UserRole + 2;

} // namespace

TFrmUnitManager::TFrmUnitManager(TConnInfo& c, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::FrmUnitManager>()), FConn(c) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    PlaceDialog(this);
    ui->TvUnit->SetDefOptions();
    pmUnit = new QMenu(this);
    pmUnit->setObjectName(QStringLiteral("pmUnit"));
    pmUnit->addAction(ui->pmEdit);
    ui->pmEdit->setShortcut(Qt::Key_F2);
    // The shortcut works while the tree or a child has focus, because the action is also added to
    // the tree.
    ui->pmEdit->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    ui->TvUnit->addAction(ui->pmEdit);

    connect(ui->BtnAdd, &QPushButton::clicked, this, &TFrmUnitManager::BtnAddClick);
    connect(ui->BtnDelete, &QPushButton::clicked, this, &TFrmUnitManager::BtnDeleteClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->pmEdit, &QAction::triggered, this, [this] {
        if (QTreeWidgetItem* node = ui->TvUnit->QirGetSelected())
            ui->TvUnit->editItem(node);
    });
    connect(ui->TvUnit, &QWidget::customContextMenuRequested, this, &TFrmUnitManager::showPopup);
    connect(ui->TvUnit, &QTreeWidget::itemChanged, this, &TFrmUnitManager::nodeEdited);
    ApplyFormsLanguage(this);
}

TFrmUnitManager::~TFrmUnitManager() = default;

qint32 TFrmUnitManager::UnitIdOf(const QTreeWidgetItem* node) { return node ? node->data(0, UnitIdRole).toInt() : 0; }

void TFrmUnitManager::showEvent(QShowEvent* event) {
    ApplyThemeColor(this, CurTheme());
    // The groups are reloaded on each show by the program, not when the system restores the
    // window.
    if (!event->spontaneous())
        LoadUnits();
    QDialog::showEvent(event);
}

QTreeWidgetItem* TFrmUnitManager::addNode(qint32 unitId, const QString& name) {
    // Setting the text and data fires itemChanged, and FLoading makes nodeEdited ignore it. The
    // rollback restores the earlier value when addNode returns.
    const QScopedValueRollback loading(FLoading, true);
    QTreeWidgetItem* node = ui->TvUnit->QirAddNode(static_cast<QTreeWidgetItem*>(nullptr), nullptr, name);
    node->setData(0, UnitIdRole, unitId);
    node->setData(0, StoredNameRole, name);
    return node;
}

void TFrmUnitManager::LoadUnits() {
    ui->TvUnit->clear();
    try {
        for (const TUnit& unit : ReadUnits(FConn))
            addNode(unit.UnitID, unit.Unit);
    } catch (const EDatabaseError& e) {
        ShowErrorMsg(e.message());
    }
}

void TFrmUnitManager::BtnAddClick() {
    try {
        const TUnit unit = AddUnit(FConn, GetLanStr(QStringLiteral("NewUnitName"), QStringLiteral("New Group")));
        QTreeWidgetItem* node = addNode(unit.UnitID, unit.Unit);
        ui->TvUnit->QirSetSelected(node);
        ui->TvUnit->setFocus();
        ui->TvUnit->editItem(node);
    } catch (const EDatabaseError& e) {
        ShowErrorMsg(e.message());
    }
}

void TFrmUnitManager::nodeEdited(QTreeWidgetItem* node) {
    if (FLoading)
        return;
    // The setText below fires itemChanged again; the flag keeps that from starting a second
    // rename.
    const QScopedValueRollback loading(FLoading, true);
    const qint32 unitId = UnitIdOf(node);
    try {
        // On success the stored name becomes what RenameUnit returns; on failure the earlier
        // stored name stays.
        node->setData(0, StoredNameRole, RenameUnit(FConn, unitId, node->text(0)));
    } catch (const EDatabaseError& e) {
        ShowErrorMsg(e.message());
    }
    // The node shows what the database holds.
    node->setText(0, node->data(0, StoredNameRole).toString());
}

void TFrmUnitManager::BtnDeleteClick() {
    QTreeWidgetItem* node = ui->TvUnit->QirGetSelected();
    if (!node)
        return;
    // The command calls this when it wants confirmation; the node's current text names the group.
    const auto confirm = [node] {
        return ConfirmMsg(FormatText(
            GetLanStr(QStringLiteral("DeleteUnit"), QStringLiteral("Delete the group \"%s\"?")), {node->text(0)}));
    };
    // The node leaves the tree only when the command reports success; deleting the item also
    // removes it from the tree.
    if (ShowCommandResult(DeleteUnitCommand(FConn, UnitIdOf(node), confirm)))
        delete node;
}

void TFrmUnitManager::showPopup(const QPoint& pos) {
    // A right click selects the node under it first.
    if (QTreeWidgetItem* node = ui->TvUnit->itemAt(pos))
        ui->TvUnit->QirSetSelected(node);
    ui->pmEdit->setEnabled(ui->TvUnit->QirGetSelected() != nullptr);
    pmUnit->popup(ui->TvUnit->viewport()->mapToGlobal(pos));
}
