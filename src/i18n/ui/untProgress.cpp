#include "untProgress.h"

#include "ui_untProgress.h"

#include "i18n/ui/ApplyLanguage.h"
#include "support/ui/EditionResources.h"
#include "support/ui/QtTheme.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

TFrmProgress::TFrmProgress(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), ui(std::make_unique<Ui::FrmProgress>()) {
    ui->setupUi(this);
    setFixedSize(359, 133);
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    connect(Timer, &QTimer::timeout, this, &TFrmProgress::TimerTimer);
    connect(ui->btnAbort, &QPushButton::clicked, this, &TFrmProgress::btnAbortClick);
    ui->Panel1->installEventFilter(this);

    FCanAbort = false;
    setBoth(0);
    ui->MyProgressBar->setVisible(true);
    ui->ProgressBar->setVisible(false);
    ui->lblHint->setVisible(false);

    // The window's texts come with a fresh default font, whatever font the user chose for the dialogs.
    TFontInfo font;
    SetDefaultFont(font, QString(), -1, false, false, -1);
    ApplyLanguage(this, FormsLanguage().FormsFile, ToQFont(font), 1);

    QIcon icon;
    if (LoadEditionIcon(icon, 1))
        ui->Image1->setPixmap(icon.pixmap(32, 32));
}

TFrmProgress::~TFrmProgress() = default;

void TFrmProgress::IniStatus(int FTotalPercent, bool FCanAbortProcess, bool FUseMyProgressBar) {
    FAborted = false;
    FCanAbort = FCanAbortProcess;
    ui->btnAbort->setVisible(FCanAbortProcess);
    ui->lblProcessing->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Without Abort the window ends in the middle of the button's row, so the row is cut off.
    const QRect button = ui->btnAbort->geometry();
    const int height = FCanAbortProcess ? button.top() + 3 * (button.height() / 2) : button.top() + button.height() / 2;
    setFixedSize(width(), height);
    for (QProgressBar* bar : {ui->ProgressBar, ui->MyProgressBar}) {
        bar->setRange(0, qMax(0, FTotalPercent));
        bar->setValue(0);
    }
    ui->MyProgressBar->setVisible(FUseMyProgressBar);
    ui->ProgressBar->setVisible(!FUseMyProgressBar);
    ui->lblHint->setVisible(false);
}

void TFrmProgress::setBoth(int position) {
    for (QProgressBar* bar : {ui->ProgressBar, ui->MyProgressBar})
        bar->setValue(qBound(bar->minimum(), position, bar->maximum()));
}

void TFrmProgress::SetProgress(int FPercent) {
    setBoth(FPercent);
    repaint();
    QCoreApplication::processEvents();
}

void TFrmProgress::AddProgress(int FAddPercent) { SetProgress(GetCur() + FAddPercent); }

int TFrmProgress::GetCur() const { return ui->ProgressBar->value(); }

int TFrmProgress::GetMax() const { return ui->ProgressBar->maximum(); }

void TFrmProgress::startDelay(int milliseconds) {
    Timer->setInterval(milliseconds);
    Timer->start();
}

void TFrmProgress::setHintText(const QString& text) {
    ui->lblHint->setText(text);
    ui->lblHint->setVisible(true);
}

void TFrmProgress::showEvent(QShowEvent* event) {
    FAborted = false;
    ApplyThemeColor(this, CurTheme());
    QWidget::showEvent(event);
}

void TFrmProgress::closeEvent(QCloseEvent* event) {
    // Closing the window must not end the work it reports: only a complete operation lets it go.
    if (GetCur() != GetMax())
        event->ignore();
    else
        QWidget::closeEvent(event);
}

void TFrmProgress::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        QMetaObject::invokeMethod(this, &TFrmProgress::regainActivation, Qt::QueuedConnection);
}

void TFrmProgress::regainActivation() {
    if (!isVisible() || isActiveWindow())
        return;
    // A message box or dialog that the work opened must be answerable, and another program that the user
    // switched to keeps the front: only another window of this program gives the activation back.
    if (QApplication::activeModalWidget() || !QApplication::activeWindow())
        return;
    if (!isEnabled())
        setEnabled(true);
    raise();
    activateWindow();
    repaint();
}

bool TFrmProgress::eventFilter(QObject* watched, QEvent* event) {
    if (watched != ui->Panel1)
        return QWidget::eventFilter(watched, event);
    // The window has no title bar: the panel is where the user takes hold of it.
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        if (windowHandle() && windowHandle()->startSystemMove())
            return true;
        // Without a window manager that moves windows for us the window follows the mouse itself.
        FDragging = true;
        FDragOffset = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!FDragging)
            break;
        move(mouse->globalPosition().toPoint() - FDragOffset);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!FDragging)
            break;
        FDragging = false;
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TFrmProgress::TimerTimer() {
    show();
    repaint();
    QCoreApplication::processEvents();
}

void TFrmProgress::btnAbortClick() {
    FAborted = true;
    // A delayed window would come back with the next tick, reset as if nothing had been asked.
    Timer->stop();
    hide();
}

QPointer<TFrmProgress>& FrmProgress() {
    static QPointer<TFrmProgress> window;
    return window;
}

void ShowProgress(QPointer<TFrmProgress>& window, int total, bool canAbort, int delayMilliseconds,
                  bool useMyProgressBar) {
    if (!window)
        window = new TFrmProgress(MainForm());
    window->IniStatus(total, canAbort, useMyProgressBar);
    if (delayMilliseconds > 0) {
        window->startDelay(delayMilliseconds);
    } else {
        window->show();
        window->repaint();
    }
    QCoreApplication::processEvents();
}

void UpdateProgress(TFrmProgress* window, int value) {
    if (!window || value == window->GetCur())
        return;
    window->SetProgress(value);
}

void SetProgressHint(TFrmProgress* window, const QString& text) {
    if (!window)
        return;
    window->setHintText(text);
    QCoreApplication::processEvents();
}

void CloseProgress(QPointer<TFrmProgress>& window) { delete window.data(); }

TWindowProgress::TWindowProgress(int delayMilliseconds, bool useMyProgressBar)
    : FDelay(delayMilliseconds), FUseMyProgressBar(useMyProgressBar) {}

TWindowProgress::~TWindowProgress() {
    if (FStarted)
        finish();
}

void TWindowProgress::start(int total, bool canAbort) {
    ShowProgress(FrmProgress(), total, canAbort, FDelay, FUseMyProgressBar);
    FStarted = true;
}

void TWindowProgress::setPosition(int position) { UpdateProgress(FrmProgress(), position); }

void TWindowProgress::setHint(const QString& text) { SetProgressHint(FrmProgress(), text); }

bool TWindowProgress::aborted() const { return FrmProgress() && FrmProgress()->aborted(); }

void TWindowProgress::finish() {
    CloseProgress(FrmProgress());
    FStarted = false;
}
