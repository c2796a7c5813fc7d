/*
 * Tests the variable editor window and the Database Settings command that shows it. The first
 * group opens a TfrmVarEditor on eight sample lines, one per variable type, and drives it through
 * EditorDriver. Making a grid row current opens its value in a control of its type, keys go to the
 * focused control, and OK or Cancel decide whether VarList comes back changed, with changed rows
 * marked and shown bold. The second group runs on SQLite and MariaDB: OnEditor queues the actions
 * so they run inside the modal editor that ShowDatabaseSettings opens, and the tests then check
 * what was stored.
 */
#include "VarTestData.h"
#include "common/DarkSkin.h"
#include "common/MsgRecorder.h"
#include "i18n/LanStr.h"
#include "i18n/LanguageFiles.h"
#include "runtime/Startup.h"
#include "schema/VarFunc.h"
#include "schema/ui/untVarEditor.h"
#include "schema/ui/untVarEditors.h"
#include "support/ui/MyControls.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// The English language file of the source tree, loaded so the captions and messages checked below
// are the English ones.
const QString EnglishDlg = QStringLiteral(QPW_SOURCE_DIR "/resources/Language/English.dlg");

// The last argument, false, is the changed mark, so every sample line starts unmarked.
// EnterTakesTheValueAndOkReturnsTheEditedList builds its expected line with true there.
QString line(qint32 id, quint8 vtype, const QString& name, const QString& value, const QString& info,
             bool readOnly = false) {
    return VarInfoToLine({id, vtype, name, value, info, readOnly, false});
}

// Rows of the editor tests, one of each type.
enum Row { rSystem, rMaxFileSize, rTitle, rSkin, rSince, rHidden, rNote, rLevel, RowCount };

// The order must match the Row enum, and row 0 is the only read-only one. Since is written with
// VarDateFormat so the date picker reads 2016-05-31 back from it.
QStringList sampleList() {
    return {line(0, vtInteger, "0", "1", "System", true),
            line(1, vtInteger, "MaxFileSize", "0", "Max file size(M)"),
            line(2, vtString, "Title", "Old", "Title text"),
            line(3, vtStringList, "Skin", "Standard", "Skin of the clients"),
            line(4, vtDate, "Since", QDate(2016, 5, 31).toString(VarDateFormat()), "First day"),
            line(5, vtNone, "Hidden", "x", "Not editable"),
            line(6, vtMemo, "Note", "memo", "A note"),
            line(7, vtIntegerList, "Level", "3", "Level")};
}

// The parts of an open editor that the tests drive.
struct EditorDriver {
    // A reference, not ownership: the driver must not outlive the editor, which is why the fixture
    // resets d before editor.
    TfrmVarEditor& editor;

    // Looked up by object name on each call, so the driver holds no widget pointers that could go
    // stale.
    TMyTreeview* grid() const { return editor.findChild<TMyTreeview*>("vtVars"); }
    QTreeWidgetItem* node(int row) const { return grid()->topLevelItem(row); }
    // Lets the window handle what it posted to itself.
    static void settle() { QCoreApplication::processEvents(); }
    // Making the row current is what opens its control; settle lets the editor handle what it
    // posted before the test looks at it.
    void moveTo(int row) const {
        grid()->setCurrentItem(node(row));
        settle();
    }
    // The edit link's control. It can be a widget whose child holds the focus, which is why
    // keyTarget prefers the focus widget.
    QWidget* control() const { return editor.editLink().editor(); }
    bool editing(int row) const { return editor.editLink().editing() && editor.editLink().node() == node(row); }
    // The widget that receives the keys: the control with the focus.
    QWidget* keyTarget() const {
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus : control();
    }
    // Selects the text first so typing replaces the value: typing 12 over MaxFileSize's 0 gives
    // 12, not 012. In an editable combo box the text lives in its line edit.
    void type(const QString& text) const {
        QWidget* target = keyTarget();
        if (auto* line = qobject_cast<QLineEdit*>(target))
            line->selectAll();
        else if (auto* box = qobject_cast<QComboBox*>(target))
            box->lineEdit()->selectAll();
        // No settle here: a following key() or clickOK() lets the window catch up.
        QTest::keyClicks(target, text);
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) const {
        QTest::keyClick(keyTarget(), k, mods);
        settle();
    }
    void clickOK() const { QTest::mouseClick(editor.findChild<QPushButton*>("btnOK"), Qt::LeftButton); }
    // Reads back VarList rather than the grid, so it shows what the dialog handed back.
    TVarInfo var(int row) const { return LineToVarInfo(editor.VarList.value(row)); }
    // A bold name cell is how the grid marks a changed row.
    bool bold(int row) const { return node(row)->font(vcName).bold(); }
};

