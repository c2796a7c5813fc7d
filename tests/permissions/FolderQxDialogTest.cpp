// The folder permissions dialog and its user picker, driven as an administrator drives them on the real engines;
// what they store is read back from the permission rows.
#include "FolderFixture.h"
#include "common/CutBackend.h"
#include "common/DarkSkin.h"
#include "common/FolderFixture.h"
#include "common/FormsFile.h"
#include "common/MsgRecorder.h"
#include "i18n/LanStr.h"
#include "permissions/ui/QxListFunc.h"
#include "permissions/ui/pas_AllUsers.h"
#include "permissions/ui/pas_FolderQx.h"
#include "support/Theme.h"
#include "support/ui/MyControls.h"
#include "support/ui/QtTheme.h"
#include "users/UnitFunc.h"
#include "users/UserFunc.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>

namespace {

using L = TQXLevel;

// The boxes of the permission group by index.
enum Box { bFull, bEdit, bEditMemo, bRead, bList, BoxCount };

// Which box shows a level; -1 for none.
int boxOf(L level) {
    switch (level) {
    case L::QxFull:
        return bFull;
    case L::QxEdit:
        return bEdit;
    case L::QxEditMemo:
        return bEditMemo;
    case L::QxRead:
        return bRead;
    case L::QxList:
        return bList;
    default:
        return -1;
    }
}

// A list's entries by caption in its order.
QStringList captions(const QListWidget* list) {
    QStringList out;
    for (int row = 0; row < list->count(); ++row)
        out.append(list->item(row)->text());
    return out;
}

QStringList captionsOf(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out.append(box->itemText(i));
    return out;
}

QListWidgetItem* entryNamed(QListWidget* list, const QString& name) {
    const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

// Clicks the entries as an administrator does: the first one alone, the others with Ctrl held.
void clickEntries(QListWidget* list, const QStringList& names) {
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    for (const QString& name : names) {
        QListWidgetItem* item = entryNamed(list, name);
        ASSERT_NE(item, nullptr) << qPrintable(name);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualItemRect(item).center());
        modifiers = Qt::ControlModifier;
    }
}

// The fixture's folders and rows (Alpha 22: Ann edits, Bob reads; Child 23 inherits from Alpha; Empty 27: Ann full
// control, Bob lists), and three users more: Carl and dora in the group Sales, Eve in the first group.
class FolderQxDialogTest : public FolderTestEnv {
protected:
    void SetUp() override {
        FolderTestEnv::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        UseTestTexts({{"SavingQxFailed", "<SavingQxFailed %s>"}, {"AllUnits", "<All>"}});
        forms.use(path("none.ini"));
        WriteFolderFixture(*c);
        RenameUnit(*c, 1, "Office");
        AddUnit(*c, "Sales");
        InsertUser(*c, {3, 2, "carl", "Carl"});
        InsertUser(*c, {4, 2, "dora", "dora"});
        InsertUser(*c, {5, 1, "eve", "Eve"});
    }
    void TearDown() override {
        dialog.reset();
        SetLanguageStrs({});
        FolderTestEnv::TearDown();
    }

