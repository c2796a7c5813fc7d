#pragma once

#include "support/PrinterFunc.h"

#include <QPageLayout>
#include <QPageSize>

#include <memory>

class QPrinter;

// The system's printers through Qt's print support (CUPS here). The current printer is one QPrinter that the
// printer and page set-up dialogs edit; the paper codes of the settings map to Qt's page sizes by the driver
// interface's numbering, which Qt keeps (QPageSize::id(int), QPageSize::windowsId()).
class TQtPrinterLayer : public TPrinterLayer {
public:
    TQtPrinterLayer();
    ~TQtPrinterLayer() override;

    QStringList printerNames() const override;
    int defaultPrinterIndex() const override;
    int currentIndex() const override;
    bool selectPrinter(int index) override;
    bool isUsable() const override;
    std::optional<TPrinterDeviceMode> deviceMode() const override;
    bool setDeviceMode(const TPrinterDeviceMode& mode) override;

    QPrinter& printer() { return *FPrinter; }

private:
    std::unique_ptr<QPrinter> FPrinter;
};

// Makes the system's printers those of the settings; the program entry calls it before the settings are loaded.
void InstallQtPrinterLayer();

// The page of the settings: their paper (a custom size when PaperWidth and PaperHeight are given), orientation
// (portrait until a printer has been read) and margins.
QPageLayout PageLayoutOf(const TPrintSettings& settings);
// Makes the printer the console's current printer (when there is one) with the page of the settings, for what the
// console prints itself.
void SetUpPrinter(QPrinter& printer, const TPrintSettings& settings);

// The Qt page size of a paper code; QPageSize::Custom when Qt has none for it.
QPageSize::PageSizeId PageSizeIdOfPaperCode(qint32 code);
// The paper code of a Qt page size; PaperCode::Custom when the driver interface has none for it.
qint32 PaperCodeOfPageSizeId(QPageSize::PageSizeId id);
