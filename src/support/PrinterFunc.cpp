/*
 * Keeps the process-wide print settings and the printer layer they act on, and moves the settings
 * between the settings store and the current printer. SetPrinterLayer installs the layer and
 * PrinterLayer reaches it, standing in a layer without printers while none is installed.
 * LoadPrintSettings reads the stored values, picks a printer and hands the paper on through
 * ApplyPrintSettings. SavePrintSettings first pulls the printer's current paper through
 * ReadPrinterPaper and then writes.
 */
#include "PrinterFunc.h"

#include "support/RegValues.h"

#include <utility>

namespace {

// Paper source code of the driver interface for tractor feed: the product prints continuous forms.
constexpr qint32 TractorFeed = 8;

// Until the windows install the real layer there is no printer at all.
class TNoPrinterLayer : public TPrinterLayer {
public:
    QStringList printerNames() const override { return {}; }
    int defaultPrinterIndex() const override { return -1; }
    int currentIndex() const override { return -1; }
    bool selectPrinter(int) override { return false; }
    bool isUsable() const override { return false; }
    std::optional<TPrinterDeviceMode> deviceMode() const override { return std::nullopt; }
    bool setDeviceMode(const TPrinterDeviceMode&) override { return false; }
};

// As a function-local static it is created on first use, so it exists whenever PrinterLayer or
// SetPrinterLayer first runs.
std::unique_ptr<TPrinterLayer>& installedLayer() {
    static std::unique_ptr<TPrinterLayer> layer;
    return layer;
}

bool printersListed() { return !PrinterLayer().printerNames().isEmpty(); }

} // namespace

TPrintSettings& PrintSettings() {
    static TPrintSettings settings;
    return settings;
}

TPrinterLayer& PrinterLayer() {
    static TNoPrinterLayer none;
    const std::unique_ptr<TPrinterLayer>& layer = installedLayer();
    // The reference stays valid only until SetPrinterLayer replaces the layer. After that, the old
    // layer lives on only in the pointer SetPrinterLayer returned.
    return layer ? *layer : none;
}

std::unique_ptr<TPrinterLayer> SetPrinterLayer(std::unique_ptr<TPrinterLayer> layer) {
    // Installing an empty pointer brings back the no-printer layer.
    return std::exchange(installedLayer(), std::move(layer));
}

bool UsablePrinterAvailable() { return printersListed() && PrinterLayer().isUsable(); }

void LoadPrintSettings(const QString& keyPath, TPrintSettings& settings, bool selectPrinter) {
    Registry reg;
    // When the key cannot be opened, the settings keep their previous values, and the printer
    // selection below still runs.
    if (reg.openKey(keyPath, true)) {
        TPrintSettings& s = settings;
        s.PrinterIndex = ReadIntDef(reg, QStringLiteral("printer"), -1, true);
        if (s.PrinterIndex < 0)
            s.PrinterIndex = -1;
        s.Orientation = ReadIntDef(reg, QStringLiteral("Orientation"), 0, true);
        s.PrintDirectly = ReadBoolDef(reg, QStringLiteral("PrintDirectly"), true, true);
        s.PreviewScale = ReadIntDef(reg, QStringLiteral("PreviewScale"), 100, true);
        s.ZoomScale = ReadIntDef(reg, QStringLiteral("ZoomScale"), 100, true);
        s.LeftMargin = ReadIntDef(reg, QStringLiteral("LeftMargin"), 2500, true);
        s.RightMargin = ReadIntDef(reg, QStringLiteral("RightMargin"), 1800, true);
        s.TopMargin = ReadIntDef(reg, QStringLiteral("TopMargin"), 1800, true);
        s.BottomMargin = ReadIntDef(reg, QStringLiteral("BottomMargin"), 1800, true);
        s.PaperSize = ReadIntDef(reg, QStringLiteral("PaperSize"), PaperCode::A4, true);
        s.PaperWidth = ReadIntDef(reg, QStringLiteral("PaperWidth"), 0, true);
        s.PaperHeight = ReadIntDef(reg, QStringLiteral("PaperHeight"), 0, true);
        reg.closeKey();
    }

    TPrinterLayer& layer = PrinterLayer();
    // When no printer is listed, PrinterIndex stays as read.
    if (!selectPrinter) {
        if (printersListed()) {
            layer.selectPrinter(-1);
            settings.PrinterIndex = layer.defaultPrinterIndex();
        }
        return;
    }
    // A printer that is gone (or was never there) gives way to the default printer.
    if (printersListed() && !layer.selectPrinter(settings.PrinterIndex)) {
        layer.selectPrinter(-1);
        settings.PrinterIndex = -1;
    }
    // This branch is also taken when no printer is listed, so the index becomes -1 even if the key
    // stored another.
    if (!UsablePrinterAvailable()) {
        layer.selectPrinter(-1);
        settings.PrinterIndex = -1;
    }
    // A printer that refuses the paper keeps its own; the settings stay as read.
    ApplyPrintSettings(settings);
}