    void show(qint32 folder, TFolderProperty property = TFolderProperty::FPNone, qint32 inheritedFrom = -1,
              qint32 user = 1, TConnInfo* on = nullptr) {
        dialog = std::make_unique<TfrmFolderQx>(on ? *on : *c);
        dialog->CurFolderID = folder;
        dialog->CurUserID = user;
        dialog->FolderProperty = property;
        dialog->InheritedFolderID = inheritedFrom;
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }
    QListWidget* list() const { return dialog->findChild<QListWidget*>("lvUsers"); }
    TMyCheckGroup* levels() const { return dialog->findChild<TMyCheckGroup*>("cgQx"); }
    TMyCheckBox* inherited() const { return dialog->findChild<TMyCheckBox*>("cbInherited"); }
    QPushButton* button(const char* name) const { return dialog->findChild<QPushButton*>(name); }
    void click(const char* name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    void clickBox(int box) { levels()->box(box)->click(); }
    void select(const QStringList& names) { clickEntries(list(), names); }
    void selectAll() {
        list()->setFocus();
        QTest::keyClick(list(), Qt::Key_A, Qt::ControlModifier);
    }

    // The list as "name:level" in its order.
    QStringList entries() const {
        QStringList out;
        for (const TQxFolder& entry : FolderQxListOf(*list()))
            out.append(entry.UserName + ":" + QxLevelName(entry.Qx));
        return out;
    }
    // The boxes that are checked and those that can be clicked.
    QList<int> checkedBoxes() const {
        QList<int> out;
        for (int box = 0; box < BoxCount; ++box)
            if (levels()->isChecked(box))
                out.append(box);
        return out;
    }
    int enabledBoxes() const {
        int n = 0;
        for (int box = 0; box < BoxCount; ++box)
            n += levels()->box(box)->isEnabled() ? 1 : 0;
        return n;
    }
    QStringList rowsOf(qint32 folder) { return QxRowsOf(*c, folder); }

    // "&Add...": the picker opens modally; drive works on it and, unless it closed it, the picker is cancelled.
    void pick(const std::function<void(TfrmAllUsers&)>& drive) {
        bool driven = false;
        QTimer::singleShot(0, dialog.get(), [&] {
            auto* picker = qobject_cast<TfrmAllUsers*>(QApplication::activeModalWidget());
            if (!picker)
                return;
            driven = true;
            picker->activateWindow();
            EXPECT_TRUE(QTest::qWaitFor([picker] { return QApplication::activeWindow() == picker; }));
            drive(*picker);
            if (picker->isVisible())
                picker->reject();
        });
        click("btnAdd");
        EXPECT_TRUE(driven) << "no picker opened";
    }

    FormsFileScope forms;
    std::unique_ptr<TfrmFolderQx> dialog;
};

// The picker's parts.
struct Picker {
    TfrmAllUsers& p;
    QListWidget* list() const { return p.findChild<QListWidget*>("lvUsers"); }
    QComboBox* groups() const { return p.findChild<QComboBox*>("cbDW"); }
    QPushButton* ok() const { return p.findChild<QPushButton*>("btnOk"); }
    QStringList offered() const { return captions(list()); }
    void chooseGroup(const QString& name) const { groups()->setCurrentIndex(groups()->findText(name)); }
    void mark(const QStringList& names) const {
        for (const QString& name : names)
            entryNamed(list(), name)->setCheckState(Qt::Checked);
    }
    QStringList marked() const {
        QStringList names;
        for (const TUserInfo& user : p.CheckedUsers())
            names.append(user.UserName);
        return names;
    }
};

TEST_P(FolderQxDialogTest, AFolderShowsItsUsersAndTheLevelOfTheSelectedOne) {
    show(22);
    QStringList shown = entries();
    shown.sort();
    EXPECT_EQ(shown, QStringList({"Ann:edit", "Bob:read"}));
    EXPECT_FALSE(inherited()->isChecked());
    EXPECT_TRUE(button("btnAdd")->isEnabled());
    EXPECT_TRUE(button("btnDelete")->isEnabled());
    EXPECT_EQ(enabledBoxes(), int(BoxCount));
    // The first entry is selected at once, its level in the boxes.
    ASSERT_EQ(list()->selectedItems().size(), 1);
    EXPECT_EQ(list()->selectedItems().first(), list()->item(0));
    EXPECT_EQ(checkedBoxes(), QList<int>{boxOf(FolderQxListOf(*list()).first().Qx)});
    select({"Bob"});
    EXPECT_EQ(checkedBoxes(), QList<int>{bRead});
    select({"Ann"});
    EXPECT_EQ(checkedBoxes(), QList<int>{bEdit});

    // A folder without rights: nothing to delete, no level to give.
    show(21);
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_TRUE(button("btnAdd")->isEnabled());
    EXPECT_FALSE(button("btnDelete")->isEnabled());
    EXPECT_EQ(enabledBoxes(), 0);
}

TEST_P(FolderQxDialogTest, AnInheritingFolderShowsTheRightsItInheritsAndTheyCannotChange) {
    show(23, TFolderProperty::FPInherited, 22);
    const QStringList inheritedEntries = entries();
    QStringList shown = inheritedEntries;
    shown.sort();
    EXPECT_EQ(shown, QStringList({"Ann:edit", "Bob:read"}));
    EXPECT_TRUE(inherited()->isChecked());
    EXPECT_FALSE(button("btnAdd")->isEnabled());
    EXPECT_FALSE(button("btnDelete")->isEnabled());
    EXPECT_EQ(enabledBoxes(), 0);
    // The selected entry's level shows, in boxes that cannot be clicked, also with every entry selected.
    EXPECT_EQ(checkedBoxes(), QList<int>{boxOf(FolderQxListOf(*list()).first().Qx)});
    selectAll();
    EXPECT_EQ(list()->selectedItems().size(), 2);
    EXPECT_FALSE(button("btnDelete")->isEnabled());
    EXPECT_EQ(enabledBoxes(), 0);
    clickBox(bFull);
    EXPECT_EQ(entries(), inheritedEntries);

    // OK keeps the folder inheriting: the marker alone.
    click("btnOk");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->DialogCancelled);
    EXPECT_EQ(dialog->FolderProperty, TFolderProperty::FPInherited);
    EXPECT_EQ(rowsOf(23), QStringList{"-1:8"});
    EXPECT_EQ(rowsOf(22), QStringList({"1:4", "2:2"}));
}

// The entries shown are those of the folder inherited from: with inheritance off, OK stores them as the folder's own.
TEST_P(FolderQxDialogTest, TurningInheritanceOffStoresTheInheritedEntriesAsTheFoldersOwn) {
    show(23, TFolderProperty::FPInherited, 22, 2);
    inherited()->click();
    EXPECT_FALSE(inherited()->isChecked());
    EXPECT_EQ(dialog->FolderProperty, TFolderProperty::FPNone);
    EXPECT_TRUE(button("btnAdd")->isEnabled());
    EXPECT_TRUE(button("btnDelete")->isEnabled());
    EXPECT_EQ(enabledBoxes(), int(BoxCount));
    click("btnOk");
    EXPECT_FALSE(dialog->DialogCancelled);
    EXPECT_EQ(dialog->FolderProperty, TFolderProperty::FPNone);
    EXPECT_EQ(dialog->CurUserQx, L::QxRead);
    EXPECT_EQ(rowsOf(23), QStringList({"1:4", "2:2"}));
}

TEST_P(FolderQxDialogTest, TurningInheritanceOnReplacesTheFoldersRightsByTheMarker) {
    show(22);
    inherited()->click();
    EXPECT_TRUE(inherited()->isChecked());
    EXPECT_EQ(dialog->FolderProperty, TFolderProperty::FPInherited);
    EXPECT_FALSE(button("btnAdd")->isEnabled());
    EXPECT_FALSE(button("btnDelete")->isEnabled());
    EXPECT_EQ(enabledBoxes(), 0);
    // The entries stay, so that turning it off again gives them back.
    EXPECT_EQ(entries().size(), 2);
    click("btnOk");
    EXPECT_EQ(dialog->FolderProperty, TFolderProperty::FPInherited);
    EXPECT_EQ(rowsOf(22), QStringList{"-1:8"});
}

// Every selected entry takes the level of the box clicked; clicking the checked box takes the level away, and a user
// without a level keeps no row. Empty (27) holds Ann with full control, Bob who lists and here Carl who edits.
TEST_P(FolderQxDialogTest, TheSelectedEntriesTakeTheLevelOfTheBoxClicked) {
    struct Case {
        const char* label;
        QStringList selected; // empty: all, with Ctrl+A
        int box;
        bool cleared; // the box was checked: the click clears it
        QStringList rows;
    };
    const QList<Case> cases{
        {"ThreeAndRead", {"Ann", "Bob", "Carl"}, bRead, false, {"1:2", "2:2", "3:2"}},
        {"AllByCtrlAAndEditMemo", {}, bEditMemo, false, {"1:3", "2:3", "3:3"}},
        {"TwoApartAndRead", {"Carl", "Ann"}, bRead, false, {"1:2", "2:1", "3:2"}},
        {"TheCheckedBoxClearedAgain", {"Ann"}, bFull, true, {"2:1", "3:4"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        RestoreFixtureQx(*c);
        addQx(3, 27, 4);
        show(27);
        if (k.selected.isEmpty())
            selectAll();
        else
            select(k.selected);
        clickBox(k.box);
        EXPECT_EQ(checkedBoxes(), k.cleared ? QList<int>{} : QList<int>{k.box});
        click("btnOk");
        EXPECT_FALSE(dialog->DialogCancelled);
        EXPECT_EQ(rowsOf(27), k.rows);
    }
}

TEST_P(FolderQxDialogTest, DeletingRemovesEverySelectedEntryNeighboursIncluded) {
    addQx(3, 22, 1);
    addQx(4, 22, 9);
    show(22);
    const QStringList before = captions(list());
    ASSERT_EQ(before.size(), 4);
    // The two in the middle, next to each other, and the last.
    select({before[1], before[2], before[3]});
    click("btnDelete");
    EXPECT_EQ(captions(list()), QStringList{before[0]});
    EXPECT_TRUE(list()->selectedItems().isEmpty());
    EXPECT_FALSE(button("btnDelete")->isEnabled());
    EXPECT_EQ(enabledBoxes(), 0);
    click("btnOk");
    const QMap<QString, QString> rowOf{{"Ann", "1:4"}, {"Bob", "2:2"}, {"Carl", "3:1"}, {"dora", "4:9"}};
    EXPECT_EQ(rowsOf(22), QStringList{rowOf[before[0]]});
}

TEST_P(FolderQxDialogTest, AllEntriesDeletedLeaveTheFolderWithoutRights) {
    show(27);
    selectAll();
    click("btnDelete");
    EXPECT_TRUE(entries().isEmpty());
    click("btnOk");
    EXPECT_TRUE(rowsOf(27).isEmpty());
    EXPECT_EQ(rowsOf(22), QStringList({"1:4", "2:2"}));
}

// Users marked in the picker join the list in the picker's order without a level; one left so keeps no row.
TEST_P(FolderQxDialogTest, AUserAddedAndLeftWithoutALevelIsNotStored) {
    show(22);
    pick([](TfrmAllUsers& p) {
        const Picker picker{p};
        picker.mark({"Eve", "Carl"});
        QTest::mouseClick(picker.ok(), Qt::LeftButton);
    });
    ASSERT_EQ(entries().mid(2), QStringList({"Carl:none", "Eve:none"}));
    select({"Eve"});
    EXPECT_EQ(checkedBoxes(), QList<int>{});
    EXPECT_EQ(enabledBoxes(), int(BoxCount));
    clickBox(bRead);
    EXPECT_EQ(entries().last(), "Eve:read");
    click("btnOk");
    EXPECT_EQ(rowsOf(22), QStringList({"1:4", "2:2", "5:2"}));
}

// The users already listed never show in the picker, whichever group is chosen; a user deleted from the list shows
// again.
TEST_P(FolderQxDialogTest, ThePickerNeverOffersAUserTheListHolds) {
    AddUnit(*c, "Accounts");
    show(22);
    pick([](TfrmAllUsers& p) {
        const Picker picker{p};
        // The groups by name, each with its own users: Accounts, the newest, has none.
        EXPECT_EQ(captionsOf(picker.groups()), QStringList({"<All>", "Accounts", "Office", "Sales"}));
        picker.chooseGroup("Accounts");
        EXPECT_TRUE(picker.offered().isEmpty());
        picker.chooseGroup("<All>");
        // By name, letter case aside, whatever the group's rows order.
        EXPECT_EQ(picker.offered(), QStringList({"Carl", "dora", "Eve"}));
        picker.chooseGroup("Sales");
        EXPECT_EQ(picker.offered(), QStringList({"Carl", "dora"}));
        picker.chooseGroup("Office");
        EXPECT_EQ(picker.offered(), QStringList{"Eve"});
        picker.chooseGroup("<All>");
        EXPECT_EQ(picker.offered(), QStringList({"Carl", "dora", "Eve"}));
    });
    EXPECT_EQ(entries().size(), 2); // cancelled: nothing added

    select({"Bob"});
    click("btnDelete");
    pick([](TfrmAllUsers& p) {
        const Picker picker{p};
        EXPECT_EQ(picker.offered(), QStringList({"Bob", "Carl", "dora", "Eve"}));
        picker.chooseGroup("Office");
        EXPECT_EQ(picker.offered(), QStringList({"Bob", "Eve"}));
        picker.mark({"Bob", "Eve"});
        QTest::mouseClick(picker.ok(), Qt::LeftButton);
    });
    EXPECT_EQ(entries(), QStringList({"Ann:edit", "Bob:none", "Eve:none"}));
    // Everybody of the first group is listed now: nobody to offer there.
    pick([](TfrmAllUsers& p) {
        const Picker picker{p};
        picker.chooseGroup("Office");
        EXPECT_TRUE(picker.offered().isEmpty());
        EXPECT_FALSE(picker.ok()->isEnabled());
    });
}

// OK waits for a change of an entry; the popup's commands mark the boxes, and Cancel takes nobody.
TEST_P(FolderQxDialogTest, ThePickersCommandsMarkTheBoxesAndOkWaitsForAChange) {
    show(27);
    pick([](TfrmAllUsers& p) {
        const Picker picker{p};
        EXPECT_EQ(picker.offered(), QStringList({"Carl", "dora", "Eve"}));
        EXPECT_FALSE(picker.ok()->isEnabled());
        EXPECT_TRUE(picker.ok()->isDefault());
        picker.list()->setFocus();
        QTest::keyClick(picker.list(), Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(picker.marked(), QStringList({"Carl", "dora", "Eve"}));
        EXPECT_TRUE(picker.ok()->isEnabled());
        picker.list()->item(1)->setCheckState(Qt::Unchecked);
        p.findChild<QAction*>("pmReverseSelections")->trigger();
        EXPECT_EQ(picker.marked(), QStringList{"dora"});
        // Another group: the marks go with the entries, and OK waits again.
        picker.chooseGroup("Sales");
        EXPECT_EQ(picker.offered(), QStringList({"Carl", "dora"}));
        EXPECT_TRUE(picker.marked().isEmpty());
        EXPECT_FALSE(picker.ok()->isEnabled());
        // The space bar marks the entry chosen, and that is a change.
        QTest::keyClick(picker.list(), Qt::Key_Space);
        EXPECT_EQ(picker.marked(), QStringList{"Carl"});
        EXPECT_TRUE(picker.ok()->isEnabled());
        QTest::mouseClick(p.findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
    });
    EXPECT_EQ(entries(), QStringList({"Ann:full", "Bob:list"}));
}

// The level saved for the user the caller works on; none when that user is not listed.
TEST_P(FolderQxDialogTest, TheLevelOfTheCallersUserIsWhatWasSaved) {
    const QList<std::pair<qint32, L>> cases{{1, L::QxEdit}, {2, L::QxRead}, {5, L::QxNone}, {77, L::QxNone}};
    for (const auto& [user, level] : cases) {
        SCOPED_TRACE(user);
        show(22, TFolderProperty::FPNone, -1, user);
        dialog->CurUserQx = L::QxFull;
        click("btnOk");
        EXPECT_FALSE(dialog->DialogCancelled);
        EXPECT_EQ(dialog->CurUserQx, level);
    }
    // A user who loses the right.
    show(22, TFolderProperty::FPNone, -1, 2);
    select({"Bob"});
    click("btnDelete");
    click("btnOk");
    EXPECT_EQ(dialog->CurUserQx, L::QxNone);
    EXPECT_EQ(rowsOf(22), QStringList{"1:4"});
}

// A refused save is said with the engine's message and leaves the folder's rows as they were; the dialog stays open
// with the edits, to try again.
TEST_P(FolderQxDialogTest, ASaveThatFailsKeepsTheDialogOpenWithItsEdits) {
    auto cut = std::make_shared<TCut>();
    TCutScope scope(cut);
    TConnInfoPtr failing = openDatabase(true);
    show(22, TFolderProperty::FPNone, -1, 2, failing.get());
    select({"Bob"});
    clickBox(bFull);
    select({"Ann"});
    click("btnDelete");
    cut->failOn = "insert into qx";
    MsgRecorder boxes;
    click("btnOk");
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].icon, MsgIcon::Error);
    EXPECT_TRUE(boxes.texts()[0].startsWith("<SavingQxFailed ")) << qPrintable(boxes.texts()[0]);
    EXPECT_TRUE(boxes.texts()[0].contains("insert into qx")) << qPrintable(boxes.texts()[0]);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->DialogCancelled);
    EXPECT_EQ(entries(), QStringList{"Bob:full"});
    EXPECT_EQ(rowsOf(22), QStringList({"1:4", "2:2"}));

    cut->failOn.clear();
    click("btnOk");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->DialogCancelled);
    EXPECT_EQ(dialog->CurUserQx, L::QxFull);
    EXPECT_EQ(rowsOf(22), QStringList{"2:9"});
    dialog.reset();
    failing->Close();
    RemoveConnInfo(failing);
}

// A list that could not be read is never saved: an empty list would take every right of the folder away.
TEST_P(FolderQxDialogTest, AListThatCouldNotBeReadCannotBeSaved) {
    auto cut = std::make_shared<TCut>();
    TCutScope scope(cut);
    TConnInfoPtr failing = openDatabase(true);
    cut->failOn = "from czy,qx";
    MsgRecorder boxes;
    show(22, TFolderProperty::FPNone, -1, 1, failing.get());
    EXPECT_EQ(boxes.boxes().size(), 1);
    EXPECT_FALSE(button("btnOk")->isEnabled());
    EXPECT_EQ(rowsOf(22), QStringList({"1:4", "2:2"}));
    dialog.reset();
    failing->Close();
    RemoveConnInfo(failing);
}

// A top-level folder has no parent: its dialog never lets it inherit, even when it was left inheriting.
TEST_P(FolderQxDialogTest, ATopLevelFolderIsNeverMadeToInherit) {
    show(0);
    dialog->CanInherit = false;
    dialog->hide();
    dialog->show();
    EXPECT_FALSE(inherited()->isEnabled());
    dialog = std::make_unique<TfrmFolderQx>(*c);
    dialog->CurFolderID = 0;
    dialog->FolderProperty = TFolderProperty::FPInherited;
    dialog->CanInherit = false;
    dialog->show();
    ASSERT_TRUE(inherited()->isEnabled()); // to be turned off
    inherited()->click();
    EXPECT_FALSE(inherited()->isChecked());
    EXPECT_FALSE(inherited()->isEnabled());
    inherited()->click();
    EXPECT_FALSE(inherited()->isChecked());
}

TEST_P(FolderQxDialogTest, ClosingWritesNothing) {
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Close");
        show(22);
        selectAll();
        clickBox(bList);
        inherited()->click();
        if (escape)
            QTest::keyClick(list(), Qt::Key_Escape);
        else
            click("btnCancel");
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_TRUE(dialog->DialogCancelled);
        EXPECT_EQ(rowsOf(22), QStringList({"1:4", "2:2"}));
    }
}

