#include "pas_about.h"

#include "ui_pas_about.h"

#include "i18n/LanStr.h"
#include "i18n/MsgBox.h"
#include "i18n/ui/ApplyLanguage.h"
#include "i18n/ui/ErrorTexts.h"
#include "runtime/Startup.h"
#include "support/ProductInfo.h"
#include "support/ui/EditionResources.h"
#include "support/ui/QtTheme.h"
#include "support/ui/ShellExec.h"

#include <QFile>
#include <QMouseEvent>
#include <QSysInfo>

namespace {

// The design colour of the window (sky blue); the theme's colour replaces it when the box is shown.
const QColor SkyBlue(0xA6, 0xCA, 0xF0);

} // namespace

QString FormatMemoryMB(quint64 bytes, const QLocale& locale) {
    constexpr quint64 MiB = 1024 * 1024;
    const quint64 mebibytes = bytes / MiB + (bytes % MiB ? 1 : 0);
    QLocale grouped = locale;
    grouped.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouped.toString(mebibytes) + QStringLiteral("MB ");
}

std::optional<quint64> TotalPhysicalMemory(const QString& meminfoPath) {
    QFile file(meminfoPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    // The kernel's files report a size of 0: they are read to their end, not to their size.
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QByteArray line = raw.simplified();
        if (!line.startsWith("MemTotal:"))
            continue;
        // "MemTotal: 16303144 kB": the kernel counts in kibibytes.
        const QList<QByteArray> parts = line.split(' ');
        bool ok = false;
        const quint64 kib = parts.value(1).toULongLong(&ok);
        if (!ok || parts.value(2) != "kB")
            return std::nullopt;
        return kib * 1024;
    }
    return std::nullopt;
}

QString SystemDescription() {
    return QSysInfo::prettyProductName() + QStringLiteral(", ") + QSysInfo::kernelType() + u' ' +
           QSysInfo::kernelVersion();
}

QString MakerLine(int oemCodePage) {
    switch (oemCodePage) {
    case 437:
        return QStringLiteral("Qir Software. All rights reserved.");
    case 936:
        return QString::fromUtf16(u"奇尔软件 版权所有");
    default:
        return QStringLiteral("Qir Software");
    }
}

TAboutSources& AboutSources() {
    static TAboutSources sources{SystemDescription, [] { return TotalPhysicalMemory(); }};
    return sources;
}

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmAbout>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, SkyBlue);
    setPalette(palette);
    setAutoFillBackground(true);
    QIcon icon;
    if (LoadEditionIcon(icon, 1))
        ui->imgIcon->setPixmap(icon.pixmap(32, 32));
    ui->lblhomepage->setVisible(false);
    ui->lblhomepage->installEventFilter(this);
    connect(ui->btnOk, &QPushButton::clicked, this, &QDialog::accept);

    ApplyFormsLanguage(this);
    fillDescription();

    const TSpecialEditionInfo& edition = SpecialEditionInfo();
    if (edition.ID != 0) {
        // The label goes with its box: an edition that hides the maker line hides the whole row.
        ui->lblCopyRight->setVisible(edition.ShowCopyRight);
        ui->edtCopyRight->setVisible(edition.ShowCopyRight);
        ui->edtCopyRight->setText(edition.CopyRight);
        ui->lblhomepage->setVisible(edition.ShowHomePage);
    }
    showDescriptionAsText();
    setFixedSize(sizeHint().expandedTo(minimumSizeHint()));
}

void TfrmAbout::showDescriptionAsText() {
    // The lines read like the rest of the window: no frame, the window's own background, each from its beginning,
    // where the system's name stands. The keyboard passes them by, so that the box opens on OK and Tab never
    // selects a line (which would show its end); a click still lets the text be selected and copied.
    for (QLineEdit* line : {ui->edtSystem, ui->edtMemory, ui->edtCopyRight}) {
        line->setStyleSheet(QStringLiteral("QLineEdit { border: none; background: transparent; padding: 0px; }"));
        line->setFocusPolicy(Qt::ClickFocus);
        line->setCursorPosition(0);
    }
}

TfrmAbout::~TfrmAbout() = default;

void TfrmAbout::fillDescription() {
    // The description is a courtesy: whatever cannot be read stays empty, without a message.
    try {
        setWindowTitle(GetLanStr(QStringLiteral("DlgAbout"), windowTitle()));
        ui->productname->setText(GeneralVar().Caption);
        ui->edtCopyRight->setText(MakerLine(GetOEMCodePage()));
        ui->edtSystem->setText(AboutSources().System());
        const std::optional<quint64> memory = AboutSources().TotalMemory();
        if (memory)
            ui->edtMemory->setText(ui->edtMemory->text() + FormatMemoryMB(*memory, QLocale()));
    } catch (...) {
    }
}

void TfrmAbout::showEvent(QShowEvent* event) {
    ApplyThemeColor(this, CurTheme());
    QDialog::showEvent(event);
}

bool TfrmAbout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->lblhomepage && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const QString url = GetHomePageUrl();
        if (!url.isEmpty())
            ShowErrorIfAny(ShellErrorText(ShellExec(url, QString()).Error, url));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

QPointer<TfrmAbout>& frmAbout() {
    static QPointer<TfrmAbout> box;
    return box;
}

void ShowAboutBox(QWidget* parent) {
    TfrmAbout box(parent);
    frmAbout() = &box;
    box.exec();
}
