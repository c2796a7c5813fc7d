#pragma once

#include "db/ConnInfo.h"

#include <QDialog>

#include <memory>

namespace Ui {
class FrmChangePassword;
}

// "Change Password" for the administrator's own login: the password in use, then the new one typed twice. The server
// changes the login's password and the connection keeps working with the new one ("PasswordChanged"). A wrong
// password in use ("PasswordError") or two new ones that differ ("PasswordNotEqual") change nothing. A server
// failure is shown and the dialog stays open.
class TFrmChangePassword : public QDialog {
    Q_OBJECT
public:
    explicit TFrmChangePassword(TConnInfo& c, QWidget* parent = nullptr);
    ~TFrmChangePassword() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void btnokClick();

    std::unique_ptr<Ui::FrmChangePassword> ui;
    TConnInfo& FConn;
};
