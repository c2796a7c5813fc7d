/*
 * Exercises the progress window TFrmProgress in two ways. One is the free functions that handle
 * the single window FrmProgress() points to: ShowProgress, UpdateProgress, SetProgressHint and
 * CloseProgress. The other is TWindowProgress, which drives the same window for an operation.
 * ShowProgress takes a total, an abort choice, a delay in milliseconds and a bar choice; with a
 * delay, a child QTimer named Timer shows the window later. UpdateProgress lets queued events run
 * only when the position changes, and that is how a click on Abort reaches the window while work
 * runs. Each test starts with a forms file that does not exist, so the built-in captions show, and
 * TearDown closes any window that is left.
 */
#include "common/FormsFile.h"
#include "common/TestEnv.h"
#include "i18n/ui/untProgress.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

// Far longer than any delay the tests ask for: a window that should come has all this time to come.
constexpr int Patience = 5000;

class ProgressWindowTest : public TestEnv {
protected:
    void SetUp() override {
        TestEnv::SetUp();
        // The file does not exist, so no caption is translated unless a test switches files.
        forms.use(path("none.ini"));
    }
    void TearDown() override {
        // Closes whatever window a test left, so the next test starts with none.
        CloseProgress(FrmProgress());
        TestEnv::TearDown();
    }
    template <class T> T* find(const char* name) {
        // Uses EXPECT rather than ASSERT, since gtest's ASSERT can only be used in a function that
        // returns void. Without a window or child, it gives null.
        T* w = FrmProgress() ? FrmProgress()->findChild<T*>(name) : nullptr;
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Shows the window at once and waits until it is on the screen.
    TFrmProgress* showNow(int total, bool canAbort, bool useMyProgressBar = false) {
        // A delay of 0 shows the window straight away.
        ShowProgress(FrmProgress(), total, canAbort, 0, useMyProgressBar);
        TFrmProgress* window = FrmProgress();
        EXPECT_TRUE(window && QTest::qWaitForWindowExposed(window));
        return window;
    }

    FormsFileScope forms;
};

TEST_F(ProgressWindowTest, ShowsAtOnceWithoutADelay) {
    TFrmProgress* window = showNow(100, true);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->objectName(), "FrmProgress");
    EXPECT_EQ(window->windowTitle(), "Processing");
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    // The window is given a fixed width of 359 pixels.
    EXPECT_EQ(window->width(), 359);
    EXPECT_EQ(find<QLabel>("lblProcessing")->text(), "Processing ...");
    EXPECT_FALSE(find<QLabel>("Image1")->pixmap().isNull());
    EXPECT_FALSE(window->aborted());
}

// What IniStatus makes of the window.
struct IniCase {
    const char* name;
    bool canAbort;
    bool useMyProgressBar;
};

class ProgressIniStatusTest : public ProgressWindowTest, public ::testing::WithParamInterface<IniCase> {};

TEST_P(ProgressIniStatusTest, OffersAbortAndOneBar) {
    const IniCase& c = GetParam();
    // The window is first shown with the opposite choices and left with a hint and position 30.
    // This way, IniStatus must reset each of them.
    ShowProgress(FrmProgress(), 40, !c.canAbort, 0, !c.useMyProgressBar);
    SetProgressHint(FrmProgress(), "left over from before");
    UpdateProgress(FrmProgress(), 30);
    TFrmProgress* window = FrmProgress();
    window->IniStatus(250, c.canAbort, c.useMyProgressBar);

    auto* abort = find<QPushButton>("btnAbort");
    const QRect button = abort->geometry();
    EXPECT_EQ(abort->isVisibleTo(window), c.canAbort);
    EXPECT_EQ(window->canAbort(), c.canAbort);
    if (c.canAbort) {
        // With Abort, the window reaches below the button.
        EXPECT_GT(window->height(), button.bottom());
    } else {
        // The window ends inside the button's row.
        EXPECT_GT(window->height(), button.top());
        EXPECT_LT(window->height(), button.bottom());
    }
    // Exactly one of the two bars is visible, as chosen.
    EXPECT_EQ(find<QProgressBar>("MyProgressBar")->isVisibleTo(window), c.useMyProgressBar);
    EXPECT_EQ(find<QProgressBar>("ProgressBar")->isVisibleTo(window), !c.useMyProgressBar);
    EXPECT_FALSE(find<QLabel>("lblHint")->isVisibleTo(window));
    for (const char* bar : {"ProgressBar", "MyProgressBar"}) {
        // Both bars are reset to 0 and given the new maximum, whichever one is shown.
        EXPECT_EQ(find<QProgressBar>(bar)->value(), 0) << bar;
        EXPECT_EQ(find<QProgressBar>(bar)->maximum(), 250) << bar;
    }
    EXPECT_EQ(window->GetCur(), 0);
    EXPECT_EQ(window->GetMax(), 250);
}

