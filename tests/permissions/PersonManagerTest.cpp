// The user manager driven as an administrator drives it, on the real engines: levels chosen in the boxes and saved,
// inheritance switched, applied to subfolders and revoked, unsaved changes asked about, folders and users edited in
// place, and what each leaves in the database.
#include "permissions/ui/pas_PersonManager.h"

#include "FolderFixture.h"
#include "common/FolderFixture.h"
#include "common/MsgRecorder.h"
#include "i18n/LanStr.h"
#include "i18n/ui/ApplyLanguage.h"
#include "permissions/QxFunc.h"
#include "permissions/ui/FolderTreeModel.h"
#include "permissions/ui/QxReportView.h"
#include "permissions/ui/pas_FolderQx.h"
#include "schema/DBSchema.h"
#include "security/SecurityFunc.h"
#include "support/ui/MyControls.h"
#include "users/UnitFunc.h"
#include "users/UserCommands.h"
#include "users/UserFunc.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

namespace {

using L = TQXLevel;

class PersonManagerTest : public FolderTestEnv {
protected:
    // Texts are swapped for markers so each message box can be checked by its key; a "%s" in a
    // marker takes the name the window puts in, as "<RevokeUserQx Ann>". A skipped or failed base
    // setup returns before the fixture is written or the window opened.
    void SetUp() override {
        FolderTestEnv::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        UseTestTexts({{"SaveQxAssure", "<SaveQxAssure>"},
                      {"SetInheritedOn", "<SetInheritedOn>"},
                      {"SetInheritedOff", "<SetInheritedOff>"},
                      {"RevokeUserQx", "<RevokeUserQx %s>"},
                      {"DeleteAssure", "<DeleteAssure %s>"},
                      {"DeleteRoot", "<DeleteRoot>"},
                      {"FolderNotEmpty", "<FolderNotEmpty>"},
                      {"DeleteDBUser", "<DeleteDBUser %s>"},
                      {"NewFolderName", "New Folder"},
                      {"AllUnits", "All Groups"}});
        SetMainFormReady(true);
        WriteFolderFixture(*c);
        open();
    }
    void TearDown() override {
        // The window goes first, before the texts it shows are cleared and the base class ends the
        // database environment it works on.
        manager.reset();
        SetLanguageStrs({});
        SetMainFormReady(false);
        FolderTestEnv::TearDown();
    }

    // Any earlier window is destroyed first, so a test can call this again after changing the
    // database or the settings and get a window that reads everything afresh. The wait ends once
    // users or folders are loaded; a group without users still shows a tree.
    void open() {
        manager.reset();
        manager = std::make_unique<TFrmPersonManager>(c, settings);
        manager->resize(649, 455);
        manager->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(manager.get()));
        QTRY_VERIFY(users()->topLevelItemCount() > 0 || manager->folderTree().size() > 0);
        QApplication::processEvents();
    }

    TMyTreeview* users() const { return manager->findChild<TMyTreeview*>("tvUsers"); }
    QTreeView* folders() const { return manager->findChild<QTreeView*>("tvFolders"); }
    TMyCheckGroup* boxes() const { return manager->findChild<TMyCheckGroup*>("cgQx"); }
    QCheckBox* inherited() const { return manager->findChild<QCheckBox*>("cbInherited"); }
    QPushButton* saveButton() const { return manager->findChild<QPushButton*>("btnSave"); }
    // The status bar's edit shows the selected user's login name, and is empty when no user is
    // selected.
    QLineEdit* login() const { return manager->findChild<QLineEdit*>("StatusBar"); }
    QAction* action(const char* name) const { return manager->findChild<QAction*>(name); }
    // Null for an id the tree does not hold, as after a folder is deleted.
    TFolderNode* node(qint32 id) const { return manager->folderTree().find(id); }

