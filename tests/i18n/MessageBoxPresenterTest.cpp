#include "i18n/ui/MessageBoxPresenter.h"
#include "common/Printers.h"
#include "i18n/LanStr.h"
#include "i18n/MsgBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Presses a key on the modal box as soon as it shows, and notes what the box offered.
struct BoxAnswerer {
    Qt::Key key;
    QString text;
    QString title;
    QString defaultButton;
    QString details = QString();

    void armed() {
        QTimer::singleShot(0, [this] { press(); });
    }
    void press() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(10, [this] { press(); });
            return;
        }
        text = box->text();
        title = box->windowTitle();
        details = box->detailedText();
        if (box->defaultButton())
            defaultButton = box->defaultButton()->text().remove('&');
        QTest::keyClick(box, key);
    }
};

class MessageBoxPresenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("QPW_OEM_CODEPAGE", "437");
        SetLanguageStrs({}); // English caption defaults
        FPrevious = SetMsgPresenter(nullptr);
        InstallMessageBoxPresenter();
    }
    void TearDown() override { SetMsgPresenter(FPrevious); }

private:
    MsgPresenter FPrevious;
};

TEST_F(MessageBoxPresenterTest, EnterOnAConfirmationPressesItsDefaultButton) {
    BoxAnswerer enter{Qt::Key_Return, {}, {}, {}};
    enter.armed();
    EXPECT_FALSE(ConfirmMsg("Delete the group?", false));
    EXPECT_EQ(enter.text, "Delete the group?");
    EXPECT_EQ(enter.title, "Information");
    EXPECT_EQ(enter.defaultButton, "Cancel");

    enter.armed();
    EXPECT_TRUE(ConfirmMsg("Delete the group?", true));
    EXPECT_EQ(enter.defaultButton, "OK");
}

TEST_F(MessageBoxPresenterTest, EscapeCancelsAConfirmation) {
    BoxAnswerer escape{Qt::Key_Escape, {}, {}, {}};
    escape.armed();
    EXPECT_FALSE(ConfirmMsg("Drop the login?", true));
}

TEST_F(MessageBoxPresenterTest, AnErrorBoxShowsItsCutText) {
    BoxAnswerer enter{Qt::Key_Return, {}, {}, {}};
    enter.armed();
    ShowErrorMsg(QString(300, 'x'));
    EXPECT_EQ(enter.text, QString(255, 'x'));
    EXPECT_EQ(enter.title, "Error");
}

TEST_F(MessageBoxPresenterTest, TheDriversTextWaitsBehindTheDetailsButton) {
    BoxAnswerer enter{Qt::Key_Return, {}, {}, {}};
    enter.armed();
    ShowErrorMsg("Cannot connect to the database.", "[FreeTDS][SQL Server]Login failed for user 'sa'.");
    EXPECT_EQ(enter.text, "Cannot connect to the database.");
    EXPECT_EQ(enter.details, "[FreeTDS][SQL Server]Login failed for user 'sa'.");

    enter.armed();
    ShowErrorMsg("Cannot connect to the database.");
    EXPECT_TRUE(enter.details.isEmpty());
}

} // namespace
