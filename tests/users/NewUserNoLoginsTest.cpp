// "New User" where no login is made: on a file, which has none, and on a server when the administrator unticks
// "Create login in database". The password belongs to the login, so it is not asked for then.
#include "common/DbTestEnv.h"
#include "common/FormsFile.h"
#include "common/MsgRecorder.h"
#include "i18n/LanStr.h"
#include "schema/DBCreate.h"
#include "support/ui/LabeledEdit.h"
#include "users/UserFunc.h"
#include "users/ui/pas_AddUser.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>

namespace {

class NewUserNoLoginsTest : public DbTestEnv {
protected:
    void SetUp() override {
        DbTestEnv::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        UseTestTexts({{"SQLiteHasNoLogins", "<no logins>"}, {"AddUserSuccess", "Added"}});
        // A forms file that the language pass applies to the dialog, with a text for the explanation too, which the
        // pass must leave to the dialog.
        WriteFile(path("forms.ini"), "[FrmAddUser]\ncbCreateDBUser.Caption=Login too\n"
                                     "qt_lblNoLogins.Caption=From the forms file\n");
        forms.use(path("forms.ini"));
        SetMainFormReady(true);
        c = openDatabase();
        MsgRecorder quiet;
        ASSERT_TRUE(CreateProductDatabase(*c).done());
        login = QString("nl%1").arg(QRandomGenerator::global()->bounded(1 << 24));
        dialog = std::make_unique<TFrmAddUser>(*c);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }
    void TearDown() override {
        dialog.reset();
        if (c && isMariaDB())
            MariaDbAdmin({"DROP USER IF EXISTS '" + login + "'@'%'"});
        c.reset();
        SetLanguageStrs({});
        SetMainFormReady(false);
        DbTestEnv::TearDown();
    }

    TLabeledEdit* field(const char* name) const { return dialog->findChild<TLabeledEdit*>(name); }
    QCheckBox* createLogin() const { return dialog->findChild<QCheckBox*>("cbCreateDBUser"); }
    QLabel* noLogins() const { return dialog->findChild<QLabel*>("qt_lblNoLogins"); }
    // Whether each password box, label and edit, can be used.
    QList<bool> passwordsEnabled() const {
        QList<bool> out;
        for (const char* name : {"EdtPassword", "EdtPasswordRetry"})
            out << field(name)->edit()->isEnabled() << field(name)->editLabel()->isEnabled();
        return out;
    }
    // Adds the test's user with passwords that differ: a login would refuse them.
    void addWithoutLogin() {
        field("EdtLoginName")->setText(login);
        field("EdtName")->setText("Kim");
        field("EdtPassword")->setText("one");
        field("EdtPasswordRetry")->setText("two");
        QTest::mouseClick(dialog->findChild<QPushButton*>("BtnOk"), Qt::LeftButton);
    }
    QStringList logins() {
        QStringList out;
        for (const TUserInfo& user : ReadUsers(*c, 0))
            out.append(user.LoginName);
        return out;
    }

    FormsFileScope forms;
    TConnInfoPtr c;
    std::unique_ptr<TFrmAddUser> dialog;
    QString login;
};

// A file: the password boxes stay disabled, Enter passes them by, the line below the check box says why in the
// language's words, and the user is added without a password.
TEST_P(NewUserNoLoginsTest, OnAFileNoPasswordIsAsked) {
    if (isMariaDB())
        GTEST_SKIP() << "a server has logins";
    EXPECT_EQ(passwordsEnabled(), QList<bool>(4, false));
    EXPECT_FALSE(createLogin()->isEnabled());
    EXPECT_EQ(createLogin()->text(), "Login too");
    EXPECT_TRUE(noLogins()->isVisible());
    EXPECT_EQ(noLogins()->text(), "<no logins>");
    field("EdtName")->edit()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), dialog->findChild<QComboBox*>("cbDW"));

    MsgRecorder boxes;
    addWithoutLogin();
    EXPECT_EQ(boxes.texts(), QStringList{"Added"});
    EXPECT_EQ(logins(), QStringList{login});
    EXPECT_EQ(passwordsEnabled(), QList<bool>(4, false)); // also for the next user
}

// A server: the passwords are asked for while a login is to be made. Unticked, they are disabled and the user is added
// without a login, whatever the boxes held; ticked again, they are asked for again.
TEST_P(NewUserNoLoginsTest, UntickingTheLoginOnAServerDisablesThePasswords) {
    if (!isMariaDB())
        GTEST_SKIP() << "a file has no logins";
    EXPECT_FALSE(noLogins()->isVisible());
    EXPECT_EQ(passwordsEnabled(), QList<bool>(4, true));
    createLogin()->click();
    EXPECT_EQ(passwordsEnabled(), QList<bool>(4, false));
    createLogin()->click();
    EXPECT_EQ(passwordsEnabled(), QList<bool>(4, true));

    createLogin()->click();
    MsgRecorder boxes;
    addWithoutLogin();
    EXPECT_EQ(boxes.texts(), QStringList{"Added"});
    EXPECT_EQ(logins(), QStringList{login});
    EXPECT_TRUE(MariaDbColumn("select User from mysql.user where binary User=?", {login}).isEmpty());
    EXPECT_EQ(passwordsEnabled(), QList<bool>(4, false)); // the box stays unticked for the next user
}

INSTANTIATE_TEST_SUITE_P(Engines, NewUserNoLoginsTest, ::testing::Values(TEngine::SQLite, TEngine::MariaDB),
                         EngineName);

} // namespace