    QStringList userNames() const {
        QStringList out;
        for (int i = 0; i < users()->topLevelItemCount(); ++i)
            out.append(users()->topLevelItem(i)->text(0));
        return out;
    }
    void selectUser(qint32 id) {
        manager->selectUser(id);
        // Lets the signals of the selection change run before the test looks at the window.
        QApplication::processEvents();
    }
    void selectFolder(qint32 id) {
        ASSERT_NE(node(id), nullptr) << id;
        manager->selectFolder(node(id));
    }
    // A click on the box's mark: a box may be wider than its caption.
    static void clickMark(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }
    void clickBox(int index) { clickMark(boxes()->box(index)); }
    void clickInherited() { clickMark(inherited()); }
    QList<bool> enabledBoxes() const {
        QList<bool> out;
        for (int i = 0; i < boxes()->count(); ++i)
            out.append(boxes()->box(i)->isEnabled());
        return out;
    }
    // Box order is Full, Edit, EditMemo, Read, List, so index 3 reads as QxRead; the first checked
    // box wins, and no checked box gives QxNone.
    L shownLevel() const {
        for (int i = 0; i < boxes()->count(); ++i)
            if (boxes()->isChecked(i))
                return std::array{L::QxFull, L::QxEdit, L::QxEditMemo, L::QxRead, L::QxList}[size_t(i)];
        return L::QxNone;
    }
    QStringList rowsOf(qint32 folder) { return QxRowsOf(*c, folder); }
    // Zero when no user is selected, as in an empty group.
    qint32 userOfCurrent() const { return manager->selectedUser() ? manager->selectedUser()->Userid : 0; }

    // The password that recreated logins get, counting how often it is asked for.
    int passwordAsks = 0;
    QString defaultPassword() {
        ++passwordAsks;
        return QStringLiteral("Def4ult");
    }
    // The window gets its settings when it is made, so a change here, like ShowNodeDetails, counts
    // only from the next open().
    TPersonManagerSettings settings{[this] { return defaultPassword(); }};
    std::unique_ptr<TFrmPersonManager> manager;
};

// Ann is selected on opening. Folder 23 carries the marker row, so it shows 22's Edit with every
// box disabled; nothing has changed yet, so Save is off.
TEST_P(PersonManagerTest, TheFirstUserIsShownWithTheLevelsOfTheDatabase) {
    EXPECT_EQ(userNames(), (QStringList{"Ann", "Bob"}));
    EXPECT_EQ(login()->text(), "ann");
    EXPECT_EQ(TreeShape(manager->folderTree()),
              (QStringList{"0", "  22", "    23", "  21", "    27", "    26", "19", "20"}));
    EXPECT_TRUE(folders()->isExpanded(manager->folderModel().indexOf(node(0))));
    EXPECT_EQ(node(22)->Data.Qx, L::QxEdit);
    EXPECT_EQ(node(23)->Data.Qx, L::QxInherited);
    selectFolder(23);
    EXPECT_TRUE(inherited()->isChecked());
    EXPECT_EQ(shownLevel(), L::QxEdit); // what Alpha gives
    EXPECT_EQ(enabledBoxes(), QList<bool>(5, false));
    EXPECT_FALSE(saveButton()->isEnabled());
}

// Moving from user to user writes nothing: a stored name stays as it is, blanks and all.
TEST_P(PersonManagerTest, SelectingUsersWritesNothing) {
    // The name is stored with blanks around it; open() again so the window reads it. Three
    // switches with nothing edited must ask nothing and write nothing.
    exec("update czy set username=' Ann ' where userid=1");
    open();
    MsgRecorder boxes;
    for (qint32 id : {2, 1, 2})
        selectUser(id);
    EXPECT_EQ(ReadUser(*c, 1)->UserName, " Ann ");
    EXPECT_TRUE(boxes.texts().isEmpty());
}

// Bob has no row in 21 and 21 does not inherit, so all five boxes are enabled. Full Control is
// stored as 9 ("2:9"). Only changed folders are written, so 22 keeps both rows.
TEST_P(PersonManagerTest, ALevelChosenInTheBoxesIsSavedAndReadBack) {
    selectUser(2);
    EXPECT_EQ(login()->text(), "bob");
    selectFolder(21);
    EXPECT_EQ(enabledBoxes(), QList<bool>(5, true));
    clickBox(3); // Read
    EXPECT_EQ(node(21)->Data.Qx, L::QxRead);
    EXPECT_TRUE(manager->QxChanged);
    ASSERT_TRUE(saveButton()->isEnabled());
    clickBox(0); // Full Control instead: one box only
    EXPECT_EQ(shownLevel(), L::QxFull);
    QTest::mouseClick(saveButton(), Qt::LeftButton);
    EXPECT_FALSE(saveButton()->isEnabled());
    EXPECT_FALSE(manager->QxChanged);
    EXPECT_EQ(rowsOf(21), QStringList{"2:9"});
    EXPECT_EQ(rowsOf(22), (QStringList{"1:4", "2:2"})); // untouched

    // A fresh window reads Full back; clearing the only checked box means None, and saving deletes
    // the row instead of writing one.
    open();
    selectUser(2);
    selectFolder(21);
    EXPECT_EQ(shownLevel(), L::QxFull);
    clickBox(0); // cleared: the row goes
    QTest::mouseClick(saveButton(), Qt::LeftButton);
    EXPECT_TRUE(rowsOf(21).isEmpty());
}

