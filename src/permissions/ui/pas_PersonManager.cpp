#include "pas_PersonManager.h"

#include "ui_pas_PersonManager.h"

#include "FolderTreeModel.h"
#include "QxCheckGroupFunc.h"
#include "QxReportView.h"
#include "i18n/LanStr.h"
#include "i18n/MsgBox.h"
#include "i18n/ui/ApplyLanguage.h"
#include "i18n/ui/untProgress.h"
#include "pas_FolderQx.h"
#include "permissions/FolderCommands.h"
#include "permissions/FolderFunc.h"
#include "permissions/QxFunc.h"
#include "security/LoginCommands.h"
#include "security/SecurityFunc.h"
#include "support/StrFunc.h"
#include "support/Theme.h"
#include "support/ui/QtTheme.h"
#include "users/UserCommands.h"
#include "users/ui/UnitChoice.h"
#include "users/ui/pas_AddUser.h"
#include "users/ui/pas_ChangeUserPassword.h"
#include "users/ui/pas_EditUser.h"
#include "users/ui/pas_LoginCheck.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTimer>

namespace {

QString text(const char* key, const QString& english) { return GetLanStr(QLatin1String(key), english); }

QIcon userPicture(bool selected) {
    static const QIcon user(QStringLiteral(":/icons/users/user.svg"));
    static const QIcon shown(QStringLiteral(":/icons/users/user-selected.svg"));
    return selected ? shown : user;
}

TUserInfo* userOf(const QTreeWidgetItem* node) { return static_cast<TUserInfo*>(TMyTreeview::QirGetNodeData(node)); }

bool confirm(const QString& question) { return ConfirmMsg(question); }

} // namespace

TFrmPersonManager::TFrmPersonManager(TConnInfoPtr c, TPersonManagerSettings settings, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::FrmPersonManager>()), FConn(std::move(c)),
      FSettings(std::move(settings)) {
    ui->setupUi(this);
    FModel = new TFolderTreeModel(FTree, this);
    ui->tvFolders->setModel(FModel);
    ui->tvFolders->setMouseTracking(true); // hot tracking
    ui->tvUsers->SetDefOptions();
    ui->Splitter1->setSizes({217, 432});
    ui->Splitter1->setStretchFactor(1, 1);
    ui->lblLoginHint->setAutoFillBackground(true);
    QPalette hint = ui->lblLoginHint->palette();
    hint.setColor(QPalette::Window, Qt::yellow);
    hint.setColor(QPalette::WindowText, Qt::black); // readable on yellow in every skin, dark ones too
    ui->lblLoginHint->setPalette(hint);
    buildMenus();
    enableLoginCommands();
    connectCommands();
    ui->tvUsers->installEventFilter(this);
    ui->tvFolders->installEventFilter(this);
    ApplyFormsLanguage(this);
    ui->cbShowQx->setChecked(ShowQx);
    SetSaveState(false);
    DisableAllButtons();
}

TFrmPersonManager::~TFrmPersonManager() {
    // The model watches the tree: it goes first, while the tree is still there.
    ui->tvFolders->setModel(nullptr);
    delete FModel;
}

void TFrmPersonManager::buildMenus() {
    pmtvFolders = new QMenu(this);
    pmtvFolders->setObjectName(QStringLiteral("pmtvFolders"));
    pmtvFolders->addActions({ui->pmProperty, ui->pmApplyToChildren, ui->pmApplyToAllChildren, ui->pmRevokeAll});
    pmtvFolders->addSeparator();
    pmtvFolders->addActions({ui->pmAddFolder, ui->pmDeleteFolder, ui->pmEditFolder});
    pmtvFolders->addSeparator();
    pmtvFolders->addActions({ui->pmExpandAll, ui->pmCollapseAll});
    pmtvFolders->addSeparator();
    pmtvFolders->addAction(ui->pmFolderReport);
    pmUsers = new QMenu(this);
    pmUsers->setObjectName(QStringLiteral("pmUsers"));
    pmUsers->addActions({ui->pmRefresh, ui->pmAddUser, ui->pmDeleteUser, ui->pmEditUser, ui->pmChangePassword});
    pmUsers->addSeparator();
    pmUsers->addActions({ui->pmRecreateLogin, ui->pmDeleteLogin, ui->pmCheckLogins});
    pmUsers->addSeparator();
    pmUsers->addAction(ui->pmUserReport);
    // The keys belong to the trees (see eventFilter); the menus only name them.
    ui->pmAddFolder->setShortcut(Qt::Key_Insert);
    ui->pmDeleteFolder->setShortcut(Qt::Key_Delete);
    ui->pmEditFolder->setShortcut(Qt::Key_F2);
    ui->pmRefresh->setShortcut(Qt::Key_F5);
    ui->pmAddUser->setShortcut(Qt::Key_Insert);
    ui->pmDeleteUser->setShortcut(Qt::Key_Delete);
    ui->pmEditUser->setShortcut(Qt::Key_F2);
    for (QAction* a : pmtvFolders->actions() + pmUsers->actions())
        a->setShortcutContext(Qt::WidgetShortcut);
}

