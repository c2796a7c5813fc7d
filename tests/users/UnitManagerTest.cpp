// The group manager driven as an administrator drives it, on a product database in an SQLite file.
#include "common/DbTestEnv.h"
#include "common/FormsFile.h"
#include "common/MsgRecorder.h"
#include "i18n/LanStr.h"
#include "i18n/ui/ApplyLanguage.h"
#include "schema/DBCreate.h"
#include "users/UnitFunc.h"
#include "users/UserCommands.h"
#include "users/ui/pas_UnitManager.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

// Gives each engine a fresh product database, test texts for the group messages and the forms
// scope pointed at none.ini, which this fixture never writes. The manager is then shown and made
// active so that focus and key clicks reach it.
class UnitManagerTest : public DbTestEnv {
protected:
    void SetUp() override {
        DbTestEnv::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        UseTestTexts({{"NewUnitName", "New Group"},
                      {"DefUnit", "Default group"},
                      {"UnitNotEmpty", "Has users"},
                      {"DeleteUnit", "Delete %s?"}});
        forms.use(path("none.ini"));
        SetMainFormReady(true);
        c = openDatabase();
        // Any box the database build shows goes to this recorder, whose texts are never checked.
        MsgRecorder quiet;
        ASSERT_TRUE(CreateProductDatabase(*c).done());
        dialog = std::make_unique<TFrmUnitManager>(*c);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }
    void TearDown() override {
        // The dialog is destroyed before the connection it was built on.
        dialog.reset();
        c.reset();
        // Clears the test texts so that the next test starts without them.
        SetLanguageStrs({});
        SetMainFormReady(false);
        DbTestEnv::TearDown();
    }

    QTreeWidget* tree() const { return dialog->findChild<QTreeWidget*>("TvUnit"); }
    // Lists only the first-column texts of the top-level items; children are not listed.
    QStringList nodes() const {
        QStringList out;
        for (int i = 0; i < tree()->topLevelItemCount(); ++i)
            out.append(tree()->topLevelItem(i)->text(0));
        return out;
    }
    // Reads the group names from the database, so a test can compare them with what the tree
    // shows.
    QStringList stored() {
        QStringList out;
        for (const TUnit& unit : ReadUnits(*c))
            out.append(unit.Unit);
        return out;
    }
    void click(const char* button) { QTest::mouseClick(dialog->findChild<QPushButton*>(button), Qt::LeftButton); }
    // Types into the node's editor, which has the focus, and ends the edit with Enter.
    void typeIntoEditor(const QString& text) {
        // The editor is found through the focus because the tree opens it itself. The assertion
        // returns only from this helper, not from the calling test.
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(editor) << "no edit in progress";
        // Selecting the old text makes the typed text replace it instead of being added to it.
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the tree takes the edited text when its queue comes round
    }
    // Returns the first exact match, or null when no node has the text.
    QTreeWidgetItem* node(const QString& text) const {
        const auto found = tree()->findItems(text, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }

    FormsFileScope forms;
    TConnInfoPtr c;
    std::unique_ptr<TFrmUnitManager> dialog;
};

TEST_P(UnitManagerTest, ANewGroupIsNamedAtOnce) {
    EXPECT_EQ(nodes(), QStringList{"Default group"});
    // Adding writes the row at once, under the NewUnitName text, before any name is typed.
    click("BtnAdd");
    EXPECT_EQ(stored(), (QStringList{"Default group", "New Group"}));
    // The new node's name is being edited.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor && tree()->isAncestorOf(editor));
    EXPECT_EQ(editor->text(), "New Group");
    // Quotes of both kinds check that the name is stored and shown exactly as typed.
    typeIntoEditor("O'Brien's \"team\"");
    EXPECT_EQ(nodes(), (QStringList{"Default group", "O'Brien's \"team\""}));
    EXPECT_EQ(stored(), (QStringList{"Default group", "O'Brien's \"team\""}));
    // The default group holds id 1, so the first added group gets 2.
    EXPECT_EQ(TFrmUnitManager::UnitIdOf(node("O'Brien's \"team\"")), 2);
}

TEST_P(UnitManagerTest, RenamingShowsWhatIsStored) {
    tree()->setCurrentItem(node("Default group"));
    QTest::keyClick(tree(), Qt::Key_F2); // the popup's "Edit"
    // Sixty quotes are cut to fifty. The tree then shows the stored, cut name, not the typed one.
    typeIntoEditor(QString(60, u'\''));
    EXPECT_EQ(nodes(), QStringList{QString(50, u'\'')});
    EXPECT_EQ(stored(), QStringList{QString(50, u'\'')});
}

TEST_P(UnitManagerTest, AGroupIsDeletedOnlyWithoutUsersAndWhenConfirmed) {
    MsgRecorder boxes;
    const TUnit empty = AddUnit(*c, "Empty");
    // Hiding and showing the dialog makes it read the group just added.
    dialog->hide();
    dialog->show(); // reloads
    // The fifth field is the group, here 1, the default group. So only the default group has a
    // user.
    TNewUser user{"ann", "Ann", "", "", 1, false};
    ASSERT_EQ(AddUserCommand(*c, user).Outcome, TUserOutcome::Done);

    tree()->setCurrentItem(node("Default group"));
    click("BtnDelete");
    // A group with users gets a warning and is never questioned.
    EXPECT_EQ(boxes.texts().last(), "Has users");
    EXPECT_EQ(boxes.boxes().last().icon, MsgIcon::Warning);

    tree()->setCurrentItem(node("Empty"));
    // The next box is answered Cancel, which is also its default button.
    boxes.answerNext(MsgAnswer::Cancel);
    click("BtnDelete");
    // The %s in the DeleteUnit text is replaced by the group's name.
    EXPECT_EQ(boxes.texts().last(), "Delete Empty?");
    EXPECT_EQ(boxes.boxes().last().defaultButton, MsgAnswer::Cancel);
    EXPECT_EQ(nodes(), (QStringList{"Default group", "Empty"}));

    boxes.answerNext(MsgAnswer::Ok);
    click("BtnDelete");
    EXPECT_EQ(nodes(), QStringList{"Default group"});
    EXPECT_FALSE(UnitExists(*c, empty.UnitID));
}

// A rename the database refuses leaves the node as the database has it, and says why.
TEST_P(UnitManagerTest, ARefusedRenameKeepsTheOldName) {
    // Renaming the dw table away makes the group update fail, and the table is renamed back at the
    // end of the test.
    ExecSQLText(*c, "alter table dw rename to dw_gone", false);
    MsgRecorder boxes;
    tree()->setCurrentItem(node("Default group"));
    QTest::keyClick(tree(), Qt::Key_F2);
    typeIntoEditor("Sales");
    EXPECT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes().value(0).icon, MsgIcon::Error);
    // The node is reloaded as the database still has it.
    EXPECT_EQ(nodes(), QStringList{"Default group"});
    ExecSQLText(*c, "alter table dw_gone rename to dw", false);
}

// Each test runs once per engine, SQLite and MariaDB, and each run is named by EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, UnitManagerTest, ::testing::Values(TEngine::SQLite, TEngine::MariaDB), EngineName);

} // namespace
