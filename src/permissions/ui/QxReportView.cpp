/*
 * Shows a permissions report in a modal dialog. showReport reads the report under a busy cursor
 * and turns failures into error boxes. setReport fills the model of the report's kind and hides
 * the other table. The exports write the CSV or HTML text through the file chooser hook. The print
 * preview prints the same HTML as a text document.
 */
#include "QxReportView.h"

#include "ui_QxReportView.h"

#include "db/ConnInfo.h"
#include "i18n/LanStr.h"
#include "i18n/MsgBox.h"
#include "i18n/ui/ApplyLanguage.h"
#include "support/PathFunc.h"
#include "support/PrinterFunc.h"
#include "support/StrFunc.h"
#include "support/ui/FileChooser.h"
#include "support/ui/QtPrinterLayer.h"

#include <QAbstractTableModel>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QTextDocument>

// The rows of a report for a table, without a copy per cell: a user's report has a row for every folder.
class TQxReportModel : public QAbstractTableModel {
public:
    TQxReportModel(QStringList headers, QObject* parent) : QAbstractTableModel(parent), FHeaders(std::move(headers)) {}

    // The whole row list is replaced inside a model reset, so attached views drop everything they
    // held and ask again.
    void setRows(const QList<QStringList>& rows) {
        beginResetModel();
        FRows = rows;
        endResetModel();
    }

    // The table is flat, so only the invisible root has rows or columns.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : int(FRows.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : int(FHeaders.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        // value() returns an empty string for a column the row lacks, so a short row shows blank
        // cells.
        return FRows.at(index.row()).value(index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // Vertical headers, other roles and out-of-range sections are handled by the base class.
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= FHeaders.size())
            return QAbstractTableModel::headerData(section, orientation, role);
        return FHeaders.at(section);
    }
    // The window's language names the columns.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override {
        // Only the text of an existing horizontal section can be changed. headerDataChanged
        // repaints just that section.
        if (orientation != Qt::Horizontal || role != Qt::EditRole || section < 0 || section >= FHeaders.size())
            return false;
        FHeaders[section] = value.toString();
        emit headerDataChanged(orientation, section, section);
        return true;
    }
    const QStringList& headers() const { return FHeaders; }

private:
    QStringList FHeaders;
    QList<QStringList> FRows;
};

namespace {

// The widths of the columns: ids narrow, paths and names wide.
constexpr int UserColumnWidths[] = {70, 300, 80, 100, 90};
// Each table gets one width per entry in its array, and setUpTable sizes exactly that many
// columns.
constexpr int FolderColumnWidths[] = {60, 110, 130, 110, 100, 90};

// N comes from the array type, so the loop cannot run past the widths given. The last section
// still stretches to fill the view.
template <size_t N> void setUpTable(QTableView* table, TQxReportModel* model, const int (&widths)[N]) {
    table->setModel(model);
    table->verticalHeader()->hide();
    // A fixed row height: the table never measures a hundred thousand rows.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Each row is the font height plus 6 pixels: a 16-pixel font gives 22-pixel rows.
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    for (size_t column = 0; column < N; ++column)
        table->horizontalHeader()->resizeSection(int(column), widths[column]);
    table->horizontalHeader()->setStretchLastSection(true);
}

QString text(const char* key, const QString& english) { return GetLanStr(QLatin1String(key), english); }

// Where an export is offered first: the user's documents, under a name that tells the report.
QString suggestedFile(const TQxReport& report, const QString& suffix) {
    // When the platform reports no documents folder, the home folder is used.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    const QString name = report.Kind == TQxReportKind::User ? QStringLiteral("permissions-user-%1.%2")
                                                            : QStringLiteral("permissions-folder-%1.%2");
    // A user report on subject 42 exported as CSV is offered as permissions-user-42.csv in that
    // folder.
    return QDir(folder).filePath(name.arg(report.SubjectID).arg(suffix));
}

// While it lives the mouse pointer says that the console is busy.
class TBusyCursor {
public:
    // Qt stacks override cursors, so the destructor's restore undoes only this object's cursor,
    // even when MakeQxReport throws.
    TBusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time.
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

void showReport(QWidget* parent, TConnInfo& c, TFolderTree& tree, TQxReportKind kind, qint32 id) {
    TCommandResultWith<TQxReport> report;
    // The busy cursor lives only inside the try block, so it is gone before any error box appears.
    try {
        const TBusyCursor busy;
        report = MakeQxReport(c, tree, kind, id);
    } catch (const EDatabaseError& e) {
        ShowErrorMsg(text("QxReportReadFailed", QStringLiteral("The permissions could not be read from the database.")),
                     e.message());
        return;
    }
    // A report that came back refused is shown by ShowCommandResult, and no window opens.
    if (!ShowCommandResult(report))
        return;
    // The dialog lives on the stack, so it and both of its models are destroyed when exec returns.
    TfrmQxReport dialog(parent);
    dialog.setReport(report.Value);
    dialog.exec();
}

} // namespace

// Both models have the dialog as parent, so Qt deletes them with it.
TfrmQxReport::TfrmQxReport(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmQxReport>()),
      FUserModel(new TQxReportModel(QxReportHeaders(TQxReportKind::User), this)),
      FFolderModel(new TQxReportModel(QxReportHeaders(TQxReportKind::Folder), this)) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setUpTable(ui->tblUserQx, FUserModel, UserColumnWidths);
    setUpTable(ui->tblFolderQx, FFolderModel, FolderColumnWidths);
    // Until setReport runs, only the user table is visible.
    ui->tblFolderQx->hide();