// A file has no logins, and so no passwords: the commands that work on them are not offered there.
void TFrmPersonManager::enableLoginCommands() {
    const bool logins = FConn && HasServerLogins(*FConn);
    for (QAction* command : {ui->pmChangePassword, ui->pmRecreateLogin, ui->pmDeleteLogin, ui->pmCheckLogins})
        command->setEnabled(logins);
}

void TFrmPersonManager::connectCommands() {
    auto on = [this](QAction* action, auto&& slot) { connect(action, &QAction::triggered, this, slot); };
    on(ui->pmProperty, &TFrmPersonManager::folderProperty);
    on(ui->pmApplyToChildren, [this] { ApplyToChild(selectedFolder(), false); });
    on(ui->pmApplyToAllChildren, [this] { ApplyToChild(selectedFolder(), true); });
    on(ui->pmRevokeAll, &TFrmPersonManager::revokeAll);
    on(ui->pmAddFolder, &TFrmPersonManager::addFolder);
    on(ui->pmDeleteFolder, &TFrmPersonManager::deleteFolder);
    on(ui->pmEditFolder, [this] {
        if (selectedFolder())
            ui->tvFolders->edit(ui->tvFolders->currentIndex());
    });
    on(ui->pmExpandAll, [this] { ui->tvFolders->expandAll(); });
    on(ui->pmCollapseAll, [this] { ui->tvFolders->collapseAll(); });
    on(ui->pmFolderReport, &TFrmPersonManager::folderReport);
    on(ui->pmRefresh, &TFrmPersonManager::refreshUsers);
    on(ui->pmAddUser, &TFrmPersonManager::addUser);
    on(ui->pmDeleteUser, &TFrmPersonManager::deleteUser);
    on(ui->pmEditUser, &TFrmPersonManager::editUser);
    on(ui->pmChangePassword, &TFrmPersonManager::changeUserPassword);
    on(ui->pmRecreateLogin, &TFrmPersonManager::recreateLogin);
    on(ui->pmDeleteLogin, &TFrmPersonManager::deleteLogin);
    on(ui->pmCheckLogins, &TFrmPersonManager::checkLogins);
    on(ui->pmUserReport, &TFrmPersonManager::userReport);

    connect(ui->btnSave, &QPushButton::clicked, this, [this] { save(); });
    connect(ui->BtnRevokeUserQx, &QPushButton::clicked, this, &TFrmPersonManager::revokeAll);
    connect(ui->cgQx, &TMyCheckGroup::itemChanged, this, &TFrmPersonManager::permissionBoxClicked);
    connect(ui->cbInherited, &QCheckBox::clicked, this, &TFrmPersonManager::inheritedBoxClicked);
    connect(ui->cbShowQx, &QCheckBox::toggled, this, [this](bool show) {
        ShowQx = show;
        FModel->setShowQx(show);
    });
    connect(ui->cbDW, &QComboBox::currentIndexChanged, this, &TFrmPersonManager::groupChanged);

    connect(ui->tvUsers, &QTreeWidget::currentItemChanged, this, &TFrmPersonManager::userSelectionChanged);
    connect(ui->tvUsers, &QTreeWidget::itemChanged, this, &TFrmPersonManager::userNameEdited);
    connect(ui->tvUsers, &QTreeWidget::itemDoubleClicked, this, [this] { editUser(); });
    connect(ui->tvUsers, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { showPopup(pmUsers, ui->tvUsers, pos); });
    connect(ui->tvFolders->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TFrmPersonManager::folderSelectionChanged);
    connect(ui->tvFolders, &QAbstractItemView::doubleClicked, this, &TFrmPersonManager::folderProperty);
    connect(ui->tvFolders, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { showPopup(pmtvFolders, ui->tvFolders, pos); });
    // A typed name is stored once the editor has closed, so that a message about it never stands over an open
    // editor.
    connect(FModel, &TFolderTreeModel::nameEdited, this, [this](const TFolderNode* node, const QString& typed) {
        // By the folder's id: the node may be gone by the time the editor has closed.
        QMetaObject::invokeMethod(
            this, [this, id = node->Data.DBID, typed] { folderNameEdited(id, typed); }, Qt::QueuedConnection);
    });
}