// ---------------------------------------------------------------------------------------------------------------
// The editor on its own

class VarEditorTest : public TestEnv {
protected:
    // Code page 437 and the English file give the English captions checked below. The user options
    // are reset so nothing set by an earlier test carries over.
    void SetUp() override {
        TestEnv::SetUp();
        setEnv("QPW_OEM_CODEPAGE", "437");
        UserOptions() = TUserOptions{};
        UserOptions().VclLanFile = path("none.ini");
        LoadLanguageStrings(EnglishDlg, "Language");
        editor = std::make_unique<TfrmVarEditor>();
        editor->VarList = sampleList();
        editor->show();
        // Keys and focus checks need the editor to be the active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
        d = std::make_unique<EditorDriver>(EditorDriver{*editor});
    }
    void TearDown() override {
        // d goes first because it refers to the editor.
        d.reset();
        editor.reset();
        SetLanguageStrs({});
        TestEnv::TearDown();
    }

    // The colour a cell's text is drawn in: its own, or the grid's text colour.
    QColor shownColour(const QTreeWidgetItem* n, int column) const {
        // A cell without its own foreground colour is drawn in the palette's Text colour.
        const QVariant own = n->data(column, Qt::ForegroundRole);
        return own.isValid() ? own.value<QBrush>().color() : d->grid()->palette().color(QPalette::Text);
    }

    std::unique_ptr<TfrmVarEditor> editor;
    std::unique_ptr<EditorDriver> d;
};

TEST_F(VarEditorTest, ShowsOneRowPerVariableInFourColumns) {
    EXPECT_EQ(editor->objectName(), "frmVarEditor");
    EXPECT_EQ(editor->windowTitle(), "Var Editor");
    TMyTreeview* grid = d->grid();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->columnCount(), 4);
    const QStringList titles{"Properties", "Type", "Value", "Hint"};
    // Only the first three columns have checked widths; the width of Hint is not checked.
    const int widths[] = {150, 88, 150};
    for (int column = 0; column < 4; ++column) {
        EXPECT_EQ(grid->headerItem()->text(column), titles[column]);
        if (column < 3) {
            EXPECT_EQ(grid->header()->sectionSize(column), widths[column]);
        }
    }
    ASSERT_EQ(grid->topLevelItemCount(), int(RowCount));
    // The list types show as their element types: the string list as String and the integer list
    // as Integer.
    const QStringList types{"Integer", "Integer", "String", "String", "Date", "None", "Memo", "Integer"};
    for (int row = 0; row < RowCount; ++row) {
        const TVarInfo v = LineToVarInfo(sampleList()[row]);
        QTreeWidgetItem* n = d->node(row);
        EXPECT_EQ(n->text(vcName), v.VName);
        EXPECT_EQ(n->text(vcType), types[row]);
        EXPECT_EQ(n->text(vcValue), v.VValue);
        EXPECT_EQ(n->text(vcHint), v.VInfo);
        // Only the read-only System row draws its value in grey.
        EXPECT_EQ(shownColour(n, vcValue), row == rSystem ? QColor(Qt::gray) : grid->palette().color(QPalette::Text))
            << row;
        EXPECT_FALSE(d->bold(row));
    }
    EXPECT_TRUE(editor->findChild<QPushButton*>("btnOK")->isDefault());
}

