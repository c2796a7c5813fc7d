#pragma once

#include <QDialog>
#include <QLocale>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class frmAbout;
}

// The About box: the product line, a short description of the computer (system, memory) and the maker line.

// Total physical memory in mebibytes, rounded up, digits grouped by the locale, then "MB" and a blank:
// 8 GiB gives "8,192MB " in English.
QString FormatMemoryMB(quint64 bytes, const QLocale& locale);
// The machine's total physical memory in bytes from a meminfo file ("MemTotal: ... kB"); nothing when it cannot
// be read.
std::optional<quint64> TotalPhysicalMemory(const QString& meminfoPath = QStringLiteral("/proc/meminfo"));
// The operating system's name and version with its kernel.
QString SystemDescription();
// The maker line in the language of an OEM code page (936 Chinese; 437 and any other English).
QString MakerLine(int oemCodePage);

// Where the box takes its description of the computer; tests install their own. A source may throw: the boxes
// from there on stay as they are.
struct TAboutSources {
    std::function<QString()> System;
    std::function<std::optional<quint64>()> TotalMemory;
};
TAboutSources& AboutSources();

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);
    ~TfrmAbout() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillDescription();
    void showDescriptionAsText();

    std::unique_ptr<Ui::frmAbout> ui;
};

// The box while it is open.
QPointer<TfrmAbout>& frmAbout();
// Creates the box, shows it modally and frees it: the Help menu's About.
void ShowAboutBox(QWidget* parent);
