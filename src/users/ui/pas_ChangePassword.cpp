/*
 * Changes the connection's own password. btnokClick checks that the two new entries match and that
 * the old one equals the password stored in FConn.DBInfo. Only then does it call
 * ChangeOwnPassword. If either check fails, a message is shown and the dialog stays open, with
 * nothing sent to the server.
 */
#include "pas_ChangePassword.h"

#include "ui_pas_ChangePassword.h"

#include "i18n/LanStr.h"
#include "i18n/MsgBox.h"
#include "i18n/ui/ApplyLanguage.h"
#include "security/LoginCommands.h"
#include "support/Theme.h"
#include "support/ui/QtTheme.h"
#include "users/UserCommands.h"

#include <QShowEvent>

TFrmChangePassword::TFrmChangePassword(TConnInfo& c, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::FrmChangePassword>()), FConn(c) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    PlaceDialog(this);
    for (TLabeledEdit* password : {ui->edtoldpassword, ui->edtNewPassword, ui->edtConfirmNewPassword})
        password->edit()->setEchoMode(QLineEdit::Password);
    connect(ui->btnok, &QPushButton::clicked, this, &TFrmChangePassword::btnokClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    ApplyFormsLanguage(this);
}

TFrmChangePassword::~TFrmChangePassword() = default;

void TFrmChangePassword::showEvent(QShowEvent* event) {
    ApplyThemeColor(this, CurTheme());
    QDialog::showEvent(event);
}

void TFrmChangePassword::btnokClick() {
    const QString newPassword = ui->edtNewPassword->text();
    // Checked before the old password, so a mismatch is reported even when the old password is
    // also wrong.
    if (newPassword != ui->edtConfirmNewPassword->text()) {
        ShowErrorMsg(PasswordNotEqualText());
        ui->edtNewPassword->edit()->setFocus();
        return;
    }
    const QString oldPassword = ui->edtoldpassword->text();
    // The old password is compared locally with the one the connection was opened with; the server
    // is not asked.
    if (oldPassword != FConn.DBInfo.UserPassword) {
        ShowErrorMsg(GetLanStr(QStringLiteral("PasswordError"), QStringLiteral("The current password is incorrect.")));
        return;
    }
    // Done, or a file that has no logins and said so: either way there is nothing more to do here. After the
    // server's refusal the dialog stays for another try.
    const TCommandResult result = ChangeOwnPassword(FConn, oldPassword, newPassword);
    ShowCommandResult(result);
    if (result.Status != TCommandResult::Failed)
        accept();
}