TEST_F(VarEditorTest, UnderADarkSkinEveryRowStandsOutFromTheGrid) {
    const DarkSkinScope skin;
    // A separate editor is built inside the dark-skin scope; the fixture's editor was made before
    // the skin changed.
    TfrmVarEditor dark;
    dark.VarList = sampleList();
    dark.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dark));
    EditorDriver driver{dark};
    TMyTreeview* grid = driver.grid();
    // What the grid shows: in each row's name cell, the text stands out from the cell's own background.
    const QImage shown = grid->viewport()->grab().toImage();
    for (int row = 0; row < RowCount; ++row) {
        const QRect cell = grid->visualRect(grid->model()->index(row, vcName));
        // StrongestContrast works on the grabbed pixels of the name cell. The System row, drawn as
        // read-only, is held to 60, and every other row to 120.
        EXPECT_GT(StrongestContrast(shown, cell), row == rSystem ? 60 : 120) << row;
    }
}

TEST_F(VarEditorTest, TypeNamesFollowTheCodePage) {
    // LoadVarToTree rebuilds the rows and so picks up the code page set after the window opened;
    // 936 gives the Chinese type names.
    setEnv("QPW_OEM_CODEPAGE", "936");
    editor->LoadVarToTree();
    EXPECT_EQ(d->node(rMaxFileSize)->text(vcType), QString::fromUtf8("整数"));
    EXPECT_EQ(d->node(rSince)->text(vcType), QString::fromUtf8("日期"));
    EXPECT_EQ(d->node(rHidden)->text(vcType), QString::fromUtf8("未知"));
}

// The cases run in order, so each move also leaves the edit of the row before it. The two rows
// that must not open come last.
TEST_F(VarEditorTest, MovingToARowOpensItsValueWithTheControlOfItsType) {
    struct Case {
        Row row;
        const char* control; // class name; nullptr: the row is not opened
        QStringList items;   // of a drop-down box
    };
    const QList<Case> cases{{rMaxFileSize, "QLineEdit", {}},
                            {rTitle, "QLineEdit", {}},
                            {rSkin, "QComboBox", {"Standard", "Standard", "Additional", "Win32"}},
                            {rSince, "QDateEdit", {}},
                            {rNote, "QComboBox", {"memo"}},
                            {rLevel, "QComboBox", {}},
                            {rSystem, nullptr, {}},
                            {rHidden, nullptr, {}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.row);
        d->moveTo(k.row);
        EXPECT_EQ(d->grid()->currentItem(), d->node(k.row));
        if (!k.control) {
            EXPECT_FALSE(editor->editLink().editing());
            continue;
        }
        ASSERT_TRUE(d->editing(k.row));
        QWidget* control = d->control();
        EXPECT_TRUE(control->inherits(k.control)) << control->metaObject()->className();
        EXPECT_TRUE(control->isVisible());
        // A combo box or date edit may pass the focus to a child, so a focused descendant counts
        // as well.
        EXPECT_TRUE(control->hasFocus() || control->isAncestorOf(QApplication::focusWidget()));
        // Over the value cell.
        EXPECT_EQ(control->geometry().left(), d->grid()->header()->sectionViewportPosition(vcValue));
        // The control's left edge is the value column's start, and its top is the row's top.
        EXPECT_EQ(control->geometry().top(), d->grid()->visualItemRect(d->node(k.row)).top());
        const QString value = d->node(k.row)->text(vcValue);
        if (auto* box = qobject_cast<QComboBox*>(control)) {
            EXPECT_TRUE(box->isEditable());
            EXPECT_EQ(box->currentText(), value);
            QStringList items;
            for (int i = 0; i < box->count(); ++i)
                items.append(box->itemText(i));
            EXPECT_EQ(items, k.items);
        } else if (auto* picker = qobject_cast<QDateEdit*>(control)) {
            EXPECT_EQ(picker->date(), QDate(2016, 5, 31));
            EXPECT_EQ(picker->text(), value);
        } else {
            EXPECT_EQ(qobject_cast<QLineEdit*>(control)->text(), value);
        }
    }
}