// ---- creating and showing ----

void TFrmPersonManager::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (FLoaded)
        return;
    FLoaded = true;
    applyColours();
    // The window shows first; the load then runs under the progress window.
    QTimer::singleShot(0, this, &TFrmPersonManager::loadWindow);
}

void TFrmPersonManager::applyColours() {
    const TMyTheme& theme = CurTheme();
    ApplyThemeColor(ui->ToolBar1, theme);
    ApplyThemeColor(ui->Panel1, theme);
    ApplyClientColor(ui->tvUsers, theme);
    ApplyClientColor(ui->tvFolders, theme);
}

void TFrmPersonManager::loadWindow() {
    // The progress window lets events through: nothing may close this window or its database meanwhile.
    const QScopedValueRollback loading(FLoading, true);
    QWidget* frame = window();
    frame->setEnabled(false);
    const auto enableFrame = qScopeGuard([frame] { frame->setEnabled(true); });
    TWindowProgress progress;
    try {
        FModel->beginReload();
        try {
            LoadFolderTree(*FConn, FTree, nullptr, &progress);
        } catch (...) {
            FModel->endReload();
            throw;
        }
        FModel->endReload();
        LoadGroupSelector(*ui->cbDW, *FConn);
        GetUsers(GetSelectedGroupID(*ui->cbDW));
        if (FTree.topLevelCount() > 0) {
            ui->tvFolders->expand(FModel->indexOf(FTree.topLevel(0)));
            selectFolder(FTree.topLevel(0));
        }
    } catch (const EDatabaseError& e) {
        progress.finish();
        ShowErrorMsg(e.message());
    }
    progress.finish();
    QxChanged = false;
    SetSaveState(false);
}

void TFrmPersonManager::closeEvent(QCloseEvent* event) {
    if (!FLoading && AskToKeepChanges())
        event->accept();
    else
        event->ignore();
}

// ---- buttons and boxes ----

void TFrmPersonManager::DisableAllButtons() { EnableCheckGroup(*ui->cgQx, false); }

void TFrmPersonManager::EnableallButtons() { EnableCheckGroup(*ui->cgQx, true); }

void TFrmPersonManager::SetSaveState(bool enabled) { ui->btnSave->setEnabled(enabled); }

TUserInfo* TFrmPersonManager::selectedUser() const { return userOf(ui->tvUsers->currentItem()); }

TFolderNode* TFrmPersonManager::selectedFolder() const { return FModel->nodeOf(ui->tvFolders->currentIndex()); }

void TFrmPersonManager::selectUser(qint32 userId) {
    if (QTreeWidgetItem* node = userNode(userId))
        ui->tvUsers->QirSetSelected(node);
}

void TFrmPersonManager::selectFolder(const TFolderNode* node) {
    const QModelIndex at = FModel->indexOf(node);
    ui->tvFolders->scrollTo(at);
    ui->tvFolders->setCurrentIndex(at);
}

// ---- users ----

QTreeWidgetItem* TFrmPersonManager::userNode(qint32 userId) const {
    for (int i = 0; i < ui->tvUsers->topLevelItemCount(); ++i)
        if (const TUserInfo* user = userOf(ui->tvUsers->topLevelItem(i)); user && user->Userid == userId)
            return ui->tvUsers->topLevelItem(i);
    return nullptr;
}

