#pragma once

#include "permissions/QxReport.h"

#include <QDialog>

#include <memory>

namespace Ui {
class frmQxReport;
}

class QTableView;
class QTextDocument;
class TConnInfo;
class TFolderTree;
class TQxReportModel;

// The effective-permissions report in a window: one user on every folder, or every user on one folder, in a
// read-only table with the column headers of the window's language, exported as CSV or as an HTML page, or printed
// with the console's page settings after a preview.
class TfrmQxReport : public QDialog {
    Q_OBJECT
public:
    explicit TfrmQxReport(QWidget* parent = nullptr);
    ~TfrmQxReport() override;

    // Shows the report in the table of its kind.
    void setReport(const TQxReport& report);
    const TQxReport& report() const { return FReport; }
    // The table that shows the report.
    QTableView* table() const;

    // The report as the page that is exported and printed, its headers those of the table.
    QString html() const;
    // The document that the print preview prints: the page of html().
    std::unique_ptr<QTextDocument> printDocument() const;

    // The buttons: each export asks for a file and writes it whole or not at all; the preview prints on the console's
    // printer with its page settings.
    void exportCsv();
    void exportHtml();
    void printPreview();

private:
    QStringList headers() const;
    void exportAs(const QString& filter, const QString& suffix, const QString& content);

    std::unique_ptr<Ui::frmQxReport> ui;
    TQxReportModel* FUserModel;
    TQxReportModel* FFolderModel;
    TQxReport FReport;
};

// The report of one user on every folder of the tree, or of every user on one folder, in the window, shown modally.
// tree is the caller's (the user manager's, with the selected user's unsaved levels): the report leaves its levels
// as they were. A refusal (no such user, a folder the tree does not show) and a failed read are shown in an error box
// instead.
void ShowQxReportForUser(QWidget* parent, TConnInfo& c, TFolderTree& tree, qint32 userId);
void ShowQxReportForFolder(QWidget* parent, TConnInfo& c, TFolderTree& tree, qint32 folderId);
