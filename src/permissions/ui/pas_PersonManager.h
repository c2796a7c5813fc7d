#pragma once

#include "db/ConnInfo.h"
#include "i18n/MsgBox.h"
#include "permissions/FolderTree.h"
#include "users/UserFunc.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace Ui {
class FrmPersonManager;
}
class QAbstractItemView;
class QMenu;
class QTreeWidgetItem;
class TFolderTreeModel;

// What the user manager takes from its creator: the password that "Recreate Login" gives a login (asked for each
// time, as the options may change it while the window is open), and whether the title shows the selected folder's
// node (the diagnostic build).
struct TPersonManagerSettings {
    std::function<QString()> DefaultPassword;
    bool ShowNodeDetails = false;
};

// "User Manager", the console's main working window: the users of one group or of all on the left, the folder tree
// with the selected user's level on every folder on the right, and the five permission boxes below. The
// administrator edits one user's levels folder by folder and saves them at once, opens a folder's permission list,
// and adds, edits and deletes users, their logins and folders, and checks the logins of the whole database. Every write
// runs in a transaction of its own and is undone whole when it fails; the window then shows what the database holds, or
// keeps the unsaved edits to try again. The window holds the connection for its life: the main window closes it before
// the database goes.
class TFrmPersonManager : public QWidget {
    Q_OBJECT
public:
    TFrmPersonManager(TConnInfoPtr c, TPersonManagerSettings settings, QWidget* parent = nullptr);
    ~TFrmPersonManager() override;

    // The permission pictures (true) or the folder pictures in the folder tree.
    bool ShowQx = true;
    // Levels of the selected user changed and not saved.
    bool QxChanged = false;

    // The users of the group (0: of every group); the first is selected. False when the administrator kept the
    // shown user's unsaved changes (see AskToKeepChanges): the list then stays.
    bool GetUsers(qint32 unitId);
    void DisableAllButtons();
    void EnableallButtons();
    void SetSaveState(bool enabled);
    // The children of the node inherit; with recursive, every folder below it.
    void ApplyToChild(TFolderNode* node, bool recursive);

    // Asks "SaveQxAssure" when the selected user's levels changed: Yes saves, No drops the changes. False when the
    // administrator cancelled or the save failed: the edits then stay. withCancel false offers Yes and No alone (the
    // database is going and the window with it).
    bool AskToKeepChanges(bool withCancel = true);

    TFolderTree& folderTree() { return FTree; }
    TFolderTreeModel& folderModel() const { return *FModel; }
    // The selected user and folder; nothing when none is selected.
    TUserInfo* selectedUser() const;
    TFolderNode* selectedFolder() const;
    // Selects the user's entry or the folder's node (which runs what a click on it runs).
    void selectUser(qint32 userId);
    void selectFolder(const TFolderNode* node);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectCommands();
    void buildMenus();
    void enableLoginCommands();
    void loadWindow();
    void applyColours();

    // Users.
    QTreeWidgetItem* userNode(qint32 userId) const;
    void userSelectionChanged(QTreeWidgetItem* current);
    void showUser(QTreeWidgetItem* node);
    void groupChanged();
    void refreshUsers();
    void addUser();
    void deleteUser();
    void editUser();
    void changeUserPassword();
    void recreateLogin();
    void deleteLogin();
    void checkLogins();
    void userNameEdited(QTreeWidgetItem* node);
    void removeUserNode(QTreeWidgetItem* node);

    // Folders and levels.
    void folderSelectionChanged();
    void showFolderQx();
    void permissionBoxClicked(int index, bool checked);
    void inheritedBoxClicked();
    void levelChanged(TFolderNode* node);
    bool save();
    void folderProperty();
    void revokeAll();
    void addFolder();
    void folderNameEdited(qint32 folderId, const QString& typed);
    void deleteFolder();
    void userReport();
    void folderReport();
    bool offerSaveBeforeReport();
    MsgAnswer askSaveQx(bool withCancel) const;

    void showPopup(QMenu* menu, QAbstractItemView* view, const QPoint& pos);

    std::unique_ptr<Ui::FrmPersonManager> ui;
    TConnInfoPtr FConn;
    TPersonManagerSettings FSettings;
    TFolderTree FTree;
    TFolderTreeModel* FModel;
    QMenu* pmtvFolders;
    QMenu* pmUsers;
    std::vector<std::unique_ptr<TUserInfo>> FUsers; // the records the user entries point at
    bool FLoaded = false;
    bool FLoading = false; // the tree is being read under the progress window
    bool Processing = false;
    bool EnablecgQxChange = true;
    bool FQuietUsers = false;        // the window itself changes the user entries: no questions, no saves
    TUserInfo* FShownUser = nullptr; // the user whose levels the folder tree shows
    bool FLevelsRead = false;        // and they could be read
    int FShownGroupIndex = 0;        // the group whose users are listed
};