// Turning inheritance off at the level the folder showed must be saved: the folder then has its own rows.
TEST_P(PersonManagerTest, InheritanceTurnedOffAtTheInheritedLevelIsSaved) {
    // Ann inherits Edit on 23 from 22. Unchecking keeps Edit shown, and it must still count as a
    // change, or 23 would lose its level when the marker goes; the save writes Ann's own row, Edit
    // as 4.
    MsgRecorder boxes;
    boxes.answerNext(MsgAnswer::Ok);
    selectFolder(23);
    clickInherited();
    ASSERT_EQ(boxes.texts(), QStringList{"<SetInheritedOff>"});
    EXPECT_FALSE(inherited()->isChecked());
    EXPECT_EQ(shownLevel(), L::QxEdit);
    EXPECT_EQ(enabledBoxes(), QList<bool>(5, true));
    ASSERT_TRUE(saveButton()->isEnabled());
    QTest::mouseClick(saveButton(), Qt::LeftButton);
    EXPECT_EQ(rowsOf(23), QStringList{"1:4"});

    // And back on: the folder's rows give way to the marker.
    boxes.answerNext(MsgAnswer::Ok);
    // Inheriting again replaces every row of 23 with the marker, userid -1 and 8.
    clickInherited();
    EXPECT_TRUE(inherited()->isChecked());
    QTest::mouseClick(saveButton(), Qt::LeftButton);
    EXPECT_EQ(rowsOf(23), QStringList{"-1:8"});
}

TEST_P(PersonManagerTest, TheInheritedBoxAsksAndCancelChangesNothing) {
    MsgRecorder boxes;
    boxes.answerNext(MsgAnswer::Cancel);
    selectFolder(22);
    // Cancel leaves 22 not inheriting and unchanged.
    clickInherited();
    EXPECT_EQ(boxes.texts(), QStringList{"<SetInheritedOn>"});
    EXPECT_FALSE(inherited()->isChecked());
    EXPECT_FALSE(manager->QxChanged);
    // The top-level folders never inherit, and nobody is asked.
    selectFolder(0);
    // Folder 0 has no parent, so a click only clears the mark: no question is added, the level
    // stays Read, nothing is to save.
    inherited()->setChecked(true); // as a stale mark would leave it
    clickInherited();
    EXPECT_FALSE(inherited()->isChecked());
    EXPECT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(node(0)->Data.Qx, L::QxRead);
    EXPECT_FALSE(manager->QxChanged);
}

TEST_P(PersonManagerTest, ApplyToSubdirectoriesOnceOrAllTheWayDown) {
    // Under 27 a chain 30 > 31 is added, with Ann at 2 (Read) on 30 and 9 (Full) on 31; open()
    // reads them in.
    addFolder(30, 27, "deep");
    addFolder(31, 30, "deeper");
    addQx(1, 30, 2);
    addQx(1, 31, 9);
    open();
    selectFolder(27);
    // Once reaches only the direct child 30; 31 keeps Full until the command goes all the way
    // down.
    action("pmApplyToChildren")->trigger();
    EXPECT_EQ(node(30)->Data.Qx, L::QxInherited);
    EXPECT_EQ(node(31)->Data.Qx, L::QxFull);
    EXPECT_TRUE(saveButton()->isEnabled());
    action("pmApplyToAllChildren")->trigger();
    EXPECT_EQ(node(31)->Data.Qx, L::QxInherited);
    // Each inheriting folder ends with the marker alone; 27 itself is written as it was.
    QTest::mouseClick(saveButton(), Qt::LeftButton);
    EXPECT_EQ(rowsOf(30), QStringList{"-1:8"});
    EXPECT_EQ(rowsOf(31), QStringList{"-1:8"});
    EXPECT_EQ(rowsOf(27), (QStringList{"1:9", "2:1"}));

    // A folder without children: nothing to change, and still a change to save.
    selectFolder(31);
    // A leaf has no child to change, yet the command still marks the window changed.
    action("pmApplyToChildren")->trigger();
    EXPECT_TRUE(manager->QxChanged);
    EXPECT_TRUE(saveButton()->isEnabled());
}

