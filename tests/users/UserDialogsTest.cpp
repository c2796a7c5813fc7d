// The user dialogs driven as an administrator drives them.
#include "common/DbTestEnv.h"
#include "common/FormsFile.h"
#include "common/MsgRecorder.h"
#include "i18n/LanStr.h"
#include "i18n/ui/ApplyLanguage.h"
#include "schema/DBCreate.h"
#include "support/Cipher.h"
#include "support/ui/LabeledEdit.h"
#include "users/UnitFunc.h"
#include "users/UserCommands.h"
#include "users/UserFunc.h"
#include "users/ui/pas_AddUser.h"
#include "users/ui/pas_ChangePassword.h"
#include "users/ui/pas_ChangeUserPassword.h"
#include "users/ui/pas_EditUser.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>

namespace {

// Builds a product database with a second group, Sales, and picks a random login. The dialog is
// not created until show() is called, so a test can change the database before the dialog reads
// it.
class UserDialogsTest : public DbTestEnv {
protected:
    void SetUp() override {
        DbTestEnv::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        UseTestTexts({{"DefUnit", "Default group"},
                      {"NoUnitDefined", "No groups"},
                      {"PasswordNotEqual", "Not equal"},
                      {"PasswordError", "Wrong password"},
                      {"AddUserSuccess", "Added"}});
        forms.use(path("none.ini"));
        SetMainFormReady(true);
        c = openDatabase();
        MsgRecorder quiet;
        ASSERT_TRUE(CreateProductDatabase(*c).done());
        AddUnit(*c, "Sales");
        // bounded(1 << 24) yields 0 to 16777215, so the login is kim followed by one to eight
        // digits.
        login = QString("kim%1").arg(QRandomGenerator::global()->bounded(1 << 24));
    }
    void TearDown() override {
        dialog.reset();
        // On MariaDB a login is a server account that outlives the database, so the test's login
        // is dropped. IF EXISTS covers tests that made none.
        if (c && isMariaDB())
            MariaDbAdmin({"DROP USER IF EXISTS '" + login + "'@'%'"});
        c.reset();
        SetLanguageStrs({});
        SetMainFormReady(false);
        DbTestEnv::TearDown();
    }
    // Waits until the dialog is both exposed and active, so that focus and Enter behave as they
    // would for a user.
    void show() {
        dialog = std::make_unique<TFrmAddUser>(*c);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }
    TLabeledEdit* field(const char* name) const { return dialog->findChild<TLabeledEdit*>(name); }
    QComboBox* groups() const { return dialog->findChild<QComboBox*>("cbDW"); }
    QCheckBox* createLogin() const { return dialog->findChild<QCheckBox*>("cbCreateDBUser"); }
    // The tests pass padded texts here to check that the dialog trims them.
    void fill(const QString& loginName, const QString& name, const QString& password, const QString& confirmation) {
        field("EdtLoginName")->setText(loginName);
        field("EdtName")->setText(name);
        field("EdtPassword")->setText(password);
        field("EdtPasswordRetry")->setText(confirmation);
    }
    void ok() { QTest::mouseClick(dialog->findChild<QPushButton*>("BtnOk"), Qt::LeftButton); }