TEST_P(FolderQxDialogTest, TheChineseFormsFileTranslatesBothWindows) {
    forms.use(QStringLiteral(QPW_SOURCE_DIR "/resources/Language/SimplifiedChinese.ini"));
    TfrmFolderQx folder(*c);
    EXPECT_EQ(folder.windowTitle(), QString::fromUtf16(u"文件夹权限"));
    EXPECT_EQ(
        folder.findChild<TMyCheckGroup*>("cgQx")->items(),
        QStringList({QString::fromUtf16(u"完全控制"), QString::fromUtf16(u"编辑"), QString::fromUtf16(u"编辑(备注)"),
                     QString::fromUtf16(u"读取"), QString::fromUtf16(u"列表")}));
    EXPECT_EQ(folder.findChild<QPushButton*>("btnCancel")->text(), QString::fromUtf16(u"关闭(&C)"));
    EXPECT_EQ(folder.findChild<QAction*>("pmSelectAll")->text(), QString::fromUtf16(u"全选(&A)"));
    const QListWidget empty;
    TfrmAllUsers picker(*c, empty);
    EXPECT_EQ(picker.windowTitle(), QString::fromUtf16(u"所有用户"));
    EXPECT_EQ(picker.findChild<QLabel*>("lblUsers")->text(), QString::fromUtf16(u"用户"));
}