bool TFrmPersonManager::GetUsers(qint32 unitId) {
    // The listed users are replaced: the shown user's changes are asked about first.
    if (!AskToKeepChanges())
        return false;
    QList<TUserInfo> users;
    try {
        users = ReadUsers(*FConn, unitId);
    } catch (const EDatabaseError& e) {
        ShowErrorMsg(e.message());
    }
    {
        const QScopedValueRollback quiet(FQuietUsers, true);
        ui->tvUsers->clear();
        FUsers.clear();
        FShownUser = nullptr;
        for (const TUserInfo& user : users) {
            FUsers.push_back(std::make_unique<TUserInfo>(user));
            QTreeWidgetItem* node =
                ui->tvUsers->QirAddNode(static_cast<QTreeWidgetItem*>(nullptr), FUsers.back().get(), user.UserName);
            node->setIcon(0, userPicture(false));
        }
    }
    if (ui->tvUsers->topLevelItemCount() > 0)
        ui->tvUsers->QirSetSelected(ui->tvUsers->topLevelItem(0));
    else
        showUser(nullptr);
    return true;
}

// The groups are read again with the users: a group made in the group manager meanwhile can be chosen at once.
void TFrmPersonManager::refreshUsers() {
    const qint32 shownGroup = GetSelectedGroupID(*ui->cbDW);
    try {
        LoadGroupSelector(*ui->cbDW, *FConn);
    } catch (const EDatabaseError& e) {
        ShowErrorMsg(e.message());
    }
    const QSignalBlocker quiet(ui->cbDW);
    ui->cbDW->setCurrentIndex(qMax(0, ui->cbDW->findData(shownGroup)));
    FShownGroupIndex = ui->cbDW->currentIndex();
    GetUsers(GetSelectedGroupID(*ui->cbDW));
}

void TFrmPersonManager::groupChanged() {
    if (FQuietUsers)
        return;
    if (GetUsers(GetSelectedGroupID(*ui->cbDW))) {
        FShownGroupIndex = ui->cbDW->currentIndex();
        return;
    }
    const QSignalBlocker quiet(ui->cbDW);
    ui->cbDW->setCurrentIndex(FShownGroupIndex);
}

void TFrmPersonManager::userSelectionChanged(QTreeWidgetItem* current) {
    // The tree passes through "no entry" on its way from one entry to the next: only the arrival counts.
    if (FQuietUsers || !current || userOf(current) == FShownUser)
        return;
    QTreeWidgetItem* shown = FShownUser ? userNode(FShownUser->Userid) : nullptr;
    ui->StatusBar->clear();
    if (!AskToKeepChanges()) {
        // Cancelled: the user whose changes are unsaved stays selected, also after a mouse click, which selects
        // the clicked entry once this handler has returned.
        const auto keepShown = [this] {
            const QScopedValueRollback quiet(FQuietUsers, true);
            if (FShownUser)
                ui->tvUsers->QirSetSelected(userNode(FShownUser->Userid));
        };
        keepShown();
        QTimer::singleShot(0, this, keepShown);
        ui->StatusBar->setText(FShownUser->LoginName);
        return;
    }
    if (shown) {
        const QScopedValueRollback quiet(FQuietUsers, true); // a picture is no new name
        shown->setIcon(0, userPicture(false));
    }
    showUser(current);
}

// Shows the user's levels in the folder tree; without a user the tree shows none and the boxes are disabled.
void TFrmPersonManager::showUser(QTreeWidgetItem* node) {
    FShownUser = userOf(node);
    ResetTreeQx(FTree);
    if (FShownUser) {
        {
            const QScopedValueRollback quiet(FQuietUsers, true); // a picture is no new name
            node->setIcon(0, userPicture(true));
        }
        ui->StatusBar->setText(FShownUser->LoginName);
        try {
            LoadUserQx(*FConn, FShownUser->Userid, FTree);
            FLevelsRead = true;
            EnableallButtons();
        } catch (const EDatabaseError& e) {
            // Levels that could not be read are not offered for editing.
            FLevelsRead = false;
            DisableAllButtons();
            ShowErrorMsg(e.message());
        }
    } else {
        ui->StatusBar->clear();
        DisableAllButtons();
    }
    FModel->levelsChanged();
    showFolderQx();
    QxChanged = false;
    SetSaveState(false);
}

MsgAnswer TFrmPersonManager::askSaveQx(bool withCancel) const {
    MsgRequest box;
    box.icon = MsgIcon::Question;
    box.caption = GetLanStr(QStringLiteral("DlgQuery"), QStringLiteral("Confirm"));
    box.text =
        text("SaveQxAssure", QStringLiteral("The permissions of this user have been changed. Save the changes?"));
    box.buttons = withCancel ? MsgButtons::YesNoCancel : MsgButtons::YesNo;
    box.defaultButton = MsgAnswer::Yes;
    return ShowMsg(box);
}

