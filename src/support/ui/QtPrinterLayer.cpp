#include "QtPrinterLayer.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

namespace {

qint32 tenthsOfMillimetre(qreal millimetres) { return qint32(std::lround(millimetres * 10)); }

// The paper of a code, or of its own size in tenths of a millimetre when both are given; invalid when Qt knows the
// code by no size.
QPageSize pageSizeOf(qint32 code, qint32 width, qint32 length) {
    if (width > 0 && length > 0)
        return QPageSize(QSizeF(width / 10.0, length / 10.0), QPageSize::Millimeter);
    if (const QPageSize::PageSizeId id = PageSizeIdOfPaperCode(code); id != QPageSize::Custom)
        return QPageSize(id);
    return QPageSize();
}

QPageLayout::Orientation orientationOf(qint32 orientation) {
    return orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait;
}

} // namespace

TQtPrinterLayer::TQtPrinterLayer() : FPrinter(std::make_unique<QPrinter>()) {}

TQtPrinterLayer::~TQtPrinterLayer() = default;

QStringList TQtPrinterLayer::printerNames() const { return QPrinterInfo::availablePrinterNames(); }

int TQtPrinterLayer::defaultPrinterIndex() const {
    const QStringList names = printerNames();
    if (names.isEmpty())
        return -1;
    // A system without a chosen default printer prints on its first one.
    return qMax(0, int(names.indexOf(QPrinterInfo::defaultPrinterName())));
}

int TQtPrinterLayer::currentIndex() const {
    if (FPrinter->outputFormat() != QPrinter::NativeFormat)
        return -1;
    return int(printerNames().indexOf(FPrinter->printerName()));
}

bool TQtPrinterLayer::selectPrinter(int index) {
    const QStringList names = printerNames();
    if (index == -1)
        index = defaultPrinterIndex();
    if (index < 0 || index >= names.size())
        return false;
    FPrinter->setPrinterName(names.at(index));
    return FPrinter->outputFormat() == QPrinter::NativeFormat && FPrinter->printerName() == names.at(index);
}

bool TQtPrinterLayer::isUsable() const {
    return FPrinter->isValid() && FPrinter->outputFormat() == QPrinter::NativeFormat &&
           !QPrinterInfo::printerInfo(FPrinter->printerName()).isNull();
}

std::optional<TPrinterDeviceMode> TQtPrinterLayer::deviceMode() const {
    if (!isUsable())
        return std::nullopt;
    const QPageLayout layout = FPrinter->pageLayout();
    TPrinterDeviceMode mode;
    mode.Orientation = layout.orientation() == QPageLayout::Landscape ? 2 : 1;
    mode.PaperSize = PaperCodeOfPageSizeId(layout.pageSize().id());
    if (mode.PaperSize == PaperCode::Custom) {
        const QSizeF size = layout.pageSize().size(QPageSize::Millimeter);
        mode.PaperWidth = tenthsOfMillimetre(size.width());
        mode.PaperLength = tenthsOfMillimetre(size.height());
    }
    // Qt chooses the paper tray in the print dialog and tells no default source of the printer: the source is
    // left to the printer.
    mode.HasDefaultSource = false;
    return mode;
}

bool TQtPrinterLayer::setDeviceMode(const TPrinterDeviceMode& mode) {
    if (!isUsable())
        return false;
    const QPageSize size = pageSizeOf(mode.PaperSize, mode.PaperWidth, mode.PaperLength);
    bool applied = true;
    if (size.isValid())
        applied = FPrinter->setPageSize(size);
    return FPrinter->setPageOrientation(orientationOf(mode.Orientation)) && applied;
}

QPageLayout PageLayoutOf(const TPrintSettings& settings) {
    QPageSize size = pageSizeOf(settings.PaperSize, settings.PaperWidth, settings.PaperHeight);
    if (!size.isValid())
        size = QPageSize(QPageSize::A4);
    // The margins are kept in hundredths of a millimetre.
    const QMarginsF margins(settings.LeftMargin / 100.0, settings.TopMargin / 100.0, settings.RightMargin / 100.0,
                            settings.BottomMargin / 100.0);
    return QPageLayout(size, orientationOf(settings.Orientation), margins, QPageLayout::Millimeter);
}

void SetUpPrinter(QPrinter& printer, const TPrintSettings& settings) {
    // The printer first: choosing one gives the page its defaults.
    TPrinterLayer& layer = PrinterLayer();
    if (const int current = layer.currentIndex(); current >= 0 && current < layer.printerNames().size())
        printer.setPrinterName(layer.printerNames().at(current));
    printer.setPageLayout(PageLayoutOf(settings));
}

void InstallQtPrinterLayer() { SetPrinterLayer(std::make_unique<TQtPrinterLayer>()); }

QPageSize::PageSizeId PageSizeIdOfPaperCode(qint32 code) {
    return code > 0 && code != PaperCode::Custom ? QPageSize::id(int(code)) : QPageSize::Custom;
}

qint32 PaperCodeOfPageSizeId(QPageSize::PageSizeId id) {
    const int code = id == QPageSize::Custom ? 0 : QPageSize::windowsId(id);
    return code > 0 ? code : PaperCode::Custom;
}
