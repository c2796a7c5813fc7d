/*
 * Edits a user's name and group through EditUserCommand. The constructor copies the user and seeds
 * the public UserName and UnitID from it. Each show by the program fills the fields from those
 * values, so a reopened dialog starts from the last accepted ones. On success BtnOkClick writes
 * the new values back and sets DataChanged for the caller.
 */
#include "pas_EditUser.h"

#include "ui_pas_EditUser.h"

#include "i18n/LanStr.h"
#include "i18n/MsgBox.h"
#include "i18n/ui/ApplyLanguage.h"
#include "support/Theme.h"
#include "support/ui/EnterMovesFocus.h"
#include "support/ui/QtTheme.h"
#include "users/UserCommands.h"

#include <QShowEvent>

TFrmEditUser::TFrmEditUser(TConnInfo& c, const TUserInfo& user, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::FrmEditUser>()), FConn(c), FUser(user), FUnits(nullptr) {
    ui->setupUi(this);
    FUnits = TUnitChoice(ui->cbDW);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    PlaceDialog(this);
    ui->EdtLoginName->edit()->setReadOnly(true);
    TEnterMovesFocus::install({ui->EdtUserName->edit(), ui->cbDW});
    connect(ui->BtnOk, &QPushButton::clicked, this, &TFrmEditUser::BtnOkClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    ApplyFormsLanguage(this);
    FUnits.Getunit(FConn);
    UserName = FUser.UserName;
    UnitID = FUser.UnitID;
}

TFrmEditUser::~TFrmEditUser() = default;

void TFrmEditUser::showEvent(QShowEvent* event) {
    ApplyThemeColor(this, CurTheme());
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // Reset on each show, so a reopening that ends in Cancel does not report an earlier change.
    DataChanged = false;
    ui->EdtLoginName->setText(FUser.LoginName);
    ui->EdtUserName->setText(UserName);
    // select runs before Offer: an id missing from the list leaves no choice, and Offer then picks
    // the first group.
    FUnits.select(UnitID);
    if (FUnits.Offer({ui->EdtUserName, ui->cbDW, ui->BtnOk}))
        ui->EdtUserName->edit()->setFocus();
}

void TFrmEditUser::BtnOkClick() {
    QString name = ui->EdtUserName->text();
    const qint32 unitId = FUnits.GetCurunitid();
    const TUserResult result = EditUserCommand(FConn, FUser, name, unitId);
    ui->EdtUserName->setText(name);
    if (!ShowCommandResult(result))
        return;
    UserName = name;
    UnitID = unitId;
    DataChanged = true;
    accept();
}
