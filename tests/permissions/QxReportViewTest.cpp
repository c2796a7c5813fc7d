// The effective-permissions report in its window: the table's rows and headers in the window's language, the exports
// through the file chooser, the document that is printed, and the page settings of the print preview.
#include "permissions/ui/QxReportView.h"
#include "FolderFixture.h"
#include "common/CutBackend.h"
#include "common/FormsFile.h"
#include "common/MsgRecorder.h"
#include "permissions/QxFunc.h"
#include "support/PrinterFunc.h"
#include "support/ui/FileChooser.h"
#include "support/ui/QtPrinterLayer.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QTimer>

namespace {

// The macro is pasted into the literal at compile time, so the language files come from the source
// tree the test was built from.
const QString LanguageDir = QStringLiteral(QPW_SOURCE_DIR "/resources/Language/");

// The texts of a table view: its headers, then its rows.
QList<QStringList> Shown(const QTableView* table) {
    // Row 0 holds the horizontal headers and model row r lands at index r + 1, so Shown(...)[3] is
    // the third report row; a model with no rows still yields the one header list.
    const QAbstractItemModel* model = table->model();
    QList<QStringList> rows{{}};
    for (int column = 0; column < model->columnCount(); ++column)
        rows[0].append(model->headerData(column, Qt::Horizontal).toString());
    for (int row = 0; row < model->rowCount(); ++row) {
        rows.append(QStringList());
        for (int column = 0; column < model->columnCount(); ++column)
            rows.last().append(model->data(model->index(row, column)).toString());
    }
    return rows;
}

// The texts of the first table of a document, row by row.
QList<QStringList> TableOf(const QTextDocument& document) {
    // Only the root frame's direct child frames are searched, and the loop breaks after the first
    // table, so a table nested in another frame is missed and a document without a table gives an
    // empty list.
    QList<QStringList> rows;
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(frame);
        if (!table)
            continue;
        for (int row = 0; row < table->rows(); ++row) {
            rows.append(QStringList());
            for (int column = 0; column < table->columns(); ++column) {
                const QTextTableCell cell = table->cellAt(row, column);
                // Selecting from the cell's first to its last cursor position takes the whole cell
                // text; a cell with several paragraphs would come back joined by Qt's paragraph
                // separator.
                QTextCursor cursor = cell.firstCursorPosition();
                cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                rows.last().append(cursor.selectedText());
            }
        }
        break;
    }
    return rows;
}

// Runs the action on the modal window of the type as soon as it is shown.
template <class W> void OnModal(std::function<void(W*)> action, int attemptsLeft = 200) {
    // Polls every 10 ms, retrying up to 200 more times (at least about two seconds), so call it
    // before the blocking call that opens the dialog; the timers then fire inside the dialog's own
    // event loop. Each retry schedules a fresh single-shot copy of the action.
    QTimer::singleShot(10, [action, attemptsLeft] {
        if (auto* window = qobject_cast<W*>(QApplication::activeModalWidget()))
            action(window);
        else if (attemptsLeft > 0)
            OnModal<W>(action, attemptsLeft - 1);
        else
            ADD_FAILURE() << "the window was not shown";
    });
}

// The file chooser answers with the files given, one per question, and notes what it was offered.
class ChooserScope {
public:
    // Saves the current hooks, then makes ChooseSaveFile hand out the answers in order; once they
    // run out it returns an empty string, which the view takes as a cancelled question.
    explicit ChooserScope(QStringList answers) : FPrevious(FileChooserHooks()) {
        // The hook captures this, which is why copying is deleted: a copy would leave the hook
        // writing into the original's list.
        FileChooserHooks().ChooseSaveFile = [this, answers = std::move(answers)](QWidget*, const QString&,
                                                                                 const QString& start,
                                                                                 const QString& filter) mutable {
            // Notes the start file name and the filter, e.g. "permissions-folder-22.csv CSV files
            // (*.csv)".
            offered.append(QFileInfo(start).fileName() + " " + filter);
            return answers.isEmpty() ? QString() : answers.takeFirst();
        };
    }
    // Puts back the hooks that were in place at construction, so nested scopes must end in reverse
    // order.
    ~ChooserScope() { FileChooserHooks() = FPrevious; }
    ChooserScope(const ChooserScope&) = delete;
    ChooserScope& operator=(const ChooserScope&) = delete;
    QStringList offered;

private:
    TFileChooserHooks FPrevious;
};

class QxReportViewTest : public QxReportTestEnv {
protected:
    // An ASSERT in a void helper returns only from the helper, so a missing button is reported but
    // the calling test carries on.
    void click(TfrmQxReport& window, const char* button) {
        QPushButton* b = window.findChild<QPushButton*>(button);
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }
};

