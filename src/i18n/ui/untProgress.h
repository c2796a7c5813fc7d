#pragma once

#include "support/Progress.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <memory>

class QTimer;

namespace Ui {
class FrmProgress;
}

// The small borderless window that long operations show while they run on the window thread. Every update lets
// the pending window events through, so the program stays responsive and a click on Abort is seen between two
// steps of the work. It keeps itself the active window of the program and refuses to be closed before the work is
// complete. One instance at a time, held in FrmProgress(), which clears itself when the window is destroyed.
class TFrmProgress : public QWidget {
    Q_OBJECT
public:
    explicit TFrmProgress(QWidget* parent = nullptr);
    ~TFrmProgress() override;

    // Prepares the window for an operation of total steps: position 0, the Abort button offered or not (without
    // it the window is cut short above the button's row), the own bar with its percentage or the plain bar.
    void IniStatus(int FTotalPercent, bool FCanAbortProcess, bool FUseMyProgressBar);
    // Both bars to a position (kept within 0..maximum), then a repaint and the pending events.
    void SetProgress(int FPercent);
    void AddProgress(int FAddPercent);
    int GetCur() const;
    int GetMax() const;

    // The user pressed Abort since the window was last shown.
    bool aborted() const { return FAborted; }
    bool canAbort() const { return FCanAbort; }

    // Shows the window after the delay (the timer keeps running: each tick shows it again).
    void startDelay(int milliseconds);
    // Shows the hint line with the text.
    void setHintText(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TimerTimer();
    void btnAbortClick();
    void regainActivation();
    void setBoth(int position);

    std::unique_ptr<Ui::FrmProgress> ui;
    QTimer* Timer = nullptr;
    bool FAborted = false;
    bool FCanAbort = false;
    bool FDragging = false;
    QPoint FDragOffset; // from the window's top left corner to the mouse, while the panel is dragged
};

// The window of the operation that is running; empty between operations.
QPointer<TFrmProgress>& FrmProgress();

// Creates the window when the reference is empty and prepares it (IniStatus). With a delay above 0 the window
// appears when the delay has passed (unless the work is over by then); otherwise at once. Then the pending
// events are let through.
void ShowProgress(QPointer<TFrmProgress>& window, int total, bool canAbort, int delayMilliseconds,
                  bool useMyProgressBar);
// Moves both bars to the value and lets the pending events through; a value equal to the current position does
// nothing at all.
void UpdateProgress(TFrmProgress* window, int value);
// Shows the hint line with the text and lets the pending events through.
void SetProgressHint(TFrmProgress* window, const QString& text);
// Destroys the window, which empties the reference.
void CloseProgress(QPointer<TFrmProgress>& window);

// The progress of an operation in the progress window FrmProgress().
class TWindowProgress : public TProgressSink {
public:
    explicit TWindowProgress(int delayMilliseconds = 0, bool useMyProgressBar = false);
    // Closes the window when the operation did not finish().
    ~TWindowProgress() override;

    void start(int total, bool canAbort) override;
    void setPosition(int position) override;
    void setHint(const QString& text) override;
    bool aborted() const override;
    void finish() override;

private:
    int FDelay;
    bool FUseMyProgressBar;
    bool FStarted = false;
};