TEST_P(PersonManagerTest, RevokeAllKeepsTheMarkersAndShowsWhatRemains) {
    MsgRecorder boxes;
    boxes.answerNext(MsgAnswer::Ok);
    // Every row of Ann goes, but the marker of 23 and Bob's row in 22 stay; the tree is read
    // again, so all folders show None but 23, and nothing is left to save.
    action("pmRevokeAll")->trigger();
    EXPECT_EQ(boxes.texts(), QStringList{"<RevokeUserQx Ann>"});
    EXPECT_EQ(count("qx where userid=1"), 0);
    EXPECT_EQ(rowsOf(23), QStringList{"-1:8"});
    EXPECT_EQ(rowsOf(22), QStringList{"2:2"});
    manager->folderTree().forEach(
        [](TFolderNode* n) { EXPECT_EQ(n->Data.Qx, n->Data.DBID == 23 ? L::QxInherited : L::QxNone) << n->Data.DBID; });
    EXPECT_FALSE(manager->QxChanged);
}

TEST_P(PersonManagerTest, LeavingAUserWithUnsavedChangesAsksFirst) {
    MsgRecorder boxes;
    selectFolder(21);
    clickBox(4); // List for Ann
    // Cancel keeps Ann selected with her unsaved List on 21 and Save still on.
    boxes.answerNext(MsgAnswer::Cancel);
    selectUser(2);
    ASSERT_EQ(boxes.texts(), QStringList{"<SaveQxAssure>"});
    EXPECT_EQ(boxes.boxes()[0].buttons, MsgButtons::YesNoCancel);
    EXPECT_EQ(userOfCurrent(), 1);
    EXPECT_EQ(login()->text(), "ann");
    EXPECT_EQ(node(21)->Data.Qx, L::QxList);
    EXPECT_TRUE(saveButton()->isEnabled());

    // No drops Ann's change without writing it and shows Bob's levels.
    boxes.answerNext(MsgAnswer::No);
    selectUser(2);
    EXPECT_EQ(userOfCurrent(), 2);
    EXPECT_EQ(node(21)->Data.Qx, L::QxNone); // Bob's levels
    EXPECT_TRUE(rowsOf(21).isEmpty());

    selectFolder(21);
    clickBox(3);
    // Yes saves Bob's Read (2) on 21 before Ann is shown; three questions in all were asked.
    boxes.answerNext(MsgAnswer::Yes);
    selectUser(1);
    EXPECT_EQ(rowsOf(21), QStringList{"2:2"});
    EXPECT_EQ(login()->text(), "ann");
    EXPECT_EQ(boxes.texts().size(), 3);
}

// A click on another user, cancelled: the highlight stays on the user whose changes are unsaved, whom every user
// command then concerns.
TEST_P(PersonManagerTest, ACancelledClickOnAnotherUserKeepsTheHighlight) {
    MsgRecorder boxes;
    selectFolder(21);
    clickBox(4);
    boxes.answerNext(MsgAnswer::Cancel);
    QTreeWidgetItem* bob = users()->topLevelItem(1);
    // A real click on Bob's row: when Cancel is answered, the selection must go back to Ann, or
    // the user commands would act on Bob while Ann's changes are pending.
    QTest::mouseClick(users()->viewport(), Qt::LeftButton, {}, users()->visualItemRect(bob).center());
    QApplication::processEvents();
    EXPECT_EQ(boxes.texts(), QStringList{"<SaveQxAssure>"});
    EXPECT_EQ(users()->selectedItems(), QList<QTreeWidgetItem*>{users()->topLevelItem(0)});
    EXPECT_EQ(userOfCurrent(), 1);
    EXPECT_TRUE(manager->QxChanged);
}

TEST_P(PersonManagerTest, AGroupWithoutUsersShowsNoLevelsAndNoBoxes) {
    // The new group shows only after open() reads the groups again. With no user selected no
    // user's rows are read, so a folder shows None or, from its marker, inheriting, and every box
    // stays disabled.
    AddUnit(*c, "Empty group");
    open();
    auto* groups = manager->findChild<QComboBox*>("cbDW");
    ASSERT_EQ(groups->count(), 3); // all, the default group, the new one
    EXPECT_EQ(groups->itemText(0), "All Groups");
    groups->setCurrentIndex(groups->findText("Empty group"));
    QApplication::processEvents();
    EXPECT_EQ(users()->topLevelItemCount(), 0);
    EXPECT_TRUE(login()->text().isEmpty());
    selectFolder(22);
    EXPECT_EQ(enabledBoxes(), QList<bool>(5, false));
    manager->folderTree().forEach(
        [](TFolderNode* n) { EXPECT_TRUE(n->Data.Qx == L::QxNone || n->Data.Qx == L::QxInherited) << n->Data.DBID; });
    groups->setCurrentIndex(0);
    QApplication::processEvents();
    EXPECT_EQ(userNames(), (QStringList{"Ann", "Bob"}));
}