bool TFrmPersonManager::AskToKeepChanges(bool withCancel) {
    if (!QxChanged || !FShownUser)
        return true;
    switch (askSaveQx(withCancel)) {
    case MsgAnswer::Yes:
        return save();
    case MsgAnswer::No:
        QxChanged = false;
        SetSaveState(false);
        return true;
    default:
        return false;
    }
}

// A report reads the stored levels: unsaved changes are offered for saving first, and kept on the tree when they are
// not saved. False when the administrator cancelled or the save failed.
bool TFrmPersonManager::offerSaveBeforeReport() {
    if (!QxChanged || !FShownUser)
        return true;
    switch (askSaveQx(true)) {
    case MsgAnswer::Yes:
        return save();
    case MsgAnswer::No:
        return true;
    default:
        return false;
    }
}

void TFrmPersonManager::addUser() {
    TFrmAddUser dialog(*FConn, this);
    dialog.exec();
    GetUsers(GetSelectedGroupID(*ui->cbDW));
}

void TFrmPersonManager::deleteUser() {
    QTreeWidgetItem* node = ui->tvUsers->currentItem();
    const TUserInfo* user = userOf(node);
    if (!user ||
        !confirm(FormatText(text("DeleteDBUser", QStringLiteral("Delete the user \"%s\"?")), {user->UserName})))
        return;
    if (ShowCommandResult(DeleteUserCommand(*FConn, *user, DeleteUserQx)))
        removeUserNode(node);
}

// The entry goes with its record; the entry that takes its place is shown without asking, since the changes
// belonged to the deleted user.
void TFrmPersonManager::removeUserNode(QTreeWidgetItem* node) {
    const TUserInfo* user = userOf(node);
    {
        const QScopedValueRollback quiet(FQuietUsers, true);
        delete node;
    }
    if (FShownUser == user) {
        FShownUser = nullptr;
        QxChanged = false;
    }
    std::erase_if(FUsers, [user](const std::unique_ptr<TUserInfo>& record) { return record.get() == user; });
    ui->StatusBar->clear();
    QTreeWidgetItem* next = ui->tvUsers->currentItem();
    if (next)
        ui->tvUsers->QirSetSelected(next); // which shows the user
    if (FShownUser != userOf(next))
        showUser(next);
}

void TFrmPersonManager::editUser() {
    QTreeWidgetItem* node = ui->tvUsers->currentItem();
    TUserInfo* user = userOf(node);
    if (!user)
        return;
    TFrmEditUser dialog(*FConn, *user, this);
    dialog.exec();
    if (!dialog.DataChanged)
        return;
    // The user stays listed, also when moved to another group.
    user->UserName = dialog.UserName;
    user->UnitID = dialog.UnitID;
    const QScopedValueRollback quiet(FQuietUsers, true);
    node->setText(0, user->UserName);
    ui->StatusBar->setText(user->LoginName);
}

void TFrmPersonManager::userNameEdited(QTreeWidgetItem* node) {
    TUserInfo* user = userOf(node);
    if (FQuietUsers || !user || node->text(0) == user->UserName)
        return;
    QString name = node->text(0);
    if (ShowCommandResult(RenameUserCommand(*FConn, user->Userid, name)))
        user->UserName = name;
    // The entry shows what the database holds.
    const QScopedValueRollback quiet(FQuietUsers, true);
    node->setText(0, user->UserName);
}

void TFrmPersonManager::changeUserPassword() {
    if (const TUserInfo* user = selectedUser()) {
        TFrmChangeUserPassword dialog(*FConn, *user, this);
        dialog.exec();
    }
}

void TFrmPersonManager::recreateLogin() {
    const TUserInfo* user = selectedUser();
    if (!user)
        return;
    ShowCommandResult(RecreateUserLogin(*FConn, user->LoginName,
                                        FSettings.DefaultPassword ? FSettings.DefaultPassword() : QString()));
}

void TFrmPersonManager::deleteLogin() {
    const TUserInfo* user = selectedUser();
    if (!user)
        return;
    ShowCommandResult(DropUserLogin(*FConn, user->LoginName, confirm));
}

// The logins of the whole database, not only the selected user's. The user list shows no login state: a repair
// leaves it as it is.
void TFrmPersonManager::checkLogins() {
    TFrmLoginCheck dialog(*FConn, this);
    if (dialog.Check())
        dialog.exec();
}

// ---- folders and levels ----