// Return ends the edit, hands the focus back to the grid and marks the row bold, but does not
// close the dialog. OK then writes the new value into VarList with its changed mark, and
// CountChangedVars counts exactly that one row.
TEST_F(VarEditorTest, EnterTakesTheValueAndOkReturnsTheEditedList) {
    d->moveTo(rMaxFileSize);
    d->type("12");
    d->key(Qt::Key_Return);
    EXPECT_FALSE(editor->editLink().editing());
    EXPECT_EQ(QApplication::focusWidget(), d->grid());
    EXPECT_EQ(d->node(rMaxFileSize)->text(vcValue), "12");
    EXPECT_TRUE(d->bold(rMaxFileSize));
    EXPECT_FALSE(d->bold(rTitle));
    EXPECT_TRUE(editor->isVisible()); // Enter in the control does not press OK

    d->clickOK();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->result(), QDialog::Accepted);
    EXPECT_EQ(editor->dialogResult(), TfrmVarEditor::DROK);
    QStringList expected = sampleList();
    expected[rMaxFileSize] = VarInfoToLine({1, vtInteger, "MaxFileSize", "12", "Max file size(M)", false, true});
    EXPECT_EQ(editor->VarList, expected);
    EXPECT_EQ(CountChangedVars(editor->VarList), 1);
}

// OK is clicked with no Enter before it, yet the open edit is still taken. The apostrophe is kept
// as typed.
TEST_F(VarEditorTest, OkEndsTheEditInProgress) {
    d->moveTo(rTitle);
    d->type("It's new");
    d->clickOK();
    EXPECT_EQ(editor->dialogResult(), TfrmVarEditor::DROK);
    EXPECT_EQ(d->var(rTitle).VValue, "It's new");
    EXPECT_TRUE(d->var(rTitle).Changed);
}

// Typing Olde and then Backspace brings back Old, the original value. A value equal to the
// original does not mark the row, so OK returns the list exactly as given.
TEST_F(VarEditorTest, RestoringThePreviousTextDoesNotMarkTheRow) {
    d->moveTo(rTitle);
    d->type("Olde");
    d->key(Qt::Key_Backspace);
    d->key(Qt::Key_Return);
    EXPECT_FALSE(d->bold(rTitle));
    d->clickOK();
    EXPECT_EQ(editor->VarList, sampleList());
    EXPECT_EQ(CountChangedVars(editor->VarList), 0);
}

TEST_F(VarEditorTest, ReadOnlyRowCanBeSelectedButNeverEdited) {
    d->moveTo(rSystem);
    EXPECT_EQ(d->grid()->currentItem(), d->node(rSystem));
    EXPECT_TRUE(d->node(rSystem)->isSelected());
    EXPECT_FALSE(editor->editLink().editing());
    const QRect cell = d->grid()->visualItemRect(d->node(rSystem));
    const QPoint valueCell(d->grid()->header()->sectionViewportPosition(vcValue) + 5, cell.center().y());
    // Neither a click nor a double click on the value cell opens an edit for the read-only row.
    QTest::mouseClick(d->grid()->viewport(), Qt::LeftButton, {}, valueCell);
    QTest::mouseDClick(d->grid()->viewport(), Qt::LeftButton, {}, valueCell);
    d->settle();
    EXPECT_FALSE(editor->editLink().editing());
    EXPECT_EQ(d->node(rSystem)->text(vcValue), "1");
}

