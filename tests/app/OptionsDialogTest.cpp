/*
 * Tests the options dialog by driving its widgets and reading back the global options it edits.
 * SetUp resets the global user options to known values, sets the canceled flag in the general
 * variables and then builds and shows a TFrmOptions. The options must be in place before
 * construction. Each test clicks check boxes, changes the charset list or the password, and closes
 * with OK, Cancel or Escape. It then checks UserOptions() and GeneralVar(). Some tests hide and
 * show the dialog again, and that is enough for it to read the options and the keyring afresh.
 */
#include "app/ui/pas_Options.h"
#include "common/MemoryKeyring.h"
#include "common/TestEnv.h"
#include "runtime/Startup.h"
#include "support/ui/LabeledEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

class OptionsDialogTest : public TestEnv {
protected:
    void SetUp() override {
        TestEnv::SetUp();
        TUserOptions& o = UserOptions();
        // Start from a default-constructed value so nothing left over from earlier tests leaks in;
        // every field the tests assert is then set explicitly.
        o = TUserOptions{};
        o.SaveSettingsWhenExit = true;
        o.AutoSetLanguage = false;
        o.ShowLogo = true;
        o.CheckAdo = false;
        o.CharSet = 1;
        o.DefPwd = "bluefern";
        // A language file the tests never write, so the texts compared below stay the English
        // ones.
        o.VclLanFile = path("none.ini");
        // Starts as canceled so the OK test can see accepting clear it.
        GeneralVar().DialogCanceled = true;
        dialog = std::make_unique<TFrmOptions>();
        dialog->show();
        // Clicks sent before the window is exposed may not reach the widgets.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    void TearDown() override {
        // The dialog is destroyed before the environment it was built in is torn down.
        dialog.reset();
        TestEnv::TearDown();
    }
    template <class T> T* find(const char* name) {
        T* w = dialog->findChild<T*>(name);
        // EXPECT rather than ASSERT so the failure names the missing child and the test goes on.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // A click on the box itself (a click in the middle of a wide check box may miss its text).
    void toggle(const char* name) {
        auto* box = find<QCheckBox>(name);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }

    std::unique_ptr<TFrmOptions> dialog;
};

TEST_F(OptionsDialogTest, ShowsTheOptions) {
    EXPECT_EQ(dialog->objectName(), "FrmOptions");
    EXPECT_EQ(dialog->windowTitle(), "Options");
    EXPECT_TRUE(find<QCheckBox>("cbSavesettingswhenexit")->isChecked());
    EXPECT_FALSE(find<QCheckBox>("cbAutoSetLanguage")->isChecked());
    EXPECT_TRUE(find<QCheckBox>("cbShowLogo")->isChecked());
    EXPECT_FALSE(find<QCheckBox>("cbCheckADO")->isChecked());
    EXPECT_TRUE(find<QCheckBox>("cbDefaultCharSet")->isChecked());
    auto* charset = find<QComboBox>("cbCharset");
    // The list holds 19 charsets, and a stored value of 1 shows as DEFAULT_CHARSET.
    EXPECT_EQ(charset->count(), 19);
    EXPECT_EQ(charset->currentText(), "DEFAULT_CHARSET");
    // While the default box is checked, the list is disabled.
    EXPECT_FALSE(charset->isEnabled());
    auto* pwd = find<TLabeledEdit>("edtDefPwd");
    EXPECT_EQ(pwd->text(), "bluefern");
    EXPECT_EQ(pwd->edit()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(find<QPushButton>("btnok")->isDefault());
}

TEST_F(OptionsDialogTest, OkStoresTheEditedOptions) {
    toggle("cbShowLogo");
    toggle("cbCheckADO");
    // Toggling this box is what sets AutoDetectPrinter, as checked below.
    toggle("cbSavePrinterSettings");
    toggle("cbDefaultCharSet");
    auto* charset = find<QComboBox>("cbCharset");
    EXPECT_TRUE(charset->isEnabled());
    // Entry 15 is stored as charset 204.
    charset->setCurrentIndex(15);
    auto* pwd = find<TLabeledEdit>("edtDefPwd");
    pwd->edit()->clear();
    // The spaces around the typed password are trimmed on OK, giving "s3cret".
    QTest::keyClicks(pwd->edit(), "  s3cret ");
    QTest::mouseClick(find<QPushButton>("btnok"), Qt::LeftButton);

    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    const TUserOptions& o = UserOptions();
    EXPECT_FALSE(o.ShowLogo);
    EXPECT_TRUE(o.CheckAdo);
    EXPECT_TRUE(o.AutoDetectPrinter);
    EXPECT_EQ(o.CharSet, 204);
    EXPECT_EQ(o.DefPwd, "s3cret");
    EXPECT_FALSE(GeneralVar().DialogCanceled);
}

TEST_F(OptionsDialogTest, CheckingTheDefaultCharsetSelectsIt) {
    auto* charset = find<QComboBox>("cbCharset");
    toggle("cbDefaultCharSet");
    charset->setCurrentIndex(7);
    // Checking the default box again resets the list from entry 7 to DEFAULT_CHARSET and disables
    // it.
    toggle("cbDefaultCharSet");
    EXPECT_FALSE(charset->isEnabled());
    EXPECT_EQ(charset->currentText(), "DEFAULT_CHARSET");
}

TEST_F(OptionsDialogTest, CloseAndEscapeStoreNothing) {
    toggle("cbShowLogo");
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(UserOptions().ShowLogo);
    EXPECT_TRUE(GeneralVar().DialogCanceled);

    // Shown again after Escape; Cancel must likewise leave the option set in SetUp.
    dialog->show();
    toggle("cbShowLogo");
    QTest::mouseClick(find<QPushButton>("btncancel"), Qt::LeftButton);
    EXPECT_TRUE(UserOptions().ShowLogo);
}

TEST_F(OptionsDialogTest, ACharsetOutsideTheListIsKept) {
    dialog->hide();
    // 100 matches no list entry: the list shows no selection, stays enabled, and OK keeps 100
    // instead of writing an index.
    UserOptions().CharSet = 100;
    dialog->show();
    auto* charset = find<QComboBox>("cbCharset");
    EXPECT_EQ(charset->currentIndex(), -1);
    EXPECT_TRUE(charset->isEnabled());
    EXPECT_FALSE(find<QCheckBox>("cbDefaultCharSet")->isChecked());
    QTest::mouseClick(find<QPushButton>("btnok"), Qt::LeftButton);
    EXPECT_EQ(UserOptions().CharSet, 100);
}

TEST_F(OptionsDialogTest, TheChineseFormsFileTranslatesIt) {
    // Texts are translated at construction, so a second dialog is built after the language file
    // changes.
    UserOptions().VclLanFile = QStringLiteral(QPW_SOURCE_DIR "/resources/Language/SimplifiedChinese.ini");
    TFrmOptions chinese;
    EXPECT_EQ(chinese.windowTitle(), QString::fromUtf16(u"选项"));
    EXPECT_EQ(chinese.findChild<QPushButton*>("btncancel")->text(), QString::fromUtf16(u"关闭(&C)"));
    EXPECT_EQ(chinese.findChild<TLabeledEdit*>("edtDefPwd")->labelText(),
              QString::fromUtf16(u"重建登录时使用的默认密码(&P)"));
    EXPECT_EQ(chinese.findChild<QLabel*>("lblSavedPasswords")->text(), QString::fromUtf16(u"保存的密码："));
}

// Each showing asks the keyring anew, as one may start or stop answering meanwhile.
TEST_F(OptionsDialogTest, SaysWhereSavedPasswordsAreKept) {
    // Hiding and showing makes the dialog ask the keyring again.
    auto shownStore = [&] {
        dialog->hide();
        dialog->show();
        return find<QLabel>("lblPasswordStore")->text();
    };
    const QString inSettings = EnglishLanText("PasswordsInSettings");
    EXPECT_EQ(shownStore(), inSettings);
    auto owned = std::make_unique<MemoryKeyring>();
    MemoryKeyring* keyring = owned.get();
    // The keyring is owned once installed; the raw pointer is kept only to switch its answering
    // off.
    SetDesktopKeyring(std::move(owned));
    EXPECT_EQ(shownStore(), EnglishLanText("PasswordsInKeyring"));
    keyring->Answering = false;
    EXPECT_EQ(shownStore(), inSettings);
    SetDesktopKeyring(nullptr);
    EXPECT_EQ(find<QLabel>("lblSavedPasswords")->text(), "Saved passwords:");
}

} // namespace
