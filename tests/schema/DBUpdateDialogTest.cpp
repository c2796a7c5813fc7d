// The upgrade dialog on old SQLite files and MariaDB databases: the warning at its first activation, the backup, the
// upgrade to the current version, a step the database refuses and the run that resumes it, and the refusals.
#include "common/ChooserBoxes.h"
#include "common/CutBackend.h"
#include "common/DbTestEnv.h"
#include "common/FormsFile.h"
#include "common/MsgRecorder.h"
#include "db/DBConnPoolFunc.h"
#include "i18n/LanStr.h"
#include "schema/DBCreate.h"
#include "schema/DBSchema.h"
#include "schema/OldDatabases.h"
#include "schema/ui/pas_DBUpdate.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

namespace {

void LoadTestTexts() {
    UseTestTexts({
        {"DlgError", "Error!"},
        {"DlgInfo", "Info!"},
        {"DlgWarning", "Warning!"},
        {"FileNotFound", "Missing: %s"},
        {"WarningBeforeUpdatingDB", "Back up first"},
        {"DBUpdateSuccess", "Upgraded"},
        {"DBUpdateBackupKept", "Kept in %s"},
        {"DBUpdateBackupFirst", "Confirm the backup"},
        {"DBUpdateFail", "Step %s failed: "},
        {"DBUpdateNotNecessary", "Current already"},
        {"DBUpdateNotAvaible", "Cannot upgrade"},
        {"DBUpdateStepDone", "At %s (%d of %d)"},
        {"RecreateRole", "Make the role again"},
    });
}

class DBUpdateDialogTest : public DbTestEnv, protected ChooserBoxes {
protected:
    QWidget* window() const override { return dialog.get(); }
    void SetUp() override {
        DbTestEnv::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        LoadTestTexts();
        forms.use(path("none.ini"));
        SetMainFormReady(true);
        recorder = std::make_unique<MsgRecorder>();
    }
    void TearDown() override {
        dialog.reset();
        recorder.reset();
        SetLanguageStrs({});
        SetMainFormReady(false);
        DbTestEnv::TearDown();
    }

    // A connection of the test's own to its database, apart from the pool's history and without the console's
    // lookups (an old database lacks tables they read); closed when the pointer goes.
    std::shared_ptr<TConnInfo> own() {
        TDBInfo d = dbInfo();
        TConnInfoPtr c = AddConnInfo(d, true);
        QString error;
        EXPECT_TRUE(OpenDB(c, d, {.SkipLookups = true, .MustExist = false}, error)) << error.toStdString();
        return {c.get(), [c](TConnInfo*) { RemoveConnInfo(c); }};
    }
    // The test's database as a product database of that version.
    void makeOld(const QString& version) { MakeOldDatabase(*own(), version, SmallOldDatabase()); }
    // Runs statements on the test's database outside the dialog.
    void run(const QStringList& statements) {
        const auto c = own();
        for (const QString& sql : statements)
            ExecSQLText(*c, sql, false);
    }
    QString mark() { return VersionToText(GetDBVer(*own())); }

    void showDialog() {
        dialog = std::make_unique<TForm_DBUpdate>();
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }
    void enterDatabase(bool backupConfirmed = true) {
        if (isMariaDB()) {
            enterServer(TDatabaseChooser::scMySQL, dbInfo(), QString::number(dbInfo().Port));
            find<QCheckBox>("chkBackupDone")->setChecked(backupConfirmed);
        } else {
            enterFile(dbInfo().DBName);
        }
    }
    // The boxes shown since the warning of the first activation.
    QStringList boxesAfterWarning() {
        QStringList texts = recorder->texts();
        EXPECT_EQ(texts.value(0), "Back up first");
        return texts.mid(1);
    }
    QString backupFile() const { return dbInfo().DBName + ".before-4.7"; }

    std::unique_ptr<TForm_DBUpdate> dialog;
    std::unique_ptr<MsgRecorder> recorder;
    FormsFileScope forms;
};

// From 4.7 to the current version, then closed; the box names the copy of an SQLite file.
TEST_P(DBUpdateDialogTest, AnOldDatabaseReachesTheCurrentVersion) {
    makeOld("4.7");
    showDialog();
    enterDatabase();
    click("btnok");

    const QStringList expected =
        isMariaDB() ? QStringList{"Upgraded"} : QStringList{"Upgraded\n\nKept in " + backupFile()};
    EXPECT_EQ(boxesAfterWarning(), expected);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(mark(), CurrentDBVersion);
    EXPECT_EQ(find<QLabel>("lblStatus")->text(), QStringLiteral("At %1 (34 of 34)").arg(CurrentDBVersion));
    EXPECT_EQ(QFileInfo::exists(backupFile()), !isMariaDB());
    // The upgrade's connection is not left open.
    EXPECT_FALSE(WorkConnInfo()->Connected());
}

// A role that the server refuses at the end leaves the upgrade done, and the window asks for the role to be made
// again.
TEST_P(DBUpdateDialogTest, ARoleRefusedAtTheEndIsToBeMadeAgain) {
    if (!isMariaDB())
        GTEST_SKIP() << "a file has no roles";
    makeOld("9.2");
    auto cut = std::make_shared<TCut>();
    cut->failOn = "GRANT ALL ON";
    const TCutScope scope(cut);
    showDialog();
    enterDatabase();
    click("btnok");
    EXPECT_EQ(boxesAfterWarning(), (QStringList{"Upgraded", "Make the role again"}));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(mark(), CurrentDBVersion);
}

// A step the database refuses is rolled back and named; the dialog stays, and Update again resumes at that step.
TEST_P(DBUpdateDialogTest, AStepTheDatabaseRefusesIsResumedByTheNextUpdate) {
    makeOld("4.7");
    run({isMariaDB() ? "create trigger qpw_refuse before update on documents for each row "
                       "signal sqlstate '45000' set message_text = 'refused by the test'"
                     : "create trigger qpw_refuse before update on documents begin "
                       "select raise(abort, 'refused by the test'); end"});
    showDialog();
    enterDatabase();
    click("btnok");

    const QStringList boxes = boxesAfterWarning();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("Step 4.9 failed: ")) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains("refused by the test")) << boxes[0].toStdString();
    EXPECT_EQ(recorder->boxes().last().icon, MsgIcon::Error);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isEnabled());
    EXPECT_EQ(mark(), "4.87");
    EXPECT_FALSE(WorkConnInfo()->Connected());

    run({"drop trigger qpw_refuse"});
    click("btnok");
    EXPECT_EQ(recorder->texts().mid(2).value(0).left(8), "Upgraded");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(mark(), CurrentDBVersion);
}

