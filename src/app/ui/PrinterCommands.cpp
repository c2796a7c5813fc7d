/*
 * Runs the File menu's Printer Setup and Page Setup through hooks that can be replaced. The
 * default hooks work on the QPrinter held by the Qt printer layer. Each command first checks that
 * a printer is installed, then copies the dialog's result into the shared print settings. Page
 * Setup also stores those settings under the product's key straight away.
 */
#include "PrinterCommands.h"

#include "i18n/LanStr.h"
#include "i18n/MsgBox.h"
#include "support/PrinterFunc.h"
#include "support/ProductInfo.h"
#include "support/ui/QtPrinterLayer.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

#include <cmath>

namespace {

// The print settings live in the Printer subkey under the product's own key.
QString printerKey() { return AppRegKey() + QStringLiteral("\\Printer"); }

// Null when the installed printer layer is not the Qt one; both default dialogs then return false,
// as if cancelled.
QPrinter* currentQtPrinter() {
    auto* layer = dynamic_cast<TQtPrinterLayer*>(&PrinterLayer());
    return layer ? &layer->printer() : nullptr;
}

bool runPrinterDialog(QWidget* parent) {
    QPrinter* printer = currentQtPrinter();
    if (!printer)
        return false;
    QPrintDialog dialog(printer, parent);
    // Only the printer and its settings are chosen here; nothing is printed.
    dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
    return dialog.exec() == QDialog::Accepted;
}

// Rounds to the nearest hundredth: 20.004 mm gives lround(2000.4) = 2000.
qint32 hundredths(qreal millimetres) { return qint32(std::lround(millimetres * 100)); }

bool runPageDialog(QWidget* parent, TPageMargins& margins) {
    QPrinter* printer = currentQtPrinter();
    if (!printer)
        return false;
    // The stored margins are set before the dialog opens, so it shows them: 2000 hundredths become
    // 20.0 mm.
    printer->setPageMargins(
        QMarginsF(margins.Left / 100.0, margins.Top / 100.0, margins.Right / 100.0, margins.Bottom / 100.0),
        QPageLayout::Millimeter);
    QPageSetupDialog dialog(printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QMarginsF m = printer->pageLayout().margins(QPageLayout::Millimeter);
    // The margins are read back in millimetres and rounded, so a margin the user left alone
    // returns as the same number.
    margins = {hundredths(m.left()), hundredths(m.top()), hundredths(m.right()), hundredths(m.bottom())};
    return true;
}

// Returns true after showing the error, so the caller only has to return.
bool noPrinterReported() {
    if (!PrinterLayer().printerNames().isEmpty())
        return false;
    ShowErrorMsg(GetLanStr(QStringLiteral("PrinterNotInstalled")));
    return true;
}

} // namespace

TPrinterDialogHooks& PrinterDialogHooks() {
    static TPrinterDialogHooks hooks{runPrinterDialog, runPageDialog};
    return hooks;
}

void PrinterSetupCommand(QWidget* parent) {
    if (noPrinterReported())
        return;
    // The index comes from the layer after the dialog, and is -1 when the printer was switched to
    // a non-native output format.
    if (PrinterDialogHooks().PrinterSetup(parent))
        PrintSettings().PrinterIndex = PrinterLayer().currentIndex();
}

void PageSetupCommand(QWidget* parent) {
    TPrintSettings& s = PrintSettings();
    // The settings are read before the printer check, so they are reloaded even when the command
    // then stops with the error box.
    LoadPrintSettings(printerKey(), s, true);
    if (noPrinterReported())
        return;
    TPageMargins margins{s.LeftMargin, s.TopMargin, s.RightMargin, s.BottomMargin};
    if (!PrinterDialogHooks().PageSetup(parent, margins))
        return;
    s.LeftMargin = margins.Left;
    s.TopMargin = margins.Top;
    s.RightMargin = margins.Right;
    s.BottomMargin = margins.Bottom;
    SavePrintSettings(printerKey(), s);
}