void TFrmPersonManager::folderSelectionChanged() {
    showFolderQx();
    if (const TFolderNode* folder = selectedFolder(); folder && FSettings.ShowNodeDetails)
        setWindowTitle(QStringLiteral("Node:%1  FLevel=%2").arg(folder->Data.Title).arg(folder->Data.FLevel));
}

// The boxes show the selected folder's level for the shown user; without a user they stay disabled.
void TFrmPersonManager::showFolderQx() {
    TFolderNode* folder = selectedFolder();
    const bool editable = FShownUser && FLevelsRead;
    ui->BtnRevokeUserQx->setEnabled(FShownUser != nullptr);
    ui->cbInherited->setEnabled(editable && folder);
    if (!folder) {
        DisableAllButtons();
        return;
    }
    {
        const QScopedValueRollback quiet(EnablecgQxChange, false);
        ShowQxInCheckGroup(*ui->cgQx, *ui->cbInherited, IsQxInherited(folder), GetEffectiveQx(folder));
    }
    if (!editable)
        DisableAllButtons();
}

void TFrmPersonManager::permissionBoxClicked(int index, bool checked) {
    if (Processing || !EnablecgQxChange)
        return;
    const QScopedValueRollback busy(Processing, true);
    CheckOnlyOne(*ui->cgQx, index, checked);
    if (TFolderNode* folder = selectedFolder()) {
        SetNodeQx(folder, GetQxFromCheckGroup(*ui->cgQx));
        levelChanged(folder);
    }
}

void TFrmPersonManager::inheritedBoxClicked() {
    TFolderNode* folder = selectedFolder();
    if (!folder)
        return;
    // The top-level folders have no parent to inherit from.
    if (folder->isTopLevel()) {
        ui->cbInherited->setChecked(false);
        return;
    }
    if (!EnablecgQxChange || !FShownUser)
        return;
    const TQXLevel level = GetQxFromCheckGroup(*ui->cgQx);
    const bool inherit = !ui->cbInherited->isChecked();
    const QString question =
        inherit
            ? text("SetInheritedOn", QStringLiteral("Let this folder inherit the permissions of its parent folder?"))
            : text("SetInheritedOff", QStringLiteral("Stop inheriting permissions from the parent folder?"));
    if (!confirm(question))
        return;
    {
        const QScopedValueRollback quiet(EnablecgQxChange, false);
        ShowQxInCheckGroup(*ui->cgQx, *ui->cbInherited, inherit, level);
    }
    // Turning inheritance off keeps, as the folder's own level, the level it showed while inheriting; the switch is
    // a change to save even when that level equals the inherited one.
    SetNodeQx(folder, inherit ? TQXLevel::QxInherited : level);
    levelChanged(folder);
}

void TFrmPersonManager::levelChanged(TFolderNode* node) {
    FModel->nodeChanged(node);
    showFolderQx();
    QxChanged = true;
    SetSaveState(true);
}

void TFrmPersonManager::ApplyToChild(TFolderNode* node, bool recursive) {
    if (!node || !FShownUser)
        return;
    std::vector<TFolderNode*> pending;
    for (int i = node->childCount() - 1; i >= 0; --i)
        pending.push_back(node->child(i));
    while (!pending.empty()) {
        TFolderNode* child = pending.back();
        pending.pop_back();
        SetNodeQx(child, TQXLevel::QxInherited);
        if (recursive)
            for (int i = child->childCount() - 1; i >= 0; --i)
                pending.push_back(child->child(i));
    }
    FModel->levelsChanged();
    showFolderQx();
    QxChanged = true;
    SetSaveState(true);
}

bool TFrmPersonManager::save() {
    if (!FShownUser)
        return false;
    if (!ShowCommandResult(SaveUserQxCommand(*FConn, FShownUser->Userid, FTree)))
        return false;
    // Saved levels are no longer changes: a later save writes only what changes after this one.
    FTree.forEach([](TFolderNode* node) { SetQxModified(node, false); });
    QxChanged = false;
    SetSaveState(false);
    return true;
}

void TFrmPersonManager::revokeAll() {
    if (!FShownUser || !ShowCommandResult(RevokeUserQxCommand(*FConn, FShownUser->Userid, confirm)))
        return;
    QxChanged = false;
    SetSaveState(false);
    // The tree shows what remains: the inheritance markers.
    showUser(userNode(FShownUser->Userid));
}