TEST_F(VarEditorTest, EscapeCancelsTheEditAndThenTheWindow) {
    d->moveTo(rMaxFileSize);
    d->type("99");
    // The first Escape drops the typed 99, puts the value back to 0 and leaves the row unmarked;
    // the window stays open.
    d->key(Qt::Key_Escape);
    EXPECT_FALSE(editor->editLink().editing());
    EXPECT_EQ(d->node(rMaxFileSize)->text(vcValue), "0");
    EXPECT_FALSE(d->bold(rMaxFileSize));
    EXPECT_TRUE(editor->isVisible());

    // A click on the value opens it again.
    const QRect cell = d->grid()->visualItemRect(d->node(rMaxFileSize));
    QTest::mouseClick(d->grid()->viewport(), Qt::LeftButton, {},
                      QPoint(d->grid()->header()->sectionViewportPosition(vcValue) + 5, cell.center().y()));
    d->settle();
    ASSERT_TRUE(d->editing(rMaxFileSize));
    EXPECT_EQ(qobject_cast<QLineEdit*>(d->control())->text(), "0");
    d->key(Qt::Key_Escape);
    EXPECT_TRUE(editor->isVisible());

    // With no edit open Escape is the window's Cancel: the list stays as it was given.
    d->key(Qt::Key_Escape);
    // Three Escapes in all: each of the first two only closed an open edit.
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->result(), QDialog::Rejected);
    EXPECT_EQ(editor->dialogResult(), TfrmVarEditor::DRNone);
    EXPECT_EQ(editor->VarList, sampleList());
}

TEST_F(VarEditorTest, UpAndDownMoveTheGridAndKeepTheTypedValue) {
    d->moveTo(rMaxFileSize);
    d->type("7");
    // Down takes the typed 7 into the row, marks it, and opens the next row for editing.
    d->key(Qt::Key_Down);
    EXPECT_EQ(d->grid()->currentItem(), d->node(rTitle));
    EXPECT_EQ(d->node(rMaxFileSize)->text(vcValue), "7");
    EXPECT_TRUE(d->bold(rMaxFileSize));
    EXPECT_TRUE(d->editing(rTitle));

    // In a closed drop-down box Down moves the grid, not the box's entry.
    d->moveTo(rSkin);
    ASSERT_TRUE(d->editing(rSkin));
    d->key(Qt::Key_Down);
    EXPECT_EQ(d->grid()->currentItem(), d->node(rSince));
    // The box's value is left as Standard, so the row stays unmarked.
    EXPECT_EQ(d->node(rSkin)->text(vcValue), "Standard");
    EXPECT_FALSE(d->bold(rSkin));

    // The date picker passes Up on as well, and leaving it unchanged changes nothing.
    ASSERT_TRUE(d->editing(rSince));
    d->key(Qt::Key_Up);
    EXPECT_EQ(d->grid()->currentItem(), d->node(rSkin));
    EXPECT_FALSE(d->bold(rSince));

    // Up onto the read-only row selects it without an edit.
    d->moveTo(rMaxFileSize);
    // Up from MaxFileSize reaches System, which is read-only, so no edit opens there.
    d->key(Qt::Key_Up);
    EXPECT_EQ(d->grid()->currentItem(), d->node(rSystem));
    EXPECT_FALSE(editor->editLink().editing());
}

TEST_F(VarEditorTest, UpAndDownWithAModifierStayInTheControl) {
    // With Shift, Ctrl or Alt the arrows stay with the control: the current row and its edit do
    // not change.
    for (const Qt::KeyboardModifier mod : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier}) {
        SCOPED_TRACE(int(mod));
        d->moveTo(rTitle);
        ASSERT_TRUE(d->editing(rTitle));
        d->key(Qt::Key_Down, mod);
        d->key(Qt::Key_Up, mod);
        EXPECT_EQ(d->grid()->currentItem(), d->node(rTitle));
        EXPECT_TRUE(d->editing(rTitle));
    }
}