TEST_P(QxReportViewTest, TheTableShowsTheReportsRowsUnderItsHeaders) {
    const TQxReport user = makeReport(TQxReportKind::User, 1);
    TfrmQxReport window;
    window.setReport(user);
    // Fatal mode makes the tester abort on the first inconsistency it sees in the user model while
    // the tester lives.
    QAbstractItemModelTester tester(window.table()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(window.table()->objectName(), "tblUserQx");
    EXPECT_EQ(Shown(window.table()), QList<QStringList>{QxReportHeaders(TQxReportKind::User)} + user.Rows);
    // Index 3 is the third data row, because Shown puts the headers first.
    EXPECT_EQ(Shown(window.table())[3], QStringList({"23", "Library/Alpha/Child", "inherited", "edit", "22"}));
    EXPECT_EQ(window.findChild<QLabel*>("lblTitle")->text(), "Effective permissions of Ann (login ann)");
    EXPECT_EQ(window.table()->editTriggers(), QAbstractItemView::NoEditTriggers);

    const TQxReport folder = makeReport(TQxReportKind::Folder, 22);
    // A folder report is shown in a separate view, and table() follows whichever view is now
    // visible.
    window.setReport(folder);
    EXPECT_EQ(window.table()->objectName(), "tblFolderQx");
    EXPECT_FALSE(window.findChild<QTableView*>("tblUserQx")->isVisibleTo(&window));
    EXPECT_TRUE(window.table()->isVisibleTo(&window));
    EXPECT_EQ(Shown(window.table()), QList<QStringList>{QxReportHeaders(TQxReportKind::Folder)} + folder.Rows);
    EXPECT_EQ(folder.Rows.size(), 2);
}

// The window's language names the columns and buttons; the CSV keeps the columns that scripts read, the HTML page
// shows the window's headers.
TEST_P(QxReportViewTest, TheWindowSpeaksItsLanguageAndTheCsvKeepsItsColumns) {
    // Declared before the window so the window is built with this language file; the chooser's two
    // answers serve the two exports in click order.
    const FormsFileScope chinese(LanguageDir + "SimplifiedChinese.ini");
    const ChooserScope chooser({path("r.csv"), path("r.html")});
    TfrmQxReport window;
    window.setReport(makeReport(TQxReportKind::User, 1));
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("有效权限"));
    EXPECT_EQ(window.findChild<QPushButton*>("btnPrintPreview")->text(), QString::fromUtf8("打印预览..."));
    const QStringList headers = Shown(window.table())[0];
    EXPECT_EQ(headers[0], QString::fromUtf8("文件夹编号"));
    EXPECT_EQ(headers.size(), 5);
    click(window, "btnExportCsv");
    // The CSV header keeps its fixed column names whatever the language, and lines end in CRLF.
    EXPECT_TRUE(ReadFile(path("r.csv")).startsWith("folder_id,path,own,effective,from_id\r\n0,Library,read,"));
    click(window, "btnExportHtml");
    const QString page = QString::fromUtf8(ReadFile(path("r.html")));
    // The HTML header row is the translated headers, joined cell by cell.
    EXPECT_TRUE(page.contains("<tr><th>" + headers.join("</th><th>") + "</th></tr>")) << qPrintable(page);

    window.setReport(makeReport(TQxReportKind::Folder, 22));
    EXPECT_EQ(Shown(window.table())[0][1], QString::fromUtf8("登录名"));
}

// Each export asks through the file chooser with a name that tells the report, and writes the report whole; a
// cancelled question writes nothing, a file that cannot be written says so.
TEST_P(QxReportViewTest, ExportsAskForAFileAndWriteTheReport) {
    const TQxReport report = makeReport(TQxReportKind::Folder, 22);
    TfrmQxReport window;
    window.setReport(report);
    {
        // The block ends the chooser's scope before the files are compared.
        const ChooserScope chooser({path("folder.csv"), path("folder.html")});
        click(window, "btnExportCsv");
        click(window, "btnExportHtml");
        EXPECT_EQ(chooser.offered, QStringList({"permissions-folder-22.csv CSV files (*.csv)",
                                                "permissions-folder-22.html HTML pages (*.html *.htm)"}));
    }
    // Both exports are written as UTF-8, and the HTML file equals the page the window shows, which
    // in turn is QxReportHtml of the report.
    EXPECT_EQ(ReadFile(path("folder.csv")), QxReportCsv(report).toUtf8());
    EXPECT_EQ(ReadFile(path("folder.html")), window.html().toUtf8());
    EXPECT_EQ(window.html(), QxReportHtml(report));

    // Records the message boxes shown from here on.
    MsgRecorder boxes;
    {
        // No answers means the chooser returns an empty string: no file and no box.
        const ChooserScope cancelled({});
        click(window, "btnExportCsv");
    }
    EXPECT_TRUE(boxes.boxes().isEmpty());
    // The directory does not exist, so writing fails; one error box quotes the path, carries
    // details, and no file is left behind.
    const ChooserScope unwritable({path("missing/folder.csv")});
    click(window, "btnExportCsv");
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].icon, MsgIcon::Error);
    EXPECT_EQ(boxes.boxes()[0].text, "The report could not be saved as \"" + path("missing/folder.csv") + "\".");
    EXPECT_FALSE(boxes.boxes()[0].details.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path("missing/folder.csv")));
}