    FormsFileScope forms;
    TConnInfoPtr c;
    std::unique_ptr<TFrmAddUser> dialog;
    QString login;
};

TEST_P(UserDialogsTest, EnterMovesFromFieldToField) {
    show();
    // The login field has the focus as soon as the dialog opens.
    EXPECT_EQ(QApplication::focusWidget(), field("EdtLoginName")->edit());
    // A file makes no login, so its dialog asks for no password: Enter passes the disabled boxes by.
    const QList<QWidget*> order = isMariaDB() ? QList<QWidget*>{field("EdtName")->edit(), field("EdtPassword")->edit(),
                                                                field("EdtPasswordRetry")->edit(), groups()}
                                              : QList<QWidget*>{field("EdtName")->edit(), groups()};
    for (QWidget* next : order) {
        // Enter goes to whichever widget has the focus, so each step checks where the previous
        // Enter moved it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
    }
    EXPECT_TRUE(dialog->isVisible()); // Enter never closed it
}

// Each user added stays, the fields empty for the next one; the groups come in the database's order.
TEST_P(UserDialogsTest, UsersAreAddedOneAfterAnother) {
    MsgRecorder boxes;
    show();
    // Two groups: the default group and Sales from SetUp.
    ASSERT_EQ(groups()->count(), 2);
    EXPECT_EQ(groups()->currentText(), "Default group");
    // Index 1 is Sales, whose id is 2, as checked below.
    groups()->setCurrentIndex(1);
    // The trailing blank of the password is trimmed too; on MariaDB the login check below uses
    // "pw" without it.
    fill(" " + login + " ", "Kim", "pw ", "pw ");
    ok();
    EXPECT_EQ(boxes.texts(), QStringList{"Added"});
    const QList<TUserInfo> users = ReadUsers(*c, 0);
    ASSERT_EQ(users.size(), 1);
    EXPECT_EQ(users[0].LoginName, login);
    EXPECT_EQ(users[0].UnitID, 2);
    for (const char* name : {"EdtLoginName", "EdtName", "EdtPassword", "EdtPasswordRetry"})
        EXPECT_TRUE(field(name)->text().isEmpty()) << name;
    // The focus goes back to the login field, ready for the next user.
    EXPECT_EQ(QApplication::focusWidget(), field("EdtLoginName")->edit());
    if (isMariaDB()) {
        EXPECT_TRUE(createLogin()->isEnabled());
        // The test takes an empty result from RunAs to mean that the login connected with the
        // encrypted password.
        EXPECT_EQ(RunAs(dbInfo(), login, EncryptPassword("pw")), "");
    } else {
        // A file has no logins: the box is off and says why, and the row is written all the same.
        EXPECT_FALSE(createLogin()->isEnabled());
        EXPECT_FALSE(createLogin()->isChecked());
        EXPECT_FALSE(dialog->findChild<QLabel*>("qt_lblNoLogins")->text().isEmpty());
    }
}

// Where a login is made of the password, two that differ keep the dialog as it was; a file makes no login, so there
// they do not matter and the user is added.
TEST_P(UserDialogsTest, DifferentPasswordsKeepTheFieldsAndGoBackToThePassword) {
    MsgRecorder boxes;
    show();
    // The name is padded; the check below expects it trimmed to Kim.
    fill(login, " Kim ", "one", "two");
    ok();
    // On a file, differing passwords do not stop the user, so the test ends once the row is found.
    if (!isMariaDB()) {
        EXPECT_EQ(boxes.texts(), QStringList{"Added"});
        EXPECT_EQ(ReadUsers(*c, 0).size(), 1);
        return;
    }
    EXPECT_EQ(boxes.texts(), QStringList{"Not equal"});
    EXPECT_EQ(field("EdtName")->text(), "Kim");
    EXPECT_EQ(field("EdtPasswordRetry")->text(), "two");
    // The focus goes back to the first password so that it can be typed again.
    EXPECT_EQ(QApplication::focusWidget(), field("EdtPassword")->edit());
    EXPECT_TRUE(ReadUsers(*c, 0).isEmpty());
}

TEST_P(UserDialogsTest, WithoutGroupsNothingCanBeAdded) {
    // Deleting every row of dw leaves no groups. The dialog reports this when it opens and
    // disables adding.
    ExecSQLText(*c, "delete from dw", false);
    MsgRecorder boxes;
    show();
    EXPECT_EQ(boxes.texts(), QStringList{"No groups"});
    EXPECT_FALSE(dialog->findChild<QPushButton*>("BtnOk")->isEnabled());
    EXPECT_FALSE(field("EdtLoginName")->isEnabled());
}

// The edit dialog saves the trimmed name and the group, and tells its caller; a user whose group is gone starts on
// the first group.
TEST_P(UserDialogsTest, EditingAUserSavesItsNameAndGroup) {
    // The row names group 9, which does not exist, so the dialog starts on the first group, the
    // default.
    ExecSQLText(*c, "insert into czy(userid,loginname,username,unitid) values(4,?,'Kim',9)", false, {login});
    TFrmEditUser edit(*c, *ReadUser(*c, 4));
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    auto* name = edit.findChild<TLabeledEdit*>("EdtUserName");
    auto* group = edit.findChild<QComboBox*>("cbDW");
    EXPECT_EQ(edit.findChild<TLabeledEdit*>("EdtLoginName")->text(), login);
    // The login is shown but cannot be edited.
    EXPECT_FALSE(edit.findChild<TLabeledEdit*>("EdtLoginName")->isEnabled());
    EXPECT_EQ(group->currentText(), "Default group");
    name->setText(" Kim O'Neil ");
    group->setCurrentIndex(1);
    QTest::mouseClick(edit.findChild<QPushButton*>("BtnOk"), Qt::LeftButton);
    // DataChanged and the accepted result are how the caller learns of the change. UserName and
    // UnitID hold the values that were saved.
    EXPECT_TRUE(edit.DataChanged);
    EXPECT_EQ(edit.result(), QDialog::Accepted);
    EXPECT_EQ(edit.UserName, "Kim O'Neil");
    // Index 1 is Sales, id 2.
    EXPECT_EQ(edit.UnitID, 2);
    const TUserInfo saved = *ReadUser(*c, 4);
    EXPECT_EQ(saved.UserName, "Kim O'Neil");
    EXPECT_EQ(saved.UnitID, 2);
}

TEST_P(UserDialogsTest, AnEditThatIsRefusedKeepsTheDialogOpen) {
    ExecSQLText(*c, "insert into czy(userid,loginname,username,unitid) values(4,?,'Kim',1)", false, {login});
    TFrmEditUser edit(*c, *ReadUser(*c, 4));
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    // A name of blanks alone is refused. The test expects one box, the dialog still open and the
    // row still named Kim.
    edit.findChild<TLabeledEdit*>("EdtUserName")->setText("  ");
    MsgRecorder boxes;
    QTest::mouseClick(edit.findChild<QPushButton*>("BtnOk"), Qt::LeftButton);
    EXPECT_EQ(boxes.boxes().size(), 1);
    EXPECT_TRUE(edit.isVisible());
    EXPECT_FALSE(edit.DataChanged);
    EXPECT_EQ(ReadUser(*c, 4)->UserName, "Kim");
}

// A user's password typed twice; the caption names the user, and the login takes the password's transformed form.
TEST_P(UserDialogsTest, AUsersPasswordIsChangedWhenTypedTwiceAlike) {
    MsgRecorder boxes;
    // The last field asks for a login. As the first user, the user gets id 1, which ReadUser reads
    // back.
    TNewUser kim{login, "Kim", "old", "old", 1, true};
    ASSERT_EQ(AddUserCommand(*c, kim).Outcome, TUserOutcome::Done);
    TFrmChangeUserPassword change(*c, *ReadUser(*c, 1));
    change.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&change));
    EXPECT_TRUE(change.windowTitle().endsWith(" - Kim")) << change.windowTitle().toStdString();
    change.findChild<TLabeledEdit*>("edtnewpassword")->setText("new");
    // The confirmation differs from the new password only by a trailing blank, and this dialog
    // still reports the two as unequal.
    change.findChild<TLabeledEdit*>("edtConfirmNewPassword")->setText("new ");
    QTest::mouseClick(change.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    EXPECT_EQ(boxes.texts().last(), "Not equal");
    EXPECT_TRUE(change.isVisible());
    change.findChild<TLabeledEdit*>("edtConfirmNewPassword")->setText("new");
    QTest::mouseClick(change.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    EXPECT_EQ(change.result(), QDialog::Accepted);
    // Only MariaDB has a login whose password can be tried.
    if (isMariaDB()) {
        EXPECT_EQ(RunAs(dbInfo(), login, EncryptPassword("new")), "");
        // A non-empty result means the old password no longer connects.
        EXPECT_NE(RunAs(dbInfo(), login, EncryptPassword("old")), "");
    }
}

// The administrator's own password: checked against the one in use, changed on the server, and the connection goes
// on with the new one, also after reconnecting.
TEST_P(UserDialogsTest, TheOwnPasswordChangesAndTheConnectionKeepsWorking) {
    if (!isMariaDB())
        GTEST_SKIP() << "a file has no logins";
    MsgRecorder boxes;
    TNewUser admin{login, "Admin", "old", "old", 1, true};
    ASSERT_EQ(AddUserCommand(*c, admin).Outcome, TUserOutcome::Done);
    // A second connection as the new login, so that the dialog changes that login's own password.
    TDBInfo d = dbInfo();
    d.UserName = login;
    // The connection keeps the encrypted form. The same value is typed below as the old password.
    d.UserPassword = EncryptPassword("old");
    TConnInfoPtr own = AddConnInfo(d, true);
    QString error;
    ASSERT_TRUE(OpenDB(own, d, {.SkipLookups = true}, error)) << qPrintable(error);

    TFrmChangePassword change(*own);
    change.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&change));
    const auto type = [&](const QString& old, const QString& fresh, const QString& again) {
        change.findChild<TLabeledEdit*>("edtoldpassword")->setText(old);
        change.findChild<TLabeledEdit*>("edtNewPassword")->setText(fresh);
        change.findChild<TLabeledEdit*>("edtConfirmNewPassword")->setText(again);
        QTest::mouseClick(change.findChild<QPushButton*>("btnok"), Qt::LeftButton);
    };
    // The trailing blank in the confirmation makes the two new passwords unequal.
    type(d.UserPassword, "n'ew", "n'ew ");
    EXPECT_EQ(boxes.texts().last(), "Not equal");
    // The old password is checked only after the two new ones match.
    type("wrong", "n'ew", "n'ew");
    EXPECT_EQ(boxes.texts().last(), "Wrong password");
    EXPECT_TRUE(change.isVisible());
    type(d.UserPassword, "n'ew", "n'ew");
    EXPECT_EQ(change.result(), QDialog::Accepted);
    // After the change, the connection holds the new password as typed.
    EXPECT_EQ(own->DBInfo.UserPassword, "n'ew");
    own->Close();
    // Reconnecting uses the changed password, and the count below proves that the session works.
    own->ConnectNow();
    // Starts at -1 so that a read that never happens cannot pass as a count.
    int rows = -1;
    TMyQuery query(*own->Conn);
    OpenSQLText(query, "select count(*) as n from czy", false);
    rows = query.asInteger("n");
    EXPECT_EQ(rows, 1);
    // The old password no longer connects for the login.
    EXPECT_NE(RunAs(dbInfo(), login, EncryptPassword("old")), "");
    own->Close();
    // The connection is closed before it is removed.
    RemoveConnInfo(own);
}

INSTANTIATE_TEST_SUITE_P(Engines, UserDialogsTest, ::testing::Values(TEngine::SQLite, TEngine::MariaDB), EngineName);

} // namespace
