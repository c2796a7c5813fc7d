#pragma once

#include "db/ConnInfo.h"

#include <QDialog>
#include <QStringList>

#include <memory>

namespace Ui {
class FrmAddUser;
}

// "New User": a login, a name, a password typed twice, a group, and whether the user gets a server login. Each user
// added stays in the database and the dialog empties its fields for the next one, until Cancel. Without groups
// nothing can be added ("NoUnitDefined"). A file database has no logins: the check box is off and says so.
class TFrmAddUser : public QDialog {
    Q_OBJECT
public:
    explicit TFrmAddUser(TConnInfo& c, QWidget* parent = nullptr);
    ~TFrmAddUser() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The group list cbDW with its ids slunitid, in the database's order.
    void Getunit();
    // The id of the chosen group; 0 when none is chosen.
    qint32 GetCurunitid() const;
    void BtnOkClick();

    std::unique_ptr<Ui::FrmAddUser> ui;
    TConnInfo& FConn;
    QStringList slunitid;
};