// What is printed is the page's table: the headers, then every row; names that look like markup stay text.
TEST_P(QxReportViewTest, ThePrintedDocumentHoldsTheRows) {
    // Renames user 2 to text that would be markup if inserted as HTML, to show the printed cell
    // keeps it literally.
    exec("update czy set username=? where userid=2", {"<b>Bob</b> & co"});
    const TQxReport report = makeReport(TQxReportKind::Folder, 27);
    TfrmQxReport window;
    window.setReport(report);
    // The caller owns the returned document.
    const std::unique_ptr<QTextDocument> document = window.printDocument();
    EXPECT_EQ(TableOf(*document), QList<QStringList>{QxReportHeaders(TQxReportKind::Folder)} + report.Rows);
    EXPECT_EQ(TableOf(*document)[1][2], "<b>Bob</b> & co"); // "<" sorts before letters
    EXPECT_TRUE(document->toPlainText().startsWith(report.Title)) << qPrintable(document->toPlainText());
}

// The preview prints with the console's page settings: paper, orientation and margins.
TEST_P(QxReportViewTest, ThePrintPreviewUsesThePageSettings) {
    // The settings are global, so they are copied here and put back after the preview; orientation
    // 2 is landscape, and margins are in hundredths of a millimetre, so 1000 gives 10 mm.
    const TPrintSettings kept = PrintSettings();
    PrintSettings().PaperSize = PaperCode::Letter;
    PrintSettings().Orientation = 2;
    PrintSettings().LeftMargin = 1000;
    PrintSettings().TopMargin = 1500;
    PrintSettings().RightMargin = 2000;
    PrintSettings().BottomMargin = 2500;
    TfrmQxReport window;
    window.setReport(makeReport(TQxReportKind::User, 2));
    QPageLayout seen;
    // Queued before printPreview, which blocks in the dialog; the action reads the printer's
    // layout, then rejects so the call returns.
    OnModal<QPrintPreviewDialog>([&seen](QPrintPreviewDialog* preview) {
        seen = preview->printer()->pageLayout();
        preview->reject();
    });
    window.printPreview();
    PrintSettings() = kept;
    EXPECT_EQ(seen.pageSize().id(), QPageSize::Letter);
    EXPECT_EQ(seen.orientation(), QPageLayout::Landscape);
    EXPECT_EQ(seen.margins(QPageLayout::Millimeter), QMarginsF(10, 15, 20, 25));
}