TEST_P(PersonManagerTest, FoldersAreAddedNamedInPlaceAndDeletedWithTheirRefusals) {
    MsgRecorder boxes;
    selectFolder(21);
    folders()->setFocus();
    // Insert adds a child under the selected folder with the next id, 28 as the fixture's highest
    // is 27, writes its row at once and opens the name editor on it.
    QTest::keyClick(folders(), Qt::Key_Insert);
    const qint32 added = 28;
    ASSERT_NE(node(added), nullptr);
    EXPECT_EQ(node(added)->parent(), node(21));
    EXPECT_EQ(count("folders where folderid=?", {added}), 1);
    EXPECT_EQ(manager->folderModel().nodeOf(folders()->currentIndex()), node(added));
    QApplication::processEvents();
    auto* editor = folders()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    // Blanks around the typed name are trimmed; quotes are kept, and stored as typed.
    QTest::keyClicks(editor, "  O'Neil's \"files\"  ");
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(node(added)->Data.Title, QString("O'Neil's \"files\""));
    TMyQuery q(*c->Conn);
    OpenSQLText(q, "select foldername from folders where folderid=28", false);
    EXPECT_EQ(q.asString("foldername"), "O'Neil's \"files\"");

    // 0 and 20 are top-level folders and refused as roots; 26 and 21 are refused as not empty, 21
    // for its subfolders.
    const std::pair<qint32, const char*> refused[] = {
        {0, "<DeleteRoot>"}, {20, "<DeleteRoot>"}, {26, "<FolderNotEmpty>"}, {21, "<FolderNotEmpty>"}};
    for (const auto& [id, message] : refused) {
        selectFolder(id);
        QTest::keyClick(folders(), Qt::Key_Delete);
        // value() gives an empty string when no box was recorded, so a missing refusal fails the
        // check without reading past the list.
        EXPECT_EQ(boxes.texts().value(boxes.texts().size() - 1), message) << id;
        EXPECT_NE(node(id), nullptr);
    }
    selectFolder(added);
    boxes.answerNext(MsgAnswer::Ok);
    QTest::keyClick(folders(), Qt::Key_Delete);
    EXPECT_EQ(boxes.texts().last(), "<DeleteAssure O'Neil's \"files\">");
    EXPECT_EQ(node(added), nullptr);
    EXPECT_EQ(count("folders where folderid=?", {added}), 0);
    // With 28 gone, 21 is back to its two children, 27 and 26.
    EXPECT_EQ(manager->folderModel().rowCount(manager->folderModel().indexOf(node(21))), 2);
}

