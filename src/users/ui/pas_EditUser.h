#pragma once

#include "UnitChoice.h"
#include "users/UserFunc.h"

#include <QDialog>

#include <memory>

namespace Ui {
class FrmEditUser;
}

// "Edit User Information": a user's name and group (the login is shown, not changed). The caller sets the user
// before showing it and reads DataChanged, UserName and UnitID afterwards. A user whose group is gone starts on the
// first group of the list.
class TFrmEditUser : public QDialog {
    Q_OBJECT
public:
    TFrmEditUser(TConnInfo& c, const TUserInfo& user, QWidget* parent = nullptr);
    ~TFrmEditUser() override;

    bool DataChanged = false;
    QString UserName;
    qint32 UnitID = 0;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BtnOkClick();

    std::unique_ptr<Ui::FrmEditUser> ui;
    TConnInfo& FConn;
    TUserInfo FUser;
    TUnitChoice FUnits;
};
