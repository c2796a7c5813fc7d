#pragma once

#include "db/ConnInfo.h"
#include "users/UserFunc.h"

#include <QDialog>
#include <QList>

#include <memory>

namespace Ui {
class frmAllUsers;
}
class QListWidget;
class QListWidgetItem;

// "All Users": the users that can be added to a folder's permission list, each with a box to mark it, by name. The
// group selector narrows them to one group. Users the folder's list already holds are never offered, whichever
// group is chosen. The caller reads the marked users after OK.
class TfrmAllUsers : public QDialog {
    Q_OBJECT
public:
    // listed: the folder's permission list, read again each time the users are loaded.
    TfrmAllUsers(TConnInfo& c, const QListWidget& listed, QWidget* parent = nullptr);
    ~TfrmAllUsers() override;

    // The folder the users are picked for.
    qint32 CurFolderID = 0;

    // The users whose box is marked, in the list's order.
    QList<TUserInfo> CheckedUsers() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void LoadUsers();
    void lvUsersChange(const QListWidgetItem* item);
    void SelectAllClick();
    void ReverseSelectionsClick();

    std::unique_ptr<Ui::frmAllUsers> ui;
    TConnInfo& FConn;
    const QListWidget& FListed;
};