INSTANTIATE_TEST_SUITE_P(Choices, ProgressIniStatusTest,
                         ::testing::Values(IniCase{"AbortPlainBar", true, false}, IniCase{"AbortOwnBar", true, true},
                                           IniCase{"NoAbortPlainBar", false, false},
                                           IniCase{"NoAbortOwnBar", false, true}),
                         [](const ::testing::TestParamInfo<IniCase>& info) { return std::string(info.param.name); });

TEST_F(ProgressWindowTest, WithoutAbortTheWindowIsShorter) {
    showNow(10, true);
    const int withAbort = FrmProgress()->height();
    // The same total and bar, with only the Abort button dropped.
    FrmProgress()->IniStatus(10, false, false);
    EXPECT_LT(FrmProgress()->height(), withAbort);
}

TEST_F(ProgressWindowTest, BothBarsMoveTogetherWithinTheRange) {
    TFrmProgress* window = showNow(100, false, true);
    window->SetProgress(30);
    // SetProgress sets the position and AddProgress adds to it: 30 + 5 = 35, which shows as 35% of
    // 100.
    window->AddProgress(5);
    EXPECT_EQ(window->GetCur(), 35);
    EXPECT_EQ(find<QProgressBar>("MyProgressBar")->value(), 35);
    EXPECT_EQ(find<QProgressBar>("MyProgressBar")->text(), "35%");
    // 35 + 500 would pass the total, so the position stops at 100.
    window->AddProgress(500);
    EXPECT_EQ(window->GetCur(), 100);
    EXPECT_EQ(find<QProgressBar>("MyProgressBar")->value(), 100);
    // A negative position stops at 0.
    UpdateProgress(window, -3);
    EXPECT_EQ(window->GetCur(), 0);
    EXPECT_EQ(find<QProgressBar>("MyProgressBar")->value(), 0);
}

TEST_F(ProgressWindowTest, UpdateWithTheCurrentValueLetsNoEventThrough) {
    TFrmProgress* window = showNow(100, false);
    UpdateProgress(window, 10);
    bool handled = false;
    // Posts a lambda that can run only when something processes events.
    QMetaObject::invokeMethod(
        qApp, [&handled] { handled = true; }, Qt::QueuedConnection);

    // The same value again changes nothing and lets the queued lambda wait.
    UpdateProgress(window, 10);
    EXPECT_FALSE(handled);
    // A null window is accepted, and no events are processed.
    UpdateProgress(nullptr, 11);
    EXPECT_FALSE(handled);

    // A new value moves the bars and lets queued events run.
    UpdateProgress(window, 11);
    EXPECT_TRUE(handled);
    EXPECT_EQ(window->GetCur(), 11);
    EXPECT_EQ(find<QProgressBar>("MyProgressBar")->value(), 11);
}

TEST_F(ProgressWindowTest, TheHintLineShowsTheText) {
    TFrmProgress* window = showNow(5, false);
    auto* hint = find<QLabel>("lblHint");
    // The hint line stays hidden until a hint is set.
    EXPECT_FALSE(hint->isVisible());
    SetProgressHint(window, "Copying folder 3");
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), "Copying folder 3");
    SetProgressHint(nullptr, "nobody sees this"); // no window: nothing happens
}