void SavePrintSettings(const QString& keyPath, const TPrintSettings& settings) {
    // What is stored is what the printer has now: the user may have changed it in the printer's own dialogs.
    TPrintSettings s = settings;
    ReadPrinterPaper(s);
    // ReadPrinterPaper changes nothing without a usable printer, and this return then skips all
    // writing.
    if (!UsablePrinterAvailable())
        return;
    Registry reg;
    if (!reg.openKey(keyPath, true))
        return;
    // The index written is that of the printer current now, which after LoadPrintSettings may be
    // the default rather than the stored one; it is -1 when the layer cannot tell.
    reg.writeInteger(QStringLiteral("printer"), PrinterLayer().currentIndex());
    reg.writeInteger(QStringLiteral("papersize"), s.PaperSize);
    reg.writeInteger(QStringLiteral("Orientation"), s.Orientation);
    // The flag is written as 0 or 1.
    reg.writeInteger(QStringLiteral("PrintDirectly"), s.PrintDirectly);
    reg.writeInteger(QStringLiteral("PreviewScale"), s.PreviewScale);
    reg.writeInteger(QStringLiteral("ZoomScale"), s.ZoomScale);
    reg.writeInteger(QStringLiteral("LeftMargin"), s.LeftMargin);
    reg.writeInteger(QStringLiteral("RightMargin"), s.RightMargin);
    reg.writeInteger(QStringLiteral("TopMargin"), s.TopMargin);
    reg.writeInteger(QStringLiteral("BottomMargin"), s.BottomMargin);
    reg.writeInteger(QStringLiteral("PaperWidth"), s.PaperWidth);
    reg.writeInteger(QStringLiteral("PaperHeight"), s.PaperHeight);
    reg.closeKey();
}

bool ApplyPrintSettings(const TPrintSettings& settings) {
    TPrinterLayer& layer = PrinterLayer();
    if (!layer.selectPrinter(settings.PrinterIndex))
        return false;
    std::optional<TPrinterDeviceMode> mode = layer.deviceMode();
    if (!mode)
        return false;
    // Any value but 2 becomes portrait, including 0, the value before a printer has been read.
    mode->Orientation = settings.Orientation == 2 ? 2 : 1;
    mode->PaperSize = settings.PaperSize;
    // Without a custom size of its own the printer keeps the one it has.
    if (settings.PaperWidth != 0) {
        mode->PaperWidth = settings.PaperWidth;
        mode->PaperLength = settings.PaperHeight;
    }
    if (mode->HasDefaultSource)
        mode->DefaultSource = TractorFeed;
    return layer.setDeviceMode(*mode);
}

void ReadPrinterPaper(TPrintSettings& settings) {
    if (!UsablePrinterAvailable())
        return;
    const std::optional<TPrinterDeviceMode> mode = PrinterLayer().deviceMode();
    if (!mode)
        return;
    // Width and length are copied as the printer reports them, 0 included, so a record that held a
    // custom size loses it when the printer has none.
    settings.PaperSize = mode->PaperSize;
    settings.PaperWidth = mode->PaperWidth;
    settings.PaperHeight = mode->PaperLength;
    // This uses the same rule as ApplyPrintSettings, so the orientation read back is always 1 or
    // 2.
    settings.Orientation = mode->Orientation == 2 ? 2 : 1;
}