    connect(ui->btnExportCsv, &QPushButton::clicked, this, &TfrmQxReport::exportCsv);
    connect(ui->btnExportHtml, &QPushButton::clicked, this, &TfrmQxReport::exportHtml);
    connect(ui->btnPrintPreview, &QPushButton::clicked, this, &TfrmQxReport::printPreview);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);

    ApplyFormsLanguage(this);
}

TfrmQxReport::~TfrmQxReport() = default;

void TfrmQxReport::setReport(const TQxReport& report) {
    // The stored copy drives table(), headers(), both exports and the printed page.
    FReport = report;
    // The other model is emptied, so a dialog reused for another kind keeps no stale rows in its
    // hidden table.
    const bool byUser = report.Kind == TQxReportKind::User;
    (byUser ? FUserModel : FFolderModel)->setRows(report.Rows);
    (byUser ? FFolderModel : FUserModel)->setRows({});
    ui->tblUserQx->setVisible(byUser);
    ui->tblFolderQx->setVisible(!byUser);
    ui->lblTitle->setText(report.Title);
}

QTableView* TfrmQxReport::table() const {
    return FReport.Kind == TQxReportKind::User ? ui->tblUserQx : ui->tblFolderQx;
}

// The cast holds because setUpTable gave each table a TQxReportModel. The exports and printing use
// the header text the screen shows.
QStringList TfrmQxReport::headers() const { return static_cast<TQxReportModel*>(table()->model())->headers(); }

QString TfrmQxReport::html() const { return QxReportHtml(FReport, headers()); }

// Each call builds a new document, and the caller owns it.
std::unique_ptr<QTextDocument> TfrmQxReport::printDocument() const {
    auto document = std::make_unique<QTextDocument>();
    document->setHtml(html());
    return document;
}

void TfrmQxReport::exportCsv() {
    // The CSV text comes from the report alone. The HTML page also takes the table's headers.
    exportAs(text("QxReportCsvFiles", QStringLiteral("CSV files (*.csv)")), QStringLiteral("csv"),
             QxReportCsv(FReport));
}

void TfrmQxReport::exportHtml() {
    exportAs(text("QxReportHtmlFiles", QStringLiteral("HTML pages (*.html *.htm)")), QStringLiteral("html"), html());
}

void TfrmQxReport::exportAs(const QString& filter, const QString& suffix, const QString& content) {
    // Without a save-file hook the export does nothing and shows nothing.
    const auto& choose = FileChooserHooks().ChooseSaveFile;
    if (!choose)
        return;
    const QString file = choose(this, windowTitle(), suggestedFile(FReport, suffix), filter);
    // An empty file name ends the export without writing anything.
    if (file.isEmpty())
        return;
    // The text is written as UTF-8. A non-empty return is the failure message, shown under the
    // file name.
    const QString failure = WriteFileAtomically(file, content.toUtf8());
    if (!failure.isEmpty())
        ShowErrorMsg(
            FormatText(text("QxReportSaveFailed", QStringLiteral("The report could not be saved as \"%s\".")), {file}),
            failure);
}

void TfrmQxReport::printPreview() {
    QPrinter printer(QPrinter::HighResolution);
    // The console's stored page settings are applied before the preview lays out any page.
    SetUpPrinter(printer, PrintSettings());
    // The document is built once and reused for every repaint of the preview. The lambda holds it
    // by reference, and exec returns before the document is destroyed.
    const std::unique_ptr<QTextDocument> document = printDocument();
    QPrintPreviewDialog preview(&printer, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [&document](QPrinter* target) { document->print(target); });
    preview.exec();
}

// The user report covers every folder of the caller's tree.
void ShowQxReportForUser(QWidget* parent, TConnInfo& c, TFolderTree& tree, qint32 userId) {
    showReport(parent, c, tree, TQxReportKind::User, userId);
}

// The folder report covers every user with a right on that folder.
void ShowQxReportForFolder(QWidget* parent, TConnInfo& c, TFolderTree& tree, qint32 folderId) {
    showReport(parent, c, tree, TQxReportKind::Folder, folderId);
}