// The user manager's entry points show the window with the report, leave the tree's levels as they were, and show
// refusals and failed reads in an error box instead.
TEST_P(QxReportViewTest, TheEntryPointsShowTheReportOrSayWhyNot) {
    // Leaves folder 21 with an unsaved level, shown by a "*" in levels(), so the test can see that
    // the entry points leave pending edits alone.
    SetNodeQx(tree.find(21), TQXLevel::QxEdit);
    const auto levels = [this] {
        QStringList out;
        tree.forEach([&out](TFolderNode* n) { out.append(QxLevelName(n->Data.Qx) + (n->Data.QxModified ? "*" : "")); });
        return out;
    };
    const QStringList edited = levels();
    QList<QStringList> rows;
    // Queued before the entry point, which blocks while the report window is open.
    OnModal<TfrmQxReport>([&rows](TfrmQxReport* window) {
        rows = window->report().Rows;
        window->reject();
    });
    ShowQxReportForFolder(nullptr, *c, tree, 23);
    // Column 3 is copied from the actual rows and so goes unchecked; value() gives an empty string
    // for a missing row instead of failing.
    EXPECT_EQ(rows, (QList<QStringList>{{"1", "ann", "Ann", rows.value(0).value(3), "edit", "22"},
                                        {"2", "bob", "Bob", rows.value(1).value(3), "read", "22"}}));
    EXPECT_EQ(levels(), edited);
    OnModal<TfrmQxReport>([&rows](TfrmQxReport* window) {
        rows = window->report().Rows;
        window->reject();
    });
    ShowQxReportForUser(nullptr, *c, tree, 2);
    // A user report has one row per folder in the tree.
    EXPECT_EQ(rows.size(), tree.size());
    EXPECT_EQ(levels(), edited);

    MsgRecorder boxes;
    // User 9 does not exist and folder 24 is not in the visible tree, so each call shows one error
    // box and no window.
    ShowQxReportForUser(nullptr, *c, tree, 9);
    ShowQxReportForFolder(nullptr, *c, tree, 24);
    EXPECT_EQ(boxes.texts(), QStringList({"The database has no user with the id 9.",
                                          "The folder tree shows no folder with the id 24: there is none, or it or a "
                                          "folder above it is hidden."}));

    // The scope installs the cut backend, and failOn makes statements containing "from qx" fail on
    // the newly opened connection.
    auto cut = std::make_shared<TCut>();
    const TCutScope scope(cut);
    TConnInfoPtr failing = openDatabase(true);
    cut->failOn = "from qx";
    ShowQxReportForUser(nullptr, *failing, tree, 1);
    // The two earlier refusals are boxes 0 and 1, so this failure is box 2.
    ASSERT_EQ(boxes.boxes().size(), 3);
    EXPECT_EQ(boxes.boxes()[2].text, "The permissions could not be read from the database.");
    EXPECT_TRUE(boxes.boxes()[2].details.contains("from qx")) << qPrintable(boxes.boxes()[2].details);
    EXPECT_EQ(levels(), edited);
    // A failed read must not leave a modal window open.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    failing->Close();
    RemoveConnInfo(failing);
}

// Every test of the fixture runs once on SQLite and once on MariaDB, named by EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, QxReportViewTest, ::testing::Values(TEngine::SQLite, TEngine::MariaDB), EngineName);

// Paper code, own width and height in tenths of a millimetre, and orientation code, with the page
// size and orientation expected from them.
struct PageCase {
    const char* name;
    qint32 paper, width, height, orientation;
    QPageSize::PageSizeId size;
    QPageLayout::Orientation expected;
};

class PageLayoutTest : public ::testing::TestWithParam<PageCase> {};

// The settings' paper code, or their own size in tenths of a millimetre, and their orientation (portrait until a
// printer was read); margins from hundredths of a millimetre.
TEST_P(PageLayoutTest, TheSettingsMakeThePage) {
    const PageCase& p = GetParam();
    TPrintSettings settings;
    settings.PaperSize = p.paper;
    settings.PaperWidth = p.width;
    settings.PaperHeight = p.height;
    settings.Orientation = p.orientation;
    settings.LeftMargin = 2500;
    settings.TopMargin = 1800;
    settings.RightMargin = 1850;
    settings.BottomMargin = 1000;
    // Margins are in hundredths of a millimetre: 2500 gives 25 mm and 1850 gives 18.5 mm.
    const QPageLayout layout = PageLayoutOf(settings);
    EXPECT_EQ(layout.pageSize().id(), p.size);
    if (p.size == QPageSize::Custom) {
        // An own size of 1230 by 2340 tenths becomes 123 by 234 mm.
        EXPECT_EQ(layout.pageSize().size(QPageSize::Millimeter), QSizeF(p.width / 10.0, p.height / 10.0));
    }
    EXPECT_EQ(layout.orientation(), p.expected);
    EXPECT_EQ(layout.margins(QPageLayout::Millimeter), QMarginsF(25, 18, 18.5, 10));
}

// Orientation 1 is portrait, 2 is landscape, and 0 falls back to portrait; a non-zero own size
// wins over the paper code, and the unknown code 9999 becomes A4. The lambda names each case after
// its name field.
INSTANTIATE_TEST_SUITE_P(
    Papers, PageLayoutTest,
    ::testing::Values(
        PageCase{"A4Portrait", PaperCode::A4, 0, 0, 1, QPageSize::A4, QPageLayout::Portrait},
        PageCase{"LetterLandscape", PaperCode::Letter, 0, 0, 2, QPageSize::Letter, QPageLayout::Landscape},
        PageCase{"NoPrinterReadYet", PaperCode::Letter, 0, 0, 0, QPageSize::Letter, QPageLayout::Portrait},
        PageCase{"OwnSize", PaperCode::Custom, 1230, 2340, 2, QPageSize::Custom, QPageLayout::Landscape},
        PageCase{"OwnSizeBeatsTheCode", PaperCode::A4, 1230, 2340, 1, QPageSize::Custom, QPageLayout::Portrait},
        PageCase{"UnknownCodeIsA4", 9999, 0, 0, 2, QPageSize::A4, QPageLayout::Landscape}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

} // namespace