TEST_F(VarEditorTest, PickedDateBecomesTheValue) {
    d->moveTo(rSince);
    auto* picker = qobject_cast<QDateEdit*>(d->control());
    ASSERT_NE(picker, nullptr);
    picker->setDate(QDate(2017, 1, 2));
    d->key(Qt::Key_Return);
    // The picked date goes back into the cell in VarDateFormat, the format sampleList uses.
    EXPECT_EQ(d->node(rSince)->text(vcValue), QDate(2017, 1, 2).toString(VarDateFormat()));
    EXPECT_TRUE(d->bold(rSince));
}

TEST_F(VarEditorTest, InvalidValueIsReportedAndTheEditorStays) {
    struct Case {
        Row row;
        const char* typed;
        const char* name;
    };
    // Each case reloads VarList and the tree so the text typed in the previous case does not carry
    // over. Both 12a in an integer and x3 in an integer list are refused on OK: one error box
    // appears, the dialog stays open with DRNone and VarList as given, and the grid keeps the
    // typed text, bold.
    for (const Case& k : {Case{rMaxFileSize, "12a", "MaxFileSize"}, Case{rLevel, "x3", "Level"}}) {
        SCOPED_TRACE(k.typed);
        editor->VarList = sampleList();
        editor->LoadVarToTree();
        MsgRecorder boxes;
        d->moveTo(k.row);
        d->type(k.typed);
        d->clickOK();
        d->settle();
        ASSERT_EQ(boxes.boxes().size(), 1);
        EXPECT_EQ(boxes.boxes()[0].icon, MsgIcon::Error);
        EXPECT_EQ(boxes.boxes()[0].text, QString("The value of \"%1\" is invalid: \"%2\" does not match the type of "
                                                 "the variable.")
                                             .arg(k.name, k.typed));
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(editor->dialogResult(), TfrmVarEditor::DRNone);
        EXPECT_EQ(editor->VarList, sampleList());
        EXPECT_EQ(d->node(k.row)->text(vcValue), k.typed);
        EXPECT_TRUE(d->bold(k.row));
    }
}

TEST_F(VarEditorTest, CancelLeavesTheListAsGiven) {
    d->moveTo(rTitle);
    d->type("Changed");
    d->key(Qt::Key_Return);
    // A change already taken with Return is still not handed back after Cancel.
    QTest::mouseClick(editor->findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->dialogResult(), TfrmVarEditor::DRNone);
    EXPECT_EQ(editor->VarList, sampleList());
}

// ---------------------------------------------------------------------------------------------------------------
// The "Database Settings" command, live on each engine

// Runs the action on the variable editor as soon as it is shown modally.
void OnEditor(std::function<void(EditorDriver&)> action, int attemptsLeft = 200) {
    // singleShot(0) runs once the event loop turns, which is inside the modal loop
    // ShowDatabaseSettings starts. Until the editor is the active modal widget the check queues
    // itself again, up to 200 more times, and after that records a failure.
    QTimer::singleShot(0, [action, attemptsLeft] {
        if (auto* editor = qobject_cast<TfrmVarEditor*>(QApplication::activeModalWidget())) {
            EditorDriver driver{*editor};
            action(driver);
        } else if (attemptsLeft > 0) {
            OnEditor(action, attemptsLeft - 1);
        } else {
            ADD_FAILURE() << "the variable editor was not shown";
        }
    });
}

class DatabaseSettingsTest : public DbTestEnv {
protected:
    void SetUp() override {
        DbTestEnv::SetUp();
        // The engine may be skipped by DbTestEnv, and then there is no database to prepare.
        if (IsSkipped() || HasFatalFailure())
            return;
        UserOptions() = TUserOptions{};
        UserOptions().VclLanFile = path("none.ini");
        c = openDatabase();
        ASSERT_TRUE(c && c->Connected());
        // Before any edit, row 1 (MaxFileSize) reads 0 and row 2 (Title) reads Old, as the checks
        // below show.
        MakeVarTable(*c);
    }
    void TearDown() override {
        c.reset();
        DbTestEnv::TearDown();
    }
    TConnInfoPtr c;
    // A member, so every message box from construction on is caught.
    MsgRecorder boxes;
};

