/*
 * Puts the printer layer's interface onto one QPrinter that lives as long as the layer. Printers
 * are addressed by their index in the system's list of available names. When selecting, -1 means
 * the default printer; when reporting, -1 means none. Device modes translate between the page
 * layout and platform paper numbers, with custom sizes given in tenths of a millimetre. The two
 * free functions map those paper numbers to and from Qt page-size ids, and PaperCode::Custom
 * stands for any size that has no number.
 */
#include "QtPrinterLayer.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

namespace {

// 210.04 mm gives lround(2100.4) = 2100.
qint32 tenthsOfMillimetre(qreal millimetres) { return qint32(std::lround(millimetres * 10)); }

} // namespace

TQtPrinterLayer::TQtPrinterLayer() : FPrinter(std::make_unique<QPrinter>()) {}

TQtPrinterLayer::~TQtPrinterLayer() = default;

QStringList TQtPrinterLayer::printerNames() const { return QPrinterInfo::availablePrinterNames(); }

// Returns -1 only when no printer is installed at all.
int TQtPrinterLayer::defaultPrinterIndex() const {
    const QStringList names = printerNames();
    if (names.isEmpty())
        return -1;
    // A system without a chosen default printer prints on its first one.
    return qMax(0, int(names.indexOf(QPrinterInfo::defaultPrinterName())));
}

// A printer switched to a non-native output such as PDF reports no index; a name that is no longer
// listed gives -1 from indexOf.
int TQtPrinterLayer::currentIndex() const {
    if (FPrinter->outputFormat() != QPrinter::NativeFormat)
        return -1;
    return int(printerNames().indexOf(FPrinter->printerName()));
}

// An index of -1 picks the default printer; an index out of range, or an empty list, fails without
// touching the QPrinter.
bool TQtPrinterLayer::selectPrinter(int index) {
    const QStringList names = printerNames();
    if (index == -1)
        index = defaultPrinterIndex();
    if (index < 0 || index >= names.size())
        return false;
    FPrinter->setPrinterName(names.at(index));
    // Success is checked by reading the name and format back, since the QPrinter may not take the
    // name.
    return FPrinter->outputFormat() == QPrinter::NativeFormat && FPrinter->printerName() == names.at(index);
}

bool TQtPrinterLayer::isUsable() const {
    return FPrinter->isValid() && FPrinter->outputFormat() == QPrinter::NativeFormat &&
           !QPrinterInfo::printerInfo(FPrinter->printerName()).isNull();
}

// Returns nothing for an unusable printer. Landscape is reported as 2 and any other orientation as
// 1, matching what setDeviceMode reads.
std::optional<TPrinterDeviceMode> TQtPrinterLayer::deviceMode() const {
    if (!isUsable())
        return std::nullopt;
    const QPageLayout layout = FPrinter->pageLayout();
    TPrinterDeviceMode mode;
    mode.Orientation = layout.orientation() == QPageLayout::Landscape ? 2 : 1;
    mode.PaperSize = PaperCodeOfPageSizeId(layout.pageSize().id());
    // Width and length are filled only for a custom size; for a numbered size they stay at their
    // defaults.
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
    QPageSize size;
    // An explicit width and length win over the paper number: 2100 by 2970 become 210 by 297 mm.
    if (mode.PaperWidth > 0 && mode.PaperLength > 0)
        size = QPageSize(QSizeF(mode.PaperWidth / 10.0, mode.PaperLength / 10.0), QPageSize::Millimeter);
    else if (const QPageSize::PageSizeId id = PageSizeIdOfPaperCode(mode.PaperSize); id != QPageSize::Custom)
        size = QPageSize(id);
    // With no valid size, only the orientation is applied, and applied stays true.
    bool applied = true;
    if (size.isValid())
        applied = FPrinter->setPageSize(size);
    const auto orientation = mode.Orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait;
    // The orientation is set even when the size failed; the result is true only when both
    // succeeded.
    return FPrinter->setPageOrientation(orientation) && applied;
}

void InstallQtPrinterLayer() { SetPrinterLayer(std::make_unique<TQtPrinterLayer>()); }

QPageSize::PageSizeId PageSizeIdOfPaperCode(qint32 code) {
    // Zero, negative numbers and the custom code all map to QPageSize::Custom.
    return code > 0 && code != PaperCode::Custom ? QPageSize::id(int(code)) : QPageSize::Custom;
}

qint32 PaperCodeOfPageSizeId(QPageSize::PageSizeId id) {
    // A size with no platform number (windowsId gives 0) is reported as PaperCode::Custom.
    const int code = id == QPageSize::Custom ? 0 : QPageSize::windowsId(id);
    return code > 0 ? code : PaperCode::Custom;
}
