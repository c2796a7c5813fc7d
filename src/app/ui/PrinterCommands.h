#pragma once

#include <QtGlobal>

#include <functional>

class QWidget;

// The File menu's Printer Setup and Page Setup.

// Page margins in hundredths of a millimetre, as the printer settings keep them.
struct TPageMargins {
    qint32 Left = 0;
    qint32 Top = 0;
    qint32 Right = 0;
    qint32 Bottom = 0;

    bool operator==(const TPageMargins&) const = default;
};

// The two dialogs the commands run; tests install their own.
struct TPrinterDialogHooks {
    // The printer dialog on the current printer; true on OK.
    std::function<bool(QWidget* parent)> PrinterSetup;
    // The page dialog showing the margins; true on OK, the margins then as the user left them.
    std::function<bool(QWidget* parent, TPageMargins& margins)> PageSetup;
};
TPrinterDialogHooks& PrinterDialogHooks();

// The printer dialog; on OK the chosen printer becomes the settings' printer (stored at exit). Without any
// printer an error box says so.
void PrinterSetupCommand(QWidget* parent);
// Reads the printer settings afresh, shows their margins in the page dialog, and on OK takes the margins and
// stores the settings at once. Without any printer an error box says so.
void PageSetupCommand(QWidget* parent);