// A typed name is stored once the editor has closed; a folder that went meanwhile is not renamed, nor touched.
TEST_P(PersonManagerTest, ANameTypedForAFolderThatWentMeanwhileIsDropped) {
    MsgRecorder boxes;
    // The rename is queued, not written at once; 27 is removed before the queue runs, so nothing
    // is written and no box shown: the fixture's row of 27 still holds its name.
    manager->folderModel().setData(manager->folderModel().indexOf(node(27)), "renamed");
    manager->folderTree().remove(node(27));
    QApplication::processEvents();
    EXPECT_EQ(FolderRows(*c).filter("|Empty|").size(), 1);
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_P(PersonManagerTest, AUserRenamedInPlaceKeepsItsQuoteAndABlankNameIsRefused) {
    MsgRecorder boxes;
    QTreeWidgetItem* ann = users()->topLevelItem(0);
    // Editing the item's text renames the user: the blanks are trimmed and the quote kept. A blank
    // name is refused with one message and the item's text put back.
    ann->setText(0, " O'Hara ");
    EXPECT_EQ(ann->text(0), "O'Hara");
    EXPECT_EQ(ReadUser(*c, 1)->UserName, "O'Hara");
    ann->setText(0, "   ");
    EXPECT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(ann->text(0), "O'Hara");
    EXPECT_EQ(ReadUser(*c, 1)->UserName, "O'Hara");
}

TEST_P(PersonManagerTest, ADeletedUserGoesWithItsRowsAndTheNextIsShown) {
    MsgRecorder boxes;
    users()->setFocus();
    // Cancel keeps Ann; OK deletes her and all her rows, selects Bob, and the tree shows Bob's
    // levels, Read on 22.
    boxes.answerNext(MsgAnswer::Cancel);
    QTest::keyClick(users(), Qt::Key_Delete);
    EXPECT_EQ(boxes.texts(), QStringList{"<DeleteDBUser Ann>"});
    EXPECT_TRUE(ReadUser(*c, 1).has_value());
    boxes.answerNext(MsgAnswer::Ok);
    QTest::keyClick(users(), Qt::Key_Delete);
    EXPECT_FALSE(ReadUser(*c, 1).has_value());
    EXPECT_EQ(count("qx where userid=1"), 0);
    EXPECT_EQ(userNames(), QStringList{"Bob"});
    EXPECT_EQ(login()->text(), "bob");
    EXPECT_EQ(node(22)->Data.Qx, L::QxRead);
}

// A right click selects what is under the pointer; the commands that need a user are offered only with one.
TEST_P(PersonManagerTest, PopupMenusSelectUnderThePointerAndOfferWhatCanBeDone) {
    // The signal is sent as a right click would send it; the menu must then be up, and is hidden
    // so the test goes on.
    auto popup = [this](QAbstractItemView* view, const QModelIndex& at, const char* menuName) {
        emit view->customContextMenuRequested(view->visualRect(at).center());
        auto* menu = manager->findChild<QMenu*>(menuName);
        EXPECT_TRUE(menu->isVisible());
        menu->hide();
    };
    popup(folders(), manager->folderModel().indexOf(node(22)), "pmtvFolders");
    EXPECT_EQ(manager->selectedFolder(), node(22));
    for (const char* name : {"pmApplyToChildren", "pmApplyToAllChildren", "pmRevokeAll"})
        EXPECT_TRUE(action(name)->isEnabled()) << name;
    popup(users(), users()->indexFromItem(users()->topLevelItem(1)), "pmUsers");
    EXPECT_EQ(userOfCurrent(), 2);
    EXPECT_TRUE(action("pmDeleteUser")->isEnabled());

    AddUnit(*c, "Empty group");
    // F5 reads the users and the groups again, so the group just added becomes the last entry;
    // choosing it leaves no user, and the folder commands and Delete User go off.
    QTest::keyClick(users(), Qt::Key_F5); // the group list is read again with the users
    auto* groups = manager->findChild<QComboBox*>("cbDW");
    groups->setCurrentIndex(groups->count() - 1);
    QApplication::processEvents();
    popup(folders(), manager->folderModel().indexOf(node(21)), "pmtvFolders");
    for (const char* name : {"pmApplyToChildren", "pmApplyToAllChildren", "pmRevokeAll"})
        EXPECT_FALSE(action(name)->isEnabled()) << name;
    popup(users(), QModelIndex(), "pmUsers");
    EXPECT_FALSE(action("pmDeleteUser")->isEnabled());
}

// Runs the action on the next modal dialog of the kind as soon as it is up.
template <typename Dialog> void onModal(std::function<void(Dialog&)> act) {
    // The dialog is modal and runs its own loop inside the call that opens it, so the action is
    // queued before that call. The poll looks every 20 ms until a modal widget of the kind is
    // active; the shared pointer it holds of itself keeps it alive between shots.
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [act, poll] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget()))
            act(*dialog);
        else
            QTimer::singleShot(20, *poll);
    };
    QTimer::singleShot(0, *poll);
}

// "&Property" opens the folder's list; what it saves shows on the folder's node, and the window's own unsaved changes
// stay as they were.
TEST_P(PersonManagerTest, TheFolderPropertyDialogSavesTheListAndTheNodeShowsIt) {
    // List for Ann on 21 is left unsaved, to show that the dialog does not touch it.
    selectFolder(21);
    clickBox(4); // an unsaved change of the window's
    selectFolder(22);
    bool inheritable = false;
    // 22 has a parent, so inheriting is offered. OK writes 22's whole list at once, Ann at Full
    // (9) beside Bob's row, and the node shows Full without a save.
    onModal<TfrmFolderQx>([&inheritable](TfrmFolderQx& dialog) {
        auto* list = dialog.findChild<QListWidget*>("lvUsers");
        inheritable = dialog.findChild<QCheckBox*>("cbInherited")->isEnabled();
        list->clearSelection();
        list->item(0)->setSelected(true); // Ann
        auto* box = dialog.findChild<TMyCheckGroup*>("cgQx")->box(0);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); // Full Control
        dialog.findChild<QPushButton*>("btnOk")->click();
    });
    emit folders()->doubleClicked(manager->folderModel().indexOf(node(22))); // as a double click on the folder
    EXPECT_TRUE(inheritable);
    EXPECT_EQ(rowsOf(22), (QStringList{"1:9", "2:2"}));
    EXPECT_EQ(node(22)->Data.Qx, L::QxFull);
    EXPECT_EQ(shownLevel(), L::QxFull);
    EXPECT_TRUE(manager->QxChanged);
    // The window's pending change on 21 is still there: Save writes Ann's List as 1 and leaves 22
    // as the dialog stored it.
    QTest::mouseClick(saveButton(), Qt::LeftButton);
    EXPECT_EQ(rowsOf(21), QStringList{"1:1"});
    EXPECT_EQ(rowsOf(22), (QStringList{"1:9", "2:2"}));

    // The root has no parent: its dialog does not offer inheriting.
    selectFolder(0);
    // Cancelled, so the root's stored row stays as it was.
    onModal<TfrmFolderQx>([&inheritable](TfrmFolderQx& dialog) {
        inheritable = dialog.findChild<QCheckBox*>("cbInherited")->isEnabled();
        dialog.reject();
    });
    action("pmProperty")->trigger();
    EXPECT_FALSE(inheritable);
    EXPECT_EQ(rowsOf(0), QStringList{"1:2"});
}