// The folder's whole list in its own dialog, which writes it at once; the folder's node then shows what was saved for
// the shown user, and the window's own unsaved changes stay as they were.
void TFrmPersonManager::folderProperty() {
    TFolderNode* folder = selectedFolder();
    if (!folder || !FShownUser)
        return;
    TfrmFolderQx dialog(*FConn, this);
    dialog.CurFolderID = folder->Data.DBID;
    dialog.CurUserID = FShownUser->Userid;
    const bool inherits = IsQxInherited(folder);
    dialog.FolderProperty = inherits ? TFolderProperty::FPInherited : TFolderProperty::FPNone;
    dialog.InheritedFolderID = inherits ? GetQxParent(folder)->Data.DBID : -1;
    dialog.CanInherit = !folder->isTopLevel();
    dialog.exec();
    if (dialog.DialogCancelled)
        return;
    const bool changed = QxChanged;
    SetNodeQx(folder, dialog.FolderProperty == TFolderProperty::FPInherited ? TQXLevel::QxInherited : dialog.CurUserQx);
    // The dialog has stored the level: it is no change of the window's to save.
    SetQxModified(folder, false);
    FModel->nodeChanged(folder);
    selectFolder(folder);
    showFolderQx();
    QxChanged = changed;
    SetSaveState(changed);
}

void TFrmPersonManager::addFolder() {
    const TFolderNode* parent = selectedFolder();
    if (!parent)
        return;
    const TCommandResultWith<TFolderNode*> added =
        AddFolderCommand(*FConn, FTree, parent->Data.DBID, text("NewFolderName", QStringLiteral("New Folder")));
    TFolderNode* node = added.Value;
    if (!ShowCommandResult(added) || !node)
        return;
    selectFolder(node);
    // The administrator names the folder at once.
    ui->tvFolders->setFocus();
    ui->tvFolders->edit(FModel->indexOf(node));
}

void TFrmPersonManager::folderNameEdited(qint32 folderId, const QString& typed) {
    if (TFolderNode* node = FTree.find(folderId);
        node && ShowCommandResult(RenameFolderCommand(*FConn, FTree, folderId, typed)))
        FModel->nodeChanged(node);
}

void TFrmPersonManager::deleteFolder() {
    if (const TFolderNode* folder = selectedFolder())
        ShowCommandResult(DeleteFolderCommand(*FConn, FTree, folder->Data.DBID, confirm));
}

// ---- reports ----

void TFrmPersonManager::userReport() {
    if (const TUserInfo* user = selectedUser(); user && offerSaveBeforeReport())
        ShowQxReportForUser(this, *FConn, FTree, user->Userid);
}

void TFrmPersonManager::folderReport() {
    if (const TFolderNode* folder = selectedFolder(); folder && offerSaveBeforeReport())
        ShowQxReportForFolder(this, *FConn, FTree, folder->Data.DBID);
}

// ---- keys and popup menus ----

bool TFrmPersonManager::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || (watched != ui->tvUsers && watched != ui->tvFolders))
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    const bool users = watched == ui->tvUsers;
    QAction* command = nullptr;
    switch (key->key()) {
    case Qt::Key_Insert:
        command = users ? ui->pmAddUser : ui->pmAddFolder;
        break;
    case Qt::Key_Delete:
        command = users ? ui->pmDeleteUser : ui->pmDeleteFolder;
        break;
    case Qt::Key_F2:
        command = users ? ui->pmEditUser : ui->pmEditFolder;
        break;
    case Qt::Key_F5:
        command = users ? ui->pmRefresh : nullptr;
        break;
    default:
        break;
    }
    if (!command)
        return false;
    command->trigger();
    return true;
}

void TFrmPersonManager::showPopup(QMenu* menu, QAbstractItemView* view, const QPoint& pos) {
    // A right click selects the entry under the pointer first.
    if (const QModelIndex at = view->indexAt(pos); at.isValid())
        view->setCurrentIndex(at);
    const bool userShown = FShownUser != nullptr;
    ui->pmApplyToChildren->setEnabled(userShown);
    ui->pmApplyToAllChildren->setEnabled(userShown);
    ui->pmRevokeAll->setEnabled(userShown);
    ui->pmDeleteUser->setEnabled(selectedUser() != nullptr && ui->tvUsers->topLevelItemCount() > 0);
    menu->popup(view->viewport()->mapToGlobal(pos));
}