TEST_P(DatabaseSettingsTest, EditedMaxFileSizeIsSavedAndKeptMarked) {
    // The actions are queued before the command is called, because ShowDatabaseSettings returns
    // only after the editor closes. moveTo takes indexes here: 1 is MaxFileSize and 2 is Title.
    OnEditor([](EditorDriver& d) {
        d.moveTo(1);
        d.type("12");
        d.clickOK();
    });
    ShowDatabaseSettings(nullptr, *c);
    EXPECT_TRUE(boxes.boxes().isEmpty());
    // Only the edited row is written. The connection sees 12 at once through GetVarInfoVInt, and
    // its VarList keeps row 1 marked Changed.
    EXPECT_EQ(StoredValue(*c, 1), "12");
    EXPECT_EQ(StoredValue(*c, 2), "Old");
    EXPECT_EQ(c->GetVarInfoVInt("MaxFileSize", -1), 12);
    EXPECT_TRUE(LineToVarInfo(c->VarList[1]).Changed);
    EXPECT_FALSE(LineToVarInfo(c->VarList[2]).Changed);

    // The next command shows the saved variable bold.
    OnEditor([](EditorDriver& d) {
        // The second command's editor is loaded from c->VarList, where row 1 still carries its
        // mark, so that row is shown bold.
        EXPECT_TRUE(d.bold(1));
        EXPECT_FALSE(d.bold(2));
        d.clickOK();
    });
    ShowDatabaseSettings(nullptr, *c);
}

TEST_P(DatabaseSettingsTest, OkOrCancelWithoutEditsWritesNothing) {
    const QStringList before = c->VarList;
    // Another program changes the value while the console shows the old one.
    StoreValue(*c, 1, "7");
    // OK without edits writes nothing, so the 7 stored by the other writer survives. The
    // connection's list is not reloaded either.
    OnEditor([](EditorDriver& d) { d.clickOK(); });
    ShowDatabaseSettings(nullptr, *c);
    EXPECT_EQ(StoredValue(*c, 1), "7");
    EXPECT_EQ(c->VarList, before);

    // A list that still carries the marks of an earlier save is not written again by Cancel.
    c->VarList = WithValue(before, "MaxFileSize", "12");
    OnEditor([](EditorDriver& d) { QTest::mouseClick(d.editor.findChild<QPushButton*>("btnCancel"), Qt::LeftButton); });
    ShowDatabaseSettings(nullptr, *c);
    EXPECT_EQ(StoredValue(*c, 1), "7");
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_P(DatabaseSettingsTest, RefusedValueShowsTheDatabaseMessageAndKeepsTheList) {
    const QStringList before = c->VarList;
    OnEditor([](EditorDriver& d) {
        d.moveTo(1);
        d.type("5");
        d.moveTo(2);
        // 31 characters is more than the vvalue column takes, so the database refuses the save.
        d.type(QString(31, u'w'));
        d.clickOK();
    });
    ShowDatabaseSettings(nullptr, *c);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].icon, MsgIcon::Error);
    EXPECT_TRUE(boxes.boxes()[0].text.contains("Data too long for column 'vvalue'"))
        << boxes.boxes()[0].text.toStdString();
    // Neither value is stored, the 5 that fits included: the save is undone as a whole. The
    // transaction is closed, and the connection's list is back as it was.
    EXPECT_EQ(StoredValue(*c, 1), "0");
    EXPECT_EQ(StoredValue(*c, 2), "Old");
    EXPECT_EQ(c->VarList, before);
    EXPECT_FALSE(c->Conn->inTransaction());
}

// Runs on SQLite and MariaDB, each test named by EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, DatabaseSettingsTest, ::testing::Values(TEngine::SQLite, TEngine::MariaDB),
                         EngineName);

} // namespace
