/*
 * Sets another user's login password. The dialog keeps a copy of the TUserInfo and compares the
 * two entries. It then passes the user's LoginName and the new password to SetUserPassword,
 * closing unless the result is Failed.
 */
#include "pas_ChangeUserPassword.h"

#include "ui_pas_ChangeUserPassword.h"

#include "i18n/MsgBox.h"
#include "i18n/ui/ApplyLanguage.h"
#include "security/LoginCommands.h"
#include "support/Theme.h"
#include "support/ui/QtTheme.h"
#include "users/UserCommands.h"

#include <QShowEvent>

TFrmChangeUserPassword::TFrmChangeUserPassword(TConnInfo& c, const TUserInfo& user, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::FrmChangeUserPassword>()), FConn(c), FUser(user) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    PlaceDialog(this);
    // Both entries are masked; unlike the own-password dialog, this one does not ask for the
    // current password.
    for (TLabeledEdit* password : {ui->edtnewpassword, ui->edtConfirmNewPassword})
        password->edit()->setEchoMode(QLineEdit::Password);
    connect(ui->btnOK, &QPushButton::clicked, this, &TFrmChangeUserPassword::btnOKClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    ApplyFormsLanguage(this);
}

TFrmChangeUserPassword::~TFrmChangeUserPassword() = default;

void TFrmChangeUserPassword::showEvent(QShowEvent* event) {
    ApplyThemeColor(this, CurTheme());
    if (!event->spontaneous())
        setWindowTitle(windowTitle() + QStringLiteral(" - ") + FUser.UserName);
    QDialog::showEvent(event);
}

void TFrmChangeUserPassword::btnOKClick() {
    const QString password = ui->edtnewpassword->text();
    // There is no emptiness check: equal entries, even both empty, go on to SetUserPassword.
    if (password != ui->edtConfirmNewPassword->text()) {
        ShowErrorMsg(PasswordNotEqualText());
        ui->edtnewpassword->edit()->setFocus();
        return;
    }
    // Done, or a file that has no logins and said so: either way there is nothing more to do here. After the
    // server's refusal the dialog stays for another try.
    const TCommandResult result = SetUserPassword(FConn, FUser.LoginName, password);
    ShowCommandResult(result);
    if (result.Status != TCommandResult::Failed)
        accept();
}
