/*
 * Collects a new user's fields and hands them to AddUserCommand as a TNewUser. The constructor
 * wires the widgets and loads the groups once through TUnitChoice. Each show by the program clears
 * the login and name and asks Offer whether groups exist, keeping the answer in FOffered.
 * enablePasswords combines FOffered with the login check box. After a successful add the fields
 * are emptied and the dialog stays open for the next user.
 */
#include "pas_AddUser.h"

#include "ui_pas_AddUser.h"

#include "i18n/LanStr.h"
#include "i18n/MsgBox.h"
#include "i18n/ui/ApplyLanguage.h"
#include "security/LoginCommands.h"
#include "security/SecurityFunc.h"
#include "support/Theme.h"
#include "support/ui/EnterMovesFocus.h"
#include "support/ui/QtTheme.h"
#include "users/UserCommands.h"

#include <QShowEvent>

TFrmAddUser::TFrmAddUser(TConnInfo& c, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::FrmAddUser>()), FConn(c), FUnits(nullptr) {
    ui->setupUi(this);
    // FUnits starts with a null box in the initialiser list and is bound here, because cbDW exists
    // only after setupUi.
    FUnits = TUnitChoice(ui->cbDW);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    PlaceDialog(this);
    for (TLabeledEdit* password : {ui->EdtPassword, ui->EdtPasswordRetry})
        password->edit()->setEchoMode(QLineEdit::Password);
    TEnterMovesFocus::install({ui->EdtLoginName->edit(), ui->EdtName->edit(), ui->EdtPassword->edit(),
                               ui->EdtPasswordRetry->edit(), ui->cbDW});
    // Without server logins the check box is forced off and disabled, so the password boxes stay
    // disabled and BtnOkClick passes false.
    if (!HasServerLogins(FConn)) {
        ui->cbCreateDBUser->setChecked(false);
        ui->cbCreateDBUser->setEnabled(false);
        ui->qt_lblNoLogins->setText(NoLoginsText());
        ui->qt_lblNoLogins->setVisible(true);
    }
    connect(ui->cbCreateDBUser, &QCheckBox::toggled, this, &TFrmAddUser::enablePasswords);
    connect(ui->BtnOk, &QPushButton::clicked, this, &TFrmAddUser::BtnOkClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    ApplyFormsLanguage(this);
    FUnits.Getunit(FConn);
}

TFrmAddUser::~TFrmAddUser() = default;

void TFrmAddUser::showEvent(QShowEvent* event) {
    ApplyThemeColor(this, CurTheme());
    QDialog::showEvent(event);
    // A spontaneous show, such as a window restored by the system, keeps what was typed; only a
    // show by the program resets the fields.
    if (event->spontaneous())
        return;
    ui->EdtLoginName->setText(QString());
    ui->EdtName->setText(QString());
    FOffered =
        FUnits.Offer({ui->EdtLoginName, ui->EdtName, ui->EdtPassword, ui->EdtPasswordRetry, ui->cbDW, ui->BtnOk});
    // Runs after Offer, so FOffered is current when the password boxes are enabled or disabled.
    enablePasswords();
    if (FOffered)
        ui->EdtLoginName->edit()->setFocus();
}

// The password is the login's: without a login to make (a file has none, or the administrator chose none) it is not
// asked for.
void TFrmAddUser::enablePasswords() {
    const bool asked = FOffered && ui->cbCreateDBUser->isChecked();
    for (TLabeledEdit* password : {ui->EdtPassword, ui->EdtPasswordRetry})
        password->setEnabled(asked);
}

void TFrmAddUser::BtnOkClick() {
    TNewUser user{ui->EdtLoginName->text(),     ui->EdtName->text(),   ui->EdtPassword->text(),
                  ui->EdtPasswordRetry->text(), FUnits.GetCurunitid(), ui->cbCreateDBUser->isChecked()};
    const TUserResult result = AddUserCommand(FConn, user);
    // The trimmed texts, as they were checked and written; after a failure they stay for another try.
    ui->EdtLoginName->setText(user.LoginName);
    ui->EdtName->setText(user.UserName);
    ui->EdtPassword->setText(user.Password);
    ui->EdtPasswordRetry->setText(user.Confirmation);
    ShowCommandResult(result);
    // Only this outcome moves focus to the first password box; other failures leave focus where it
    // was.
    if (result.Outcome == TUserOutcome::PasswordsDiffer)
        ui->EdtPassword->edit()->setFocus();
    if (!result.done())
        return;
    // The dialog stays open for the next user; the command line says the same by printing the new user.
    ShowInfoMsg(GetLanStr(QStringLiteral("AddUserSuccess"), QStringLiteral("The user has been added.")));
    for (TLabeledEdit* field : {ui->EdtLoginName, ui->EdtName, ui->EdtPassword, ui->EdtPasswordRetry})
        field->setText(QString());
    ui->EdtLoginName->edit()->setFocus();
}