// The reports of both popups read the stored levels; unsaved changes are offered for saving first and, when not
// saved, stay on the tree.
TEST_P(PersonManagerTest, ReportsOfBothTreesReadTheStoredLevelsAndKeepTheEdits) {
    QList<QStringList> rows;
    // Must run before the command, as the report is modal; it keeps the rows of the first report
    // found and closes it.
    auto readReport = [&rows] {
        std::function<void()> poll;
        poll = [&rows, &poll] {
            auto* report = qobject_cast<TfrmQxReport*>(QApplication::activeModalWidget());
            if (!report) {
                QTimer::singleShot(20, poll);
                return;
            }
            rows = report->report().Rows;
            report->reject();
        };
        QTimer::singleShot(0, poll);
    };
    MsgRecorder boxes;
    selectFolder(21);
    clickBox(3); // Ann reads beta, not saved
    // No leaves Read on 21 unsaved, so the user report, built from the stored rows, shows "none"
    // for 21 while the tree keeps Read.
    boxes.answerNext(MsgAnswer::No);
    readReport();
    action("pmUserReport")->trigger();
    EXPECT_EQ(boxes.texts(), QStringList{"<SaveQxAssure>"});
    ASSERT_EQ(rows.size(), manager->folderTree().size());
    const auto row21 = std::find_if(rows.begin(), rows.end(), [](const QStringList& r) { return r.value(0) == "21"; });
    ASSERT_NE(row21, rows.end());
    EXPECT_EQ(row21->value(2), "none"); // stored
    EXPECT_EQ(node(21)->Data.Qx, L::QxRead);
    EXPECT_TRUE(manager->QxChanged);

    // Yes saves first (Read stored as 2); the folder report of 21 then lists Ann, user 1, with
    // "read".
    boxes.answerNext(MsgAnswer::Yes);
    readReport();
    action("pmFolderReport")->trigger();
    EXPECT_EQ(rowsOf(21), QStringList{"1:2"});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value(0), "1");
    EXPECT_EQ(rows[0].value(4), "read");
    EXPECT_FALSE(manager->QxChanged);
}

TEST_P(PersonManagerTest, ClosingWithUnsavedChangesAsks) {
    MsgRecorder boxes;
    selectFolder(21);
    clickBox(1);
    // Cancel refuses the close; Yes saves Edit (4) on 21 and lets the window close.
    boxes.answerNext(MsgAnswer::Cancel);
    EXPECT_FALSE(manager->close());
    boxes.answerNext(MsgAnswer::Yes);
    EXPECT_TRUE(manager->close());
    EXPECT_EQ(rowsOf(21), QStringList{"1:4"});
}

