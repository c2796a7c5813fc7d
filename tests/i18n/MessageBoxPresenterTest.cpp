/*
 * Drives the real QMessageBox presenter from end to end. Each test arms a BoxAnswerer and then
 * makes a blocking call such as ConfirmMsg or ShowErrorMsg. The answerer runs from the event loop
 * of the modal box, notes the box's text, title, details, default button and any buttons with
 * icons, and then presses a key to close it. SetUp saves the presenter in place and TearDown puts
 * it back. The language table is emptied, so captions are the English defaults.
 */
#include "i18n/ui/MessageBoxPresenter.h"
#include "common/Printers.h"
#include "i18n/LanStr.h"
#include "i18n/MsgBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>

namespace {

// Presses a key on the modal box as soon as it shows, and notes what the box offered.
struct BoxAnswerer {
    // The key clicked on the box after it has been read. Return presses the default button and
    // Escape presses the escape button.
    Qt::Key key;
    QString text;
    QString title;
    QString defaultButton;
    QString details = QString();
    // This list is appended to on each press and never cleared, so it gathers the buttons with
    // icons of every box this answerer has answered.
    QStringList buttonsWithIcons = {};

    // Queues press() before the blocking call is made. It can only run from the event loop that
    // the modal box spins, so each arming answers one box and must come before each call.
    void armed() {
        QTimer::singleShot(0, [this] { press(); });
    }
    void press() {
        // Until the box is shown and modal, the cast gives null, and press() tries again 10 ms
        // later.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(10, [this] { press(); });
            return;
        }
        text = box->text();
        title = box->windowTitle();
        details = box->detailedText();
        for (const QAbstractButton* button : box->buttons())
            if (!button->icon().isNull())
                buttonsWithIcons.append(button->text());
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
        // The presenter in place is kept for TearDown, and then the window presenter is installed
        // over a null one.
        FPrevious = SetMsgPresenter(nullptr);
        InstallMessageBoxPresenter();
    }
    void TearDown() override { SetMsgPresenter(FPrevious); }

private:
    MsgPresenter FPrevious;
};

TEST_F(MessageBoxPresenterTest, EnterOnAConfirmationPressesItsDefaultButton) {
    // The braces fill key, text, title and defaultButton; details and buttonsWithIcons take their
    // defaults.
    BoxAnswerer enter{Qt::Key_Return, {}, {}, {}};
    enter.armed();
    // With false, Cancel is the default button, so Return answers Cancel and the call yields
    // false.
    EXPECT_FALSE(ConfirmMsg("Delete the group?", false));
    EXPECT_EQ(enter.text, "Delete the group?");
    EXPECT_EQ(enter.title, "Information");
    EXPECT_EQ(enter.defaultButton, "Cancel");

    // Armed again, because the first arming was used up by the first box.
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
    // 300 characters go in; the box shows the first 255.
    ShowErrorMsg(QString(300, 'x'));
    EXPECT_EQ(enter.text, QString(255, 'x'));
    EXPECT_EQ(enter.title, "Error");
}

TEST_F(MessageBoxPresenterTest, TheDriversTextWaitsBehindTheDetailsButton) {
    BoxAnswerer enter{Qt::Key_Return, {}, {}, {}};
    enter.armed();
    // The second argument goes to the box's detailed text, not its main text.
    ShowErrorMsg("Cannot connect to the database.", "[FreeTDS][SQL Server]Login failed for user 'sa'.");
    EXPECT_EQ(enter.text, "Cannot connect to the database.");
    EXPECT_EQ(enter.details, "[FreeTDS][SQL Server]Login failed for user 'sa'.");

    enter.armed();
    ShowErrorMsg("Cannot connect to the database.");
    // Each press overwrites details, so an empty value here comes from this box and is not left
    // over from the box before.
    EXPECT_TRUE(enter.details.isEmpty());
}

// A style that puts icons on dialog buttons, as desktop themes on Linux do.
class IconButtonsStyle : public QProxyStyle {
public:
    // Fusion is wrapped, so every hint other than the one below comes from a real style.
    IconButtonsStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Like every other button of the console, the boxes' buttons carry only their words.
TEST_F(MessageBoxPresenterTest, ButtonsCarryNoIconsAlsoWhereTheStyleGivesThem) {
    // The name is kept so the style can be set back by name after the box.
    const QString previous = QApplication::style()->name();
    QApplication::setStyle(new IconButtonsStyle);
    {
        // The style does give dialog buttons their icons.
        const QDialogButtonBox plain(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        // Proves the style really adds icons; without this, the check at the end would pass for
        // any style.
        ASSERT_FALSE(plain.button(QDialogButtonBox::Ok)->icon().isNull());
    }
    BoxAnswerer escape{Qt::Key_Escape, {}, {}, {}};
    escape.armed();
    ConfirmMsg("Drop the login?", true);
    QApplication::setStyle(previous);
    EXPECT_EQ(escape.text, "Drop the login?");
    // On failure, the message lists which buttons had icons.
    EXPECT_TRUE(escape.buttonsWithIcons.isEmpty()) << qPrintable(escape.buttonsWithIcons.join(", "));
}

} // namespace