TEST_F(ProgressWindowTest, ADelayedWindowAppearsWhenTheDelayHasPassed) {
    // A delay of 300 ms: the window exists at once but stays hidden.
    ShowProgress(FrmProgress(), 100, false, 300, false);
    QPointer<TFrmProgress> window = FrmProgress();
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->isVisible());
    // Waits for the timer to show the window, up to Patience milliseconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window && window->isVisible(); }, Patience));
}

TEST_F(ProgressWindowTest, ADelayedWindowNeverAppearsWhenTheWorkEndsFirst) {
    int shown = 0;
    struct ShowCounter : QObject {
        int& count;
        explicit ShowCounter(int& c) : count(c) {}
        // Installed on the application, so it sees every Show event. It returns false, so each
        // event is still delivered.
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Show && o->objectName() == QLatin1String("FrmProgress"))
                ++count;
            return false;
        }
    } counter(shown);
    qApp->installEventFilter(&counter);

    // The updates and the close below run straight on, without waiting for the delay.
    ShowProgress(FrmProgress(), 20, true, 300, false);
    QPointer<TFrmProgress> window = FrmProgress();
    // The timer that would show the window when the delay has passed.
    QPointer<QTimer> delay = window->findChild<QTimer*>("Timer");
    ASSERT_TRUE(delay && delay->isActive());
    for (int step = 1; step <= 20; ++step)
        UpdateProgress(FrmProgress(), step);
    CloseProgress(FrmProgress());
    // CloseProgress destroys the window, not just hides it, so both pointers become null.
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(FrmProgress().isNull());
    // The timer went with the window: nothing is left that could show it later. What was queued meanwhile runs now.
    EXPECT_TRUE(delay.isNull());
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&counter);
    // No Show event ever reached the window.
    EXPECT_EQ(shown, 0);
}

// The window system's close command (Alt+F4, the window menu).
struct CloseCase {
    const char* name;
    // position is set out of total, and closes says whether the close command should hide the
    // window.
    int position;
    int total;
    bool closes;
};

class ProgressCloseTest : public ProgressWindowTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(ProgressCloseTest, ClosesOnlyWhenTheWorkIsComplete) {
    const CloseCase& c = GetParam();
    TFrmProgress* window = showNow(c.total, false);
    UpdateProgress(window, c.position);
    // Closes through the window handle, as the window system does, so the widget gets a close
    // event.
    window->windowHandle()->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->isVisible(), !c.closes);
    EXPECT_EQ(FrmProgress(), window); // closing hides; the window stays until CloseProgress
    if (!c.closes) {
        // QWidget::close() returns false when the close event is ignored, and the window stays.
        EXPECT_FALSE(window->close());
        EXPECT_TRUE(window->isVisible());
    }
}