// Databases outside the steps and a server database without a confirmed backup change nothing and leave the
// dialog open.
TEST_P(DBUpdateDialogTest, RefusalsChangeNothingAndKeepTheDialog) {
    struct Case {
        const char* name;
        const char* mark; // written before, through the product's own cipher unless plain; none: as made
        bool plain;
        bool backupConfirmed;
        const char* box;
        const char* markAfter;
    };
    const Case cases[] = {
        {"no backup", nullptr, false, false, "Confirm the backup", "8.03"},
        {"4.69", "4.69", false, true, "Cannot upgrade", "4.69"},
        {"unreadable", "abc", false, true, "Cannot upgrade", "0"},
        {"current", "10.2", false, true, "Current already", "10.2"},
        {"plain mark read as 100", "9.1", true, true, "Current already", "100"},
    };
    makeOld("8.03");
    for (const Case& c : cases) {
        if (!isMariaDB() && !c.backupConfirmed)
            continue; // a file is copied, never refused
        SCOPED_TRACE(c.name);
        if (c.mark) {
            const auto conn = own();
            if (c.plain)
                ExecSQLText(*conn, "update folders set folderauthor=? where folderid=0", false, {c.mark});
            else
                UpdateDBVer(*conn, c.mark);
        }
        recorder.reset(); // before the next one, which would otherwise be undone by this one's end
        recorder = std::make_unique<MsgRecorder>();
        showDialog();
        enterDatabase(c.backupConfirmed);
        click("btnok");
        EXPECT_EQ(boxesAfterWarning(), QStringList{c.box});
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(mark(), c.markAfter);
        EXPECT_FALSE(QFileInfo::exists(dbInfo().DBName + ".before-8.03"));
    }
}

// A file that is not there is named, and not made.
TEST_P(DBUpdateDialogTest, AMissingFileIsNamedAndNotMade) {
    if (isMariaDB())
        GTEST_SKIP() << "a file only";
    showDialog();
    enterFile(path("missing.qpw"));
    click("btnok");
    EXPECT_EQ(boxesAfterWarning(), QStringList{"Missing: " + path("missing.qpw")});
    EXPECT_FALSE(QFileInfo::exists(path("missing.qpw")));
    EXPECT_TRUE(dialog->isVisible());
}

// The warning comes once a dialog, at its first activation, before anything is typed.
TEST_P(DBUpdateDialogTest, TheWarningComesAtTheFirstActivationOnly) {
    showDialog();
    ASSERT_EQ(recorder->texts(), QStringList{"Back up first"});
    EXPECT_EQ(recorder->boxes().first().icon, MsgIcon::Warning);
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    EXPECT_EQ(recorder->texts(), QStringList{"Back up first"});
}

// A database opened elsewhere starts chosen, a server one with the password typed for it; the backup is confirmed
// for a server and copied for a file.
TEST_P(DBUpdateDialogTest, TheDatabaseOpenedElsewhereStartsChosen) {
    openDatabase()->Close(); // remembered, as the connection dialog leaves it
    TDBInfo d = dbInfo();
    dialog = std::make_unique<TForm_DBUpdate>();
    dialog->presetDatabase(d, "typed");
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    if (isMariaDB()) {
        EXPECT_EQ(dialog->serverChoice(), TDatabaseChooser::scMySQL);
        EXPECT_EQ(serverBox()->currentText(), d.ServerName);
        EXPECT_EQ(edit("EdtDBName")->text(), d.DBName);
        EXPECT_EQ(edit("Edtpassword")->text(), "typed");
    } else {
        EXPECT_EQ(dialog->serverChoice(), TDatabaseChooser::scSQLiteFile);
        EXPECT_EQ(serverBox()->currentText(), d.DBName);
    }
    EXPECT_EQ(find<QCheckBox>("chkBackupDone")->isVisible(), isMariaDB());
    EXPECT_EQ(find<QLabel>("lblBackupCopy")->isVisible(), !isMariaDB());
    EXPECT_FALSE(find<QCheckBox>("chkBackupDone")->isChecked());
    // Another type starts without the password.
    chooseType(TDatabaseChooser::scSQLServer);
    EXPECT_EQ(edit("Edtpassword")->text(), "");
    EXPECT_TRUE(find<QCheckBox>("chkBackupDone")->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Engines, DBUpdateDialogTest, ::testing::Values(TEngine::SQLite, TEngine::MariaDB), EngineName);

} // namespace