// The list and the permission boxes stand on the theme's client colour; under a dark skin their texts stay readable.
TEST_P(FolderQxDialogTest, TheListAndTheBoxesStandOnTheClientColourAndStayReadableWhenDark) {
    const TMyTheme before = CurTheme();
    CurTheme().ClientColor = 0x00C0FFFF; // pale yellow, unlike any window colour
    show(22);
    CurTheme() = before;
    const QColor client(0xFF, 0xFF, 0xC0);
    EXPECT_EQ(list()->palette().color(QPalette::Base), client);
    const QImage light = dialog->grab().toImage();
    // Between the first two boxes, inside the group's frame (which the style may tint a little).
    const QRect first = levels()->box(bFull)->geometry();
    const QPoint between(first.left() + 2, (first.bottom() + levels()->box(bEdit)->geometry().top()) / 2);
    const QColor shown = light.pixelColor(levels()->mapTo(dialog.get(), between));
    EXPECT_LE(std::max({std::abs(shown.red() - client.red()), std::abs(shown.green() - client.green()),
                        std::abs(shown.blue() - client.blue())}),
              8)
        << qPrintable(shown.name());

    const DarkSkinScope skin;
    show(22);
    const QImage dark = dialog->grab().toImage();
    const auto area = [this](QWidget* w, const QRect& r) {
        return QRect(w->mapTo(dialog.get(), r.topLeft()), r.size());
    };
    const QRect anEntry = area(list()->viewport(), list()->visualItemRect(list()->item(1)));
    EXPECT_GT(StrongestContrast(dark, anEntry), 120);
    // The caption of each box, beside its mark.
    for (int box = 0; box < BoxCount; ++box) {
        QCheckBox* b = levels()->box(box);
        QStyleOptionButton option;
        option.initFrom(b);
        option.text = b->text();
        const QRect caption = b->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, b);
        EXPECT_GT(StrongestContrast(dark, area(b, caption)), 120) << box;
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, FolderQxDialogTest, ::testing::Values(TEngine::SQLite, TEngine::MariaDB), EngineName);

} // namespace