// Only the full position closes the window; 99 of 100 is not enough.
INSTANTIATE_TEST_SUITE_P(Positions, ProgressCloseTest,
                         ::testing::Values(CloseCase{"Half", 50, 100, false}, CloseCase{"Start", 0, 100, false},
                                           CloseCase{"AlmostDone", 99, 100, false},
                                           CloseCase{"Complete", 100, 100, true}),
                         [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

TEST_F(ProgressWindowTest, AbortIsSeenAtTheNextStepOfTheWork) {
    TWindowProgress progress;
    // Started this way, the window shows at once with Abort visible.
    progress.start(10, true);
    ASSERT_TRUE(FrmProgress());
    auto* abort = find<QPushButton>("btnAbort");
    ASSERT_TRUE(abort->isVisible());
    progress.setPosition(1);
    EXPECT_FALSE(progress.aborted());

    // The user clicks while the work runs: the click waits in the queue until the next update.
    QMetaObject::invokeMethod(
        abort, [abort] { QTest::mouseClick(abort, Qt::LeftButton); }, Qt::QueuedConnection);
    // aborted() itself does not process events, so the queued click has not arrived yet.
    EXPECT_FALSE(progress.aborted());
    // The update runs the queued click, so the abort is seen here.
    progress.setPosition(2);
    EXPECT_TRUE(progress.aborted());
    EXPECT_TRUE(FrmProgress()->aborted());
    // Aborting hides the window but keeps it.
    EXPECT_FALSE(FrmProgress()->isVisible());

    // The next operation starts afresh.
    progress.start(10, true);
    EXPECT_FALSE(progress.aborted());
    progress.finish();
    // finish() destroys the window.
    EXPECT_TRUE(FrmProgress().isNull());
}

TEST_F(ProgressWindowTest, AnAbortedDelayedWindowStaysAway) {
    ShowProgress(FrmProgress(), 10, true, 100, false);
    QPointer<TFrmProgress> window = FrmProgress();
    // Waits, up to Patience milliseconds, for the 100 ms delay to show the window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window && window->isVisible(); }, Patience));
    // The timer that shows the window again at each tick of the delay.
    const QTimer* delay = window->findChild<QTimer*>("Timer");
    ASSERT_TRUE(delay && delay->isActive());
    // Abort stops the timer as well as hiding the window.
    QTest::mouseClick(find<QPushButton>("btnAbort"), Qt::LeftButton);
    // No tick will come again to show it: the timer stopped. What was queued meanwhile runs now.
    EXPECT_FALSE(delay->isActive());
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->aborted());
}

TEST_F(ProgressWindowTest, TheSinkClosesTheWindowWhenTheWorkEnds) {
    {
        // Built this way, the window shows at once and uses MyProgressBar.
        TWindowProgress progress(0, true);
        progress.start(3, false);
        progress.setHint("Step");
        progress.setPosition(2);
        ASSERT_TRUE(FrmProgress());
        EXPECT_EQ(FrmProgress()->GetCur(), 2);
        // setHint shows its text on lblHint.
        EXPECT_EQ(find<QLabel>("lblHint")->text(), "Step");
        EXPECT_TRUE(find<QProgressBar>("MyProgressBar")->isVisible());
    }
    // Gone with the operation, also without finish().
    EXPECT_TRUE(FrmProgress().isNull());
}

TEST_F(ProgressWindowTest, TakesTheActivationBackFromAnotherWindow) {
    TFrmProgress* window = showNow(10, false);
    // The window must be active first, so the check below shows it taking activation back.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QWidget other;
    other.setWindowTitle("Main window");
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    // The other window takes activation, and within Patience milliseconds the progress window has
    // it again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->isActiveWindow(); }, Patience));
}

TEST_F(ProgressWindowTest, DraggingThePanelMovesTheWindow) {
    TFrmProgress* window = showNow(10, false);
    auto* panel = find<QFrame>("Panel1");
    const QPoint before = window->pos();
    // Press at (5, 5) and release at (35, 25): the window moves by the mouse's offset, (30, 20).
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(panel, QPoint(35, 25));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(35, 25));
    EXPECT_EQ(window->pos(), before + QPoint(30, 20));
}

TEST_F(ProgressWindowTest, TheFormsFileTranslatesIt) {
    // The section is named after the window's objectName, and keys name a child and its Caption.
    // The ampersand is kept as written.
    WriteFile(path("forms.ini"), "[FrmProgress]\nlblProcessing.Caption=Working ...\nbtnAbort.Caption=&Stop\n");
    // Switched before the window is shown, so the new captions apply.
    forms.use(path("forms.ini"));
    showNow(10, true);
    EXPECT_EQ(find<QLabel>("lblProcessing")->text(), "Working ...");
    EXPECT_EQ(find<QPushButton>("btnAbort")->text(), "&Stop");
    // The translation changes captions only, and the picture stays.
    EXPECT_FALSE(find<QLabel>("Image1")->pixmap().isNull());
}

} // namespace
