#pragma once

#include "users/UserFunc.h"

#include <QDialog>

#include <memory>

namespace Ui {
class FrmChangeUserPassword;
}

// "Change Password" for a user: the new password typed twice, then the user's login gets it ("PasswordChanged").
// The caption names the user. An empty password is a password like any other. A server failure is shown and the
// dialog stays open.
class TFrmChangeUserPassword : public QDialog {
    Q_OBJECT
public:
    TFrmChangeUserPassword(TConnInfo& c, const TUserInfo& user, QWidget* parent = nullptr);
    ~TFrmChangeUserPassword() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void btnOKClick();

    std::unique_ptr<Ui::FrmChangeUserPassword> ui;
    TConnInfo& FConn;
    TUserInfo FUser;
};
