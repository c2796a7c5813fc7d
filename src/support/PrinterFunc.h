#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The console's printing preferences, kept in the subkey "Printer" of the settings key, and the printer they are
// applied to. The console prints nothing itself; the product's printing features read these preferences.

struct TPrintSettings {
    qint32 PrinterIndex = -1; // in the list of printers; -1 = the system's default printer
    qint32 ZoomScale = 100;   // zoom of the print view, percent
    bool PrintDirectly = true;
    qint32 PreviewScale = 100; // percent
    // Margins in hundredths of a millimetre, the unit of the page set-up dialog; stored as they are.
    qint32 LeftMargin = 2500;
    qint32 TopMargin = 1800;
    qint32 RightMargin = 1800;
    qint32 BottomMargin = 1800;
    qint32 Orientation = 0; // 1 portrait, 2 landscape; 0 until a printer has been read
    qint32 PaperSize = 9;   // paper code of the printer driver interface (9 = A4, 1 = Letter, 256 = custom)
    qint32 PaperWidth = 0;  // custom paper in tenths of a millimetre; 0 = the paper code decides
    qint32 PaperHeight = 0;

    bool operator==(const TPrintSettings&) const = default;
};

TPrintSettings& PrintSettings();

// Paper codes of the printer driver interface that the settings use.
namespace PaperCode {
constexpr qint32 Letter = 1;
constexpr qint32 A4 = 9;
constexpr qint32 Custom = 256; // a size of its own, given in width and length
} // namespace PaperCode

// The paper settings of the current printer, in the terms of the printer driver interface.
struct TPrinterDeviceMode {
    qint32 Orientation = 1; // 1 portrait, 2 landscape
    qint32 PaperSize = PaperCode::A4;
    qint32 PaperWidth = 0; // custom paper in tenths of a millimetre; 0 = none
    qint32 PaperLength = 0;
    bool HasDefaultSource = false; // the printer reports a paper source that can be set
    qint32 DefaultSource = 0;      // paper source code of the driver interface

    bool operator==(const TPrinterDeviceMode&) const = default;
};

// The platform's printers as the settings see them: a list, a default, one current printer and its paper. The
// windows install the real one (support/ui/QtPrinterLayer.h); until then there is no printer at all.
class TPrinterLayer {
public:
    virtual ~TPrinterLayer() = default;

    virtual QStringList printerNames() const = 0;
    // The index of the system's default printer; -1 when there is none.
    virtual int defaultPrinterIndex() const = 0;
    // The index of the current printer; -1 when it cannot be told.
    virtual int currentIndex() const = 0;
    // Makes a printer the current one (-1: the default printer); false when it cannot.
    virtual bool selectPrinter(int index) = 0;
    // The current printer can be reached.
    virtual bool isUsable() const = 0;
    // The current printer's paper settings; nothing when they cannot be read.
    virtual std::optional<TPrinterDeviceMode> deviceMode() const = 0;
    // Hands edited paper settings back to the current printer; false when it refuses them.
    virtual bool setDeviceMode(const TPrinterDeviceMode& mode) = 0;
};

// The layer in use.
TPrinterLayer& PrinterLayer();
// Installs a layer (an empty one: no printer) and returns the one it replaces.
std::unique_ptr<TPrinterLayer> SetPrinterLayer(std::unique_ptr<TPrinterLayer> layer);

// At least one printer is listed and the current one can be reached.
bool UsablePrinterAvailable();

// Reads the settings from the key (created when missing); values of another kind are deleted and read as their
// defaults, a negative printer index reads as -1. With selectPrinter the stored printer becomes the current one
// (the default printer when it cannot, the index then -1) and gets the paper and orientation of the settings;
// without it the default printer becomes the current one and its index is taken.
void LoadPrintSettings(const QString& keyPath, TPrintSettings& settings, bool selectPrinter);
// Writes the settings with the current printer's index, paper and orientation (the record itself is left as it
// is). Without a usable printer nothing is written.
void SavePrintSettings(const QString& keyPath, const TPrintSettings& settings);
// Selects the settings' printer and gives it their orientation and paper (a custom size only when PaperWidth is
// not 0). False when the printer could not be selected or refused the paper.
bool ApplyPrintSettings(const TPrintSettings& settings);
// Takes paper and orientation from the current printer when one is usable.
void ReadPrinterPaper(TPrintSettings& settings);
