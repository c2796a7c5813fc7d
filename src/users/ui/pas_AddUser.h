#pragma once

#include "UnitChoice.h"
#include "db/ConnInfo.h"

#include <QDialog>

#include <memory>

namespace Ui {
class FrmAddUser;
}

// "New User": a login, a name, a password typed twice, a group, and whether the user gets a server login. Each user
// added stays in the database and the dialog empties its fields for the next one, until Cancel. Without groups
// nothing can be added ("NoUnitDefined"). The password boxes are enabled only while a login is to be made: a file
// database has none (the check box is off and a line below it says why), and the administrator may choose none.
class TFrmAddUser : public QDialog {
    Q_OBJECT
public:
    explicit TFrmAddUser(TConnInfo& c, QWidget* parent = nullptr);
    ~TFrmAddUser() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BtnOkClick();
    void enablePasswords();

    std::unique_ptr<Ui::FrmAddUser> ui;
    TConnInfo& FConn;
    TUnitChoice FUnits;
    bool FOffered = false; // there are groups: a user can be added
};