// The login commands of the user list reach the server: the login goes and comes back while the user's rows stay,
// and a deleted user takes its login with it.
TEST_P(PersonManagerTest, LoginsAreDroppedRecreatedAndDeletedWithTheirUser) {
    if (!isMariaDB())
        GTEST_SKIP() << "a file has no logins";
    // The login is named after the process id so concurrent runs on one server do not share it; a
    // leftover account of that name is dropped first.
    const QString name = "pm" + QString::number(QCoreApplication::applicationPid());
    MariaDbAdmin({"DROP USER IF EXISTS '" + name + "'@'%'"});
    MsgRecorder boxes;
    // The role is made before the user, whose login is then granted it by AddUserCommand.
    CreateRole(*c, RoleTableNames());
    TNewUser user{name, "Carl", "pw", "pw", 1, true};
    ASSERT_EQ(AddUserCommand(*c, user).Outcome, TUserOutcome::Done);
    ASSERT_TRUE(LoginExists(*c, name));
    open();
    selectUser(user.Userid);
    ASSERT_EQ(login()->text(), name);

    boxes.answerNext(MsgAnswer::Ok);
    // Dropping the login keeps the user's row; recreating it asks the settings callback for its
    // password once.
    action("pmDeleteLogin")->trigger();
    EXPECT_FALSE(LoginExists(*c, name));
    EXPECT_TRUE(ReadUser(*c, user.Userid).has_value());
    action("pmRecreateLogin")->trigger();
    EXPECT_TRUE(LoginExists(*c, name));
    EXPECT_EQ(passwordAsks, 1); // the creator's password, as it is now

    boxes.answerNext(MsgAnswer::Ok);
    // Deleting the user drops its login as well and leaves the fixture's two users.
    action("pmDeleteUser")->trigger();
    EXPECT_FALSE(LoginExists(*c, name));
    EXPECT_FALSE(ReadUser(*c, user.Userid).has_value());
    EXPECT_EQ(userNames(), (QStringList{"Ann", "Bob"}));
}

// The diagnostic build shows the selected folder's node in the title; the delivered one leaves the title alone.
TEST_P(PersonManagerTest, TheTitleShowsTheNodeOnlyWhenAsked) {
    const QString title = manager->windowTitle();
    selectFolder(23);
    EXPECT_EQ(manager->windowTitle(), title);
    // The setting is read when the window is made, so it takes effect through open(); folder 23
    // sits two levels down, hence "FLevel=2".
    settings.ShowNodeDetails = true;
    open();
    selectFolder(23);
    EXPECT_TRUE(manager->windowTitle().startsWith("Node:")) << qPrintable(manager->windowTitle());
    EXPECT_TRUE(manager->windowTitle().endsWith("FLevel=2")) << qPrintable(manager->windowTitle());
}

// The question before a login is dropped is the window's own: an information box with OK and Cancel, Cancel the
// default, naming the login. Cancel leaves the login; OK drops it, and the command's notice follows the question.
TEST_P(PersonManagerTest, DroppingALoginAsksInTheWindowAndCancelKeepsIt) {
    if (!isMariaDB())
        GTEST_SKIP() << "a file has no logins";
    const QString name = "pq" + QString::number(QCoreApplication::applicationPid());
    MariaDbAdmin({"DROP USER IF EXISTS '" + name + "'@'%'"});
    MsgRecorder boxes;
    CreateRole(*c, RoleTableNames());
    TNewUser user{name, "Dora", "pw", "pw", 1, true};
    ASSERT_EQ(AddUserCommand(*c, user).Outcome, TUserOutcome::Done);
    open();
    selectUser(user.Userid);

    // Cancel: one question, the login stays.
    boxes.answerNext(MsgAnswer::Cancel);
    action("pmDeleteLogin")->trigger();
    ASSERT_EQ(boxes.boxes().size(), 1) << qPrintable(boxes.texts().join(" | "));
    const MsgRequest question = boxes.boxes()[0];
    EXPECT_EQ(question.icon, MsgIcon::Information);
    EXPECT_EQ(question.buttons, MsgButtons::OkCancel);
    EXPECT_EQ(question.defaultButton, MsgAnswer::Cancel);
    EXPECT_TRUE(question.text.contains(name)) << qPrintable(question.text);
    EXPECT_TRUE(LoginExists(*c, name));

    // OK: the same question again, then a notice with OK alone naming the login, three boxes in
    // all; the user's row stays.
    boxes.answerNext(MsgAnswer::Ok);
    action("pmDeleteLogin")->trigger();
    ASSERT_EQ(boxes.boxes().size(), 3) << qPrintable(boxes.texts().join(" | "));
    EXPECT_EQ(boxes.boxes()[1].text, question.text);
    EXPECT_EQ(boxes.boxes()[2].icon, MsgIcon::Information);
    EXPECT_EQ(boxes.boxes()[2].buttons, MsgButtons::Ok);
    EXPECT_TRUE(boxes.boxes()[2].text.contains(name)) << qPrintable(boxes.boxes()[2].text);
    EXPECT_FALSE(LoginExists(*c, name));
    EXPECT_TRUE(ReadUser(*c, user.Userid).has_value());
}

// Every test runs once per engine; the login tests skip on SQLite.
INSTANTIATE_TEST_SUITE_P(Engines, PersonManagerTest, ::testing::Values(TEngine::SQLite, TEngine::MariaDB), EngineName);

} // namespace
