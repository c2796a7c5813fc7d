// The windows as the window manager gets them: their titles as the X server holds them, and the message boxes'
// buttons under the desktop's own theme.
#include "app/ui/MainForm.h"
#include "app/ui/pas_Options.h"
#include "app/ui/pas_about.h"
#include "common/TestEnv.h"
#include "common/VirtualDisplay.h"
#include "i18n/LanStr.h"
#include "i18n/MsgBox.h"
#include "i18n/ui/MessageBoxPresenter.h"
#include "i18n/ui/untProgress.h"
#include "runtime/Settings.h"
#include "runtime/Startup.h"
#include "schema/ui/pas_DBConfig.h"
#include "schema/ui/pas_DBCreate.h"
#include "schema/ui/untVarEditor.h"
#include "support/ProductInfo.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

// The title the X server holds for the window once Qt has sent it.
QString titleOnX(QWidget& window) {
    QString title;
    // What came within the wait is judged by the caller.
    static_cast<void>(QTest::qWaitFor([&] { return !(title = X11WindowTitle(window.winId())).isEmpty(); }, 1000));
    return title;
}

// An English console with its main window up (the startup dialog left out).
class WindowTitlesTest : public TestEnv {
protected:
    void SetUp() override {
        TestEnv::SetUp();
        const VirtualDisplay* display = VirtualDisplay::current();
        ASSERT_TRUE(display && display->running())
            << "no X display: " << qPrintable(display ? display->problem() : QString("none started"));
        setEnv("QPW_OEM_CODEPAGE", "437");
        setEnv("TEMP", path("tmp"));
        // The windows' own captions: no language files.
        InitializeAtLoad(path("app/paperwell-manager"));
        UserOptions() = TUserOptions{};
        GeneralVar() = TGeneralVar{};
        GeneralVar().Caption = GetTitleText();
        SetLanguageStrs({});
        main = std::make_unique<Tmainform>();
        main->setStartupSequenceEnabled(false);
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !main->windowTitle().isEmpty(); }));
    }
    void TearDown() override {
        main.reset();
        FinalizeAtExit();
        TestEnv::TearDown();
    }
    // How often the product's name stands in a title.
    static qsizetype productNames(const QString& title) { return title.count(GetAppName()); }

    std::unique_ptr<Tmainform> main;
};

TEST_F(WindowTitlesTest, TheMainWindowNamesTheProductOnce) {
    const QString title = titleOnX(*main);
    EXPECT_EQ(title, GeneralVar().Caption);
    EXPECT_EQ(productNames(title), 1) << qPrintable(title);
}

// A window of the console, made over the main window.
struct TWindowCase {
    const char* name;
    std::function<std::unique_ptr<QWidget>(QWidget* parent)> make;
};

void PrintTo(const TWindowCase& c, std::ostream* os) { *os << c.name; }

class DialogTitlesTest : public WindowTitlesTest, public ::testing::WithParamInterface<TWindowCase> {};

// The platform adds nothing to a window's own title: the windows that should name the product do so themselves.
TEST_P(DialogTitlesTest, TheWindowManagerGetsTheWindowsOwnTitle) {
    const std::unique_ptr<QWidget> window = GetParam().make(main.get());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QString title = titleOnX(*window);
    EXPECT_FALSE(title.isEmpty());
    EXPECT_EQ(title, window->windowTitle());
    EXPECT_LE(productNames(title), 1) << qPrintable(title);
}

template <class T> TWindowCase windowCase(const char* name) {
    return {name, [](QWidget* parent) -> std::unique_ptr<QWidget> { return std::make_unique<T>(parent); }};
}

INSTANTIATE_TEST_SUITE_P(
    Windows, DialogTitlesTest,
    ::testing::Values(windowCase<TfrmDBConfig>("ConnectionDialog"), windowCase<TForm_DBCreate>("CreationDialog"),
                      windowCase<TfrmAbout>("AboutBox"), windowCase<TFrmOptions>("Options"),
                      windowCase<TfrmVarEditor>("VariableEditor"), windowCase<TFrmProgress>("Progress")),
    [](const ::testing::TestParamInfo<TWindowCase>& info) { return std::string(info.param.name); });

// What a shown message box offered, noted before it is closed.
struct TShownBox {
    QString title;
    QString xTitle;
    QStringList buttons;
    QStringList buttonsWithIcons;
};

// Notes the next modal message box as soon as it is up, then presses Escape on it.
void noteNextBox(TShownBox& seen) {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) {
        QTimer::singleShot(20, [&seen] { noteNextBox(seen); });
        return;
    }
    seen.title = box->windowTitle();
    seen.xTitle = titleOnX(*box);
    for (const QAbstractButton* button : box->buttons()) {
        seen.buttons.append(button->text());
        if (!button->icon().isNull())
            seen.buttonsWithIcons.append(button->text());
    }
    QTest::keyClick(box, Qt::Key_Escape);
}

// The desktop's theme gives dialog buttons icons; the console's boxes keep to words, like its other buttons.
TEST_F(WindowTitlesTest, AMessageBoxKeepsItsCaptionAndItsButtonsCarryNoIcons) {
    const MsgPresenter previous = SetMsgPresenter(nullptr);
    InstallMessageBoxPresenter();
    TShownBox seen;
    QTimer::singleShot(0, [&seen] { noteNextBox(seen); });
    ConfirmMsg("Drop the login?", true);
    SetMsgPresenter(previous);
    EXPECT_EQ(seen.title, LanCaptions().DlgInfo);
    EXPECT_EQ(seen.xTitle, seen.title);
    EXPECT_EQ(seen.buttons.size(), 2);
    EXPECT_TRUE(seen.buttonsWithIcons.isEmpty()) << qPrintable(seen.buttonsWithIcons.join(", "));
}

// The program itself, as it starts on a desktop: its main window and the connection dialog.
TEST_F(WindowTitlesTest, TheProgramsStartWindowsNameTheProductAtMostOnce) {
    main.reset(); // only the program's own windows are on the screen
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("QPW_REGISTRY_FILE", path("program.reg"));
    env.insert("QPW_OEM_CODEPAGE", "437");
    env.insert("TEMP", path("tmp"));
    program.setProcessEnvironment(env);
    program.start(MANAGER_PATH, {});
    ASSERT_TRUE(program.waitForStarted());
    QStringList titles;
    const auto loginShown = [&titles] {
        return std::any_of(titles.cbegin(), titles.cend(), [](const QString& t) { return t.startsWith("Login"); });
    };
    // What came within the wait is judged below.
    static_cast<void>(QTest::qWaitFor(
        [&] {
            titles = X11ShownWindowTitles();
            return loginShown();
        },
        30000));
    program.terminate();
    EXPECT_TRUE(program.waitForFinished(20000));
    ASSERT_TRUE(titles.contains("Login")) << qPrintable(titles.join(" | "));
    EXPECT_TRUE(titles.contains(GetTitleText())) << qPrintable(titles.join(" | "));
    for (const QString& title : titles)
        EXPECT_LE(productNames(title), 1) << qPrintable(title);
}

} // namespace
