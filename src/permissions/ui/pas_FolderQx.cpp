#include "pas_FolderQx.h"

#include "ui_pas_FolderQx.h"

#include "QxCheckGroupFunc.h"
#include "QxListFunc.h"
#include "i18n/MsgBox.h"
#include "i18n/ui/ApplyLanguage.h"
#include "pas_AllUsers.h"
#include "permissions/FolderCommands.h"
#include "support/Theme.h"
#include "support/ui/QtTheme.h"

#include <QItemSelection>
#include <QShowEvent>

#include <algorithm>

TfrmFolderQx::TfrmFolderQx(TConnInfo& c, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmFolderQx>()), FConn(c) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    PlaceDialog(this);
    ui->lvUsers->addActions({ui->pmSelectAll, ui->pmReverseSelections});

    connect(ui->lvUsers, &QListWidget::itemSelectionChanged, this, &TfrmFolderQx::lvUsersChange);
    connect(ui->cgQx, &TMyCheckGroup::itemChanged, this, &TfrmFolderQx::cgQxChange);
    connect(ui->cbInherited, &QCheckBox::clicked, this, &TfrmFolderQx::cbInheritedClick);
    connect(ui->pmSelectAll, &QAction::triggered, this, &TfrmFolderQx::SelectAllClick);
    connect(ui->pmReverseSelections, &QAction::triggered, this, &TfrmFolderQx::ReverseSelectionsClick);
    connect(ui->btnAdd, &QPushButton::clicked, this, &TfrmFolderQx::btnAddClick);
    connect(ui->btnDelete, &QPushButton::clicked, this, &TfrmFolderQx::btnDeleteClick);
    connect(ui->btnOk, &QPushButton::clicked, this, &TfrmFolderQx::btnOkClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    ApplyFormsLanguage(this);
}

TfrmFolderQx::~TfrmFolderQx() = default;

void TfrmFolderQx::showEvent(QShowEvent* event) {
    ApplyThemeColor(this, CurTheme());
    ApplyClientColor(ui->lvUsers, CurTheme());
    ApplyClientColor(ui->cgQx, CurTheme());
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    try {
        LoadFolderQxList(*ui->lvUsers, FConn, CurFolderID, InheritedFolderID);
    } catch (const EDatabaseError& e) {
        // A list that could not be read must never be saved: it would take every right of the folder away.
        ui->btnOk->setEnabled(false);
        ShowErrorMsg(e.message());
    }
    ui->cbInherited->setChecked(FolderProperty == TFolderProperty::FPInherited);
    ui->cbInherited->setEnabled(CanInherit || ui->cbInherited->isChecked());
    lvUsersChange();
    DialogCancelled = true;
}

TQxFolderItem* TfrmFolderQx::selectedEntry() const {
    for (int row = 0; row < ui->lvUsers->count(); ++row)
        if (QListWidgetItem* item = ui->lvUsers->item(row); item->isSelected())
            return static_cast<TQxFolderItem*>(item);
    return nullptr;
}

// The inherited box decides: an inheriting folder has no list of its own to add to or remove from.
void TfrmFolderQx::SetInheritedState() {
    const bool own = !ui->cbInherited->isChecked();
    ui->btnAdd->setEnabled(own);
    ui->btnDelete->setEnabled(own && selectedEntry());
}

// The boxes show the level of the first selected entry; while the folder inherits, they cannot be changed.
void TfrmFolderQx::lvUsersChange() {
    SetInheritedState();
    const TQxFolderItem* entry = selectedEntry();
    EnableCheckGroup(*ui->cgQx, entry != nullptr);
    if (entry)
        ShowQxInCheckGroup(*ui->cgQx, *ui->cbInherited, FolderProperty == TFolderProperty::FPInherited,
                           entry->entry().Qx);
}

// Every selected entry takes the level of the box clicked; the boxes let at most one be checked.
void TfrmFolderQx::cgQxChange(int index, bool checked) {
    CheckOnlyOne(*ui->cgQx, index, checked);
    const TQXLevel level = GetQxFromCheckGroup(*ui->cgQx);
    for (QListWidgetItem* item : ui->lvUsers->selectedItems())
        static_cast<TQxFolderItem*>(item)->entry().Qx = level;
}

// Turning inheritance off keeps the entries shown, those of the folder inherited from, so that OK makes them the
// folder's own rights.
void TfrmFolderQx::cbInheritedClick() {
    const bool inherited = !ui->cbInherited->isChecked();
    if (inherited && !CanInherit)
        return;
    ui->cbInherited->setChecked(inherited);
    ui->cbInherited->setEnabled(CanInherit || inherited);
    FolderProperty = inherited ? TFolderProperty::FPInherited : TFolderProperty::FPNone;
    lvUsersChange();
}

void TfrmFolderQx::SelectAllClick() { ui->lvUsers->selectAll(); }

void TfrmFolderQx::ReverseSelectionsClick() {
    QListWidget* list = ui->lvUsers;
    if (list->count() == 0)
        return;
    const QItemSelection all(list->model()->index(0, 0), list->model()->index(list->count() - 1, 0));
    list->selectionModel()->select(all, QItemSelectionModel::Toggle);
}

// The users marked in the picker join the list in the picker's order, without a level until one is given.
void TfrmFolderQx::btnAddClick() {
    TfrmAllUsers picker(FConn, *ui->lvUsers, this);
    picker.CurFolderID = CurFolderID;
    if (picker.exec() != QDialog::Accepted)
        return;
    for (const TUserInfo& user : picker.CheckedUsers())
        new TQxFolderItem({user.Userid, user.UserName, TQXLevel::QxNone}, ui->lvUsers);
}

void TfrmFolderQx::btnDeleteClick() {
    qDeleteAll(ui->lvUsers->selectedItems());
    lvUsersChange();
}

void TfrmFolderQx::btnOkClick() {
    const bool inherited = ui->cbInherited->isChecked();
    const QList<TQxFolder> entries = FolderQxListOf(*ui->lvUsers);
    // A failed save leaves the list as edited, to try again or close.
    if (!ShowCommandResult(SaveFolderQxCommand(FConn, CurFolderID, inherited, entries)))
        return;
    FolderProperty = inherited ? TFolderProperty::FPInherited : TFolderProperty::FPNone;
    if (!inherited) {
        const auto own = std::find_if(entries.cbegin(), entries.cend(),
                                      [this](const TQxFolder& entry) { return entry.UserID == CurUserID; });
        CurUserQx = own == entries.cend() ? TQXLevel::QxNone : own->Qx;
    }
    DialogCancelled = false;
    accept();
}
