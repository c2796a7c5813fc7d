/*
 * Tests of Tmainform, the console's main window. They cover which commands it enables with and
 * without an open database, its start sequence, and the connection, upgrade and group dialogs it
 * opens. They also cover its status bar, the language menu, the settings saved on close, the
 * single user manager child window and the help guide. The fixture builds an application folder
 * with English and Zh language files, starts the runtime from it and resets the options; the
 * window itself is built only through make(). Modal dialogs block the call that opens them, so the
 * helpers are posted with QTimer beforehand and poll every 20 ms until a modal widget is up.
 */
#include "app/ui/MainForm.h"
#include "common/MsgRecorder.h"
#include "common/OpenerRecorder.h"
#include "common/TestEnv.h"
#include "db/DBConnPoolFunc.h"
#include "i18n/LanStr.h"
#include "i18n/LanguageFiles.h"
#include "i18n/ProfileFile.h"
#include "permissions/ui/pas_PersonManager.h"
#include "runtime/Settings.h"
#include "runtime/Startup.h"
#include "schema/DBCreate.h"
#include "schema/DBSchema.h"
#include "support/ProductInfo.h"
#include "support/Registry.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStatusTipEvent>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

namespace {

class MainFormTest : public TestEnv {
protected:
    void SetUp() override {
        TestEnv::SetUp();
        setEnv("QPW_OEM_CODEPAGE", "437");
        // TEMP points into the test folder, so anything written under it stays there.
        setEnv("TEMP", path("tmp"));
        WriteFile(path("app/Language/English.ini"), "[Info]\nAppToke=QirPWPower\nLanguage=English\nCodePage=437\n");
        WriteFile(path("app/Language/English.dlg"), "[Language]\nReady=Ready.\n");
        WriteFile(path("app/Language/Zh.ini"), "[Info]\nAppToke=QirPWPower\nLanguage=Zh\nCodePage=936\n[mainform]\n"
                                               "mFileOpenDB.Caption=Dakai\nlblDBInfo.Caption=Xinxi\n");
        WriteFile(path("app/Language/Zh.dlg"), "[Language]\nReady=Jiuxu\n");
        // The runtime takes its folders from this program path: AppDirInfo().DataDir becomes
        // path("app"), as the sample databases test checks, and the guide is looked for under
        // app/Guide.
        InitializeAtLoad(path("app/paperwell-manager"));
        UserOptions() = TUserOptions{};
        UserOptions().ShowLogo = false;
        // This stored geometry is what the start sequence test expects back as QRect(40, 30, 700,
        // 500).
        UserOptions().MainWindowProperty = {false, 40, 30, 700, 500};
        GeneralVar() = TGeneralVar{};
        // English.dlg supplies the Ready. text that the first status panel shows once a hint is
        // cleared.
        LoadLanguageStrings(path("app/Language/English.dlg"), "Language");
    }
    void TearDown() override {
        // The window is destroyed before the runtime is finalised, so the runtime still exists
        // while the window closes.
        window.reset();
        FinalizeAtExit();
        SetLanguageStrs({});
        TestEnv::TearDown();
    }
    // By default the window is built with the start sequence off, for tests that do not drive the
    // start dialogs. Each call replaces any earlier window.
    Tmainform& make(bool startup = false) {
        window = std::make_unique<Tmainform>();
        window->setStartupSequenceEnabled(startup);
        return *window;
    }
    QAction* action(const char* name) {
        auto* a = window->findChild<QAction*>(name);
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
    // A product database file that the pool has open as the current database.
    void openCurrentDatabase() {
        TDBInfo d;
        d.DBType = dbtAccess;
        d.SqliteFormat = true;
        d.DBName = path("docs.qpw");
        // The file goes into the history and is opened with MustExist false, so a missing docs.qpw
        // is created; the connection then becomes the current one. An ASSERT failure here ends
        // only this helper, not the test.
        TConnInfoPtr c = AddFileHistory(d.DBName, true);
        QString error;
        ASSERT_TRUE(OpenDB(c, d, {.RecordHistory = true, .MustExist = false}, error)) << qPrintable(error);
        CurConnInfo() = c;
    }
    // Presses the key on the next modal dialog, as soon as one is up.
    static void pressOnModal(Qt::Key key) {
        // Acts at once when a modal widget is up; otherwise it reposts itself, so it can be
        // scheduled before the dialog opens.
        if (QWidget* modal = QApplication::activeModalWidget())
            QTest::keyClick(modal, key);
        else
            QTimer::singleShot(20, [key] { pressOnModal(key); });
    }
    // Clicks the named button of the next modal dialog, as soon as one is up.
    static void clickOnModal(const char* button) {
        QWidget* modal = QApplication::activeModalWidget();
        // Keeps waiting until the active modal has the named button, which also passes over a
        // modal without it.
        if (auto* b = modal ? modal->findChild<QAbstractButton*>(button) : nullptr)
            b->click();
        else
            QTimer::singleShot(20, [button] { clickOnModal(button); });
    }
    // A product database made by hand: the folder table with the root row and the version mark.
    static void makeProductFile(const QString& file) {
        TDBInfo d;
        d.DBType = dbtAccess;
        d.SqliteFormat = true;
        d.DBName = file;
        TConnInfoPtr maker = AddConnInfo(d, true);
        QString error;
        // SkipLookups lets the file open before any table the lookups read exists. Then the
        // folders table, its root row with id 0 and version 10.2 are written. The connection is
        // removed at the end so the test can open the file afresh.
        ASSERT_TRUE(OpenDB(maker, d, {.SkipLookups = true, .MustExist = false}, error)) << qPrintable(error);
        ExecSQLText(*maker, CreateTableStatement(*FindTable("folders"), *maker), false);
        ExecSQLText(*maker,
                    "insert into folders(folderid,flevel,foldername,fatherfolderid,createddate,"
                    "createdtime,updateddate,updatedtime,mindex,foldertype,foldervisible,iconid,"
                    "recycled) values(0,0,'root',0,0,0,0,0,0,100,1,0,0)",
                    false);
        UpdateDBVer(*maker, "10.2");
        RemoveConnInfo(maker);
    }
    // Opens the file with the next connection dialog, as soon as one is up.
    static void openFileOnModal(const QString& file) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            QTimer::singleShot(20, [file] { openFileOnModal(file); });
            return;
        }
        // Chooses the SQLite file type, types the file into the server name box and confirms.
        modal->findChild<QComboBox*>("cbServerType")->setCurrentIndex(TDatabaseChooser::scSQLiteFile);
        modal->findChild<QComboBox*>("EdtServerName")->setEditText(file);
        modal->findChild<QPushButton*>("btnok")->click();
    }
    // Notes the database of the next upgrade dialog as soon as one is up ("type: server or file"), then closes it.
    static void noteUpgradeDatabase(QString& database) {
        QWidget* modal = QApplication::activeModalWidget();
        // A modal with another name, such as the connection dialog shown before the upgrade, is
        // passed over and the wait goes on. database is captured by reference, so it must outlive
        // the wait.
        if (!modal || modal->objectName() != "Form_DBUpdate") {
            QTimer::singleShot(20, [&database] { noteUpgradeDatabase(database); });
            return;
        }
        // The note is the type and the name joined by a colon; Cancel then closes the dialog.
        database = modal->findChild<QComboBox*>("cbServerType")->currentText() + ": " +
                   modal->findChild<QComboBox*>("EdtServerName")->currentText();
        modal->findChild<QPushButton*>("btnCancel")->click();
    }
    static void escapeNextDialog() {
        // Posted with zero delay, the press only starts once the caller has entered the blocking
        // call that follows.
        QTimer::singleShot(0, [] { pressOnModal(Qt::Key_Escape); });
    }

    std::unique_ptr<Tmainform> window;
};

// Commands that need an open database; AlwaysUsable lists the ones that must stay enabled without
// one.
const char* const DatabaseCommands[] = {"mGroupManager", "mPersonManager",     "mDBCreateRole",
                                        "mDBDropRole",   "btnGroupManager",    "BtnPersonManager",
                                        "btnDBSettings", "mOptionsDBSettings", "mFileChangePassword"};
const char* const AlwaysUsable[] = {"mFileNew",  "mFileOpenDB", "mFilePrinterSetup", "mFilePageSetup",
                                    "mFileExit", "mDBUpdate",   "mOptionsSettings",  "BtnAbout",
                                    "mHelpHelp", "BtnNewDB",    "BtnOpen",           "mWindowsCascade"};

TEST_F(MainFormTest, WithoutADatabaseOnlyTheDatabaseCommandsAreDisabled) {
    Tmainform& w = make();
    // EnableButtons runs first, so DisableAllButtons is seen to turn off only the database
    // commands, starting from everything enabled.
    w.EnableButtons();
    w.DisableAllButtons();
    for (const char* name : DatabaseCommands) {
        EXPECT_FALSE(action(name)->isEnabled()) << name;
    }
    for (const char* name : AlwaysUsable) {
        EXPECT_TRUE(action(name)->isEnabled()) << name;
    }
    w.EnableButtons();
    for (const char* name : DatabaseCommands) {
        EXPECT_TRUE(action(name)->isEnabled()) << name;
    }
}

TEST_F(MainFormTest, TheStartSequenceEndsWithTheCommandsDisabledWhenNothingWasOpened) {
    Tmainform& w = make(true);
    // Escape cancels the first modal dialog the start shows, so the start ends with nothing open.
    escapeNextDialog();
    w.show();
    // SystemReady marks the end of the start sequence; the wait allows up to 4000 ms.
    ASSERT_TRUE(QTest::qWaitFor([] { return GeneralVar().SystemReady; }, 4000));
    EXPECT_FALSE(GeneralVar().DialogCanceled); // never set by the start
    EXPECT_FALSE(action("mPersonManager")->isEnabled());
    EXPECT_FALSE(action("BtnGenLanguageFile")->isVisible());
    // The title must begin with the caption, and may carry more after it.
    EXPECT_EQ(w.windowTitle().left(GeneralVar().Caption.size()), GeneralVar().Caption);
    EXPECT_EQ(w.geometry(), QRect(40, 30, 700, 500));
    EXPECT_FALSE(w.findChild<QProgressBar*>("ProgressBar")->isVisible());
}

TEST_F(MainFormTest, TheStartSequenceOpensADatabaseAndEnablesTheCommands) {
    makeProductFile(path("product.qpw"));
    Tmainform& w = make(true);
    // The start is given the file, and the zero-delay click confirms the dialog that comes up for
    // it. lblDBInfo then shows the file name without its folder.
    w.setStartFile(path("product.qpw"));
    QTimer::singleShot(0, [] { clickOnModal("btnok"); });
    w.show();
    ASSERT_TRUE(QTest::qWaitFor([] { return GeneralVar().SystemReady; }, 4000));
    ASSERT_TRUE(ConnInfoActive(CurConnInfo().get()));
    EXPECT_EQ(CurConnInfo()->DBInfo.DBName, path("product.qpw"));
    EXPECT_TRUE(action("mPersonManager")->isEnabled());
    EXPECT_TRUE(action("mFileChangePassword")->isEnabled());
    EXPECT_EQ(w.findChild<QLabel*>("lblDBInfo")->text(), "product.qpw");

    // A new database made while nothing is connected leaves the commands disabled again.
    CurConnInfo()->Close();
    // With the connection closed, a cancelled new database leaves the database commands disabled.
    escapeNextDialog();
    w.newDatabase();
    EXPECT_FALSE(action("mPersonManager")->isEnabled());
}

TEST_F(MainFormTest, ARefusedDatabaseLeavesTheCommandsDisabled) {
    Tmainform& w = make();
    w.show();
    openCurrentDatabase();
    w.EnableButtons();
    // The second database is refused after the first was closed: nothing is open any more.
    CurConnInfo()->Close();
    escapeNextDialog();
    w.openDatabase();
    EXPECT_FALSE(action("mPersonManager")->isEnabled());
    EXPECT_FALSE(action("mFileChangePassword")->isEnabled());
}

TEST_F(MainFormTest, TheConnectionDialogsOutcomeGoesIntoTheConsolesRecords) {
    makeProductFile(path("product.qpw"));
    Tmainform& w = make();
    w.show();
    // The dialog is filled and confirmed from the timer while openDatabase blocks. DialogCanceled
    // is false after a confirmed dialog and true after an Escape.
    QTimer::singleShot(0, [this] { openFileOnModal(path("product.qpw")); });
    w.openDatabase();
    ASSERT_TRUE(ConnInfoActive(CurConnInfo().get()));
    EXPECT_FALSE(GeneralVar().DialogCanceled);
    EXPECT_TRUE(action("mPersonManager")->isEnabled());

    // Cancelled: nothing was opened.
    escapeNextDialog();
    w.openDatabase();
    EXPECT_TRUE(GeneralVar().DialogCanceled);
}

// "Group Manager" (menu and tool bar) opens the group manager on the current database.
TEST_F(MainFormTest, TheGroupManagerOpensOnTheCurrentDatabase) {
    makeProductFile(path("product.qpw"));
    {
        // The dw table is written through a separate named Qt connection inside an inner scope.
        // The database and query objects are gone before removeDatabase runs, as Qt requires.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "groups");
        db.setDatabaseName(path("product.qpw"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("create table dw (unitid integer primary key, unit varchar(50) not null)"));
        ASSERT_TRUE(q.exec("insert into dw(unitid,unit) values(1,'Sales')"));
    }
    QSqlDatabase::removeDatabase("groups");
    Tmainform& w = make();
    w.show();
    QTimer::singleShot(0, [this] { openFileOnModal(path("product.qpw")); });
    w.openDatabase();
    ASSERT_TRUE(ConnInfoActive(CurConnInfo().get()));
    for (const char* command : {"mGroupManager", "btnGroupManager"}) {
        QStringList shown;
        // While the group manager is modal, the timer reads the top-level names of its TvUnit tree
        // and closes it with Escape. Both the menu item and the tool button must show the single
        // Sales row.
        QTimer::singleShot(0, [&shown] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* tree = modal ? modal->findChild<QTreeWidget*>("TvUnit") : nullptr)
                for (int i = 0; i < tree->topLevelItemCount(); ++i)
                    shown.append(tree->topLevelItem(i)->text(0));
            pressOnModal(Qt::Key_Escape);
        });
        action(command)->trigger();
        EXPECT_EQ(shown, QStringList{"Sales"}) << command;
    }
}

// The sample databases' folder: beside the program in the build tree, the data folder when installed.
TEST_F(MainFormTest, DatabaseFilesAreLookedForInTheSampleDatabasesFolderWhenNothingIsTyped) {
    const TDatabaseChooserHooks saved = DatabaseChooserHooks();
    QStringList starts;
    // The recording hook notes each start folder and returns an empty choice.
    DatabaseChooserHooks().ChooseDatabaseFile = [&](QWidget*, const QString& start, TDatabaseChooser::TFileUse) {
        starts.append(start);
        return QString();
    };
    Tmainform& w = make();
    const auto& choose = DatabaseChooserHooks().ChooseDatabaseFile;
    // Through the window's chooser, an empty start becomes DataDir and a typed path passes through
    // unchanged.
    choose(&w, QString(), TDatabaseChooser::fuOpen);
    choose(&w, path("typed.qpw"), TDatabaseChooser::fuCreate);
    EXPECT_EQ(starts, QStringList({AppDirInfo().DataDir, path("typed.qpw")}));
    EXPECT_EQ(AppDirInfo().DataDir, path("app"));
    window.reset(); // the main window puts the previous function back
    // With the window gone, the recording hook is called directly again, so the empty start
    // reaches it as it is.
    DatabaseChooserHooks().ChooseDatabaseFile(nullptr, QString(), TDatabaseChooser::fuOpen);
    EXPECT_EQ(starts.last(), QString());
    // The hooks are process-wide and are put back as they were before the test.
    DatabaseChooserHooks() = saved;
}

TEST_F(MainFormTest, TheStatusBarShowsTheOpenDatabase) {
    Tmainform& w = make();
    auto* info = w.findChild<QLabel*>("lblDBInfo");
    openCurrentDatabase();
    // The label shows the file name without its folder. CloseDatabase clears the label and
    // disconnects the current connection.
    w.ShowDBInfo();
    EXPECT_EQ(info->text(), "docs.qpw");
    w.CloseDatabase();
    EXPECT_EQ(info->text(), "");
    EXPECT_FALSE(CurConnInfo()->Connected());
}

TEST_F(MainFormTest, ALongDatabaseNameEndsInAnEllipsisWithTheWholeNameInTheTip) {
    Tmainform& w = make();
    w.show();
    auto* info = w.findChild<QLabel*>("lblDBInfo");
    // A fixed font makes the width measurement independent of the fonts of the platform running
    // the test.
    info->setFont(QFont("DejaVu Sans", 10)); // the size a desktop gives, whatever this test's platform has
    TDBInfo d;
    d.DBType = dbtAccess;
    d.SqliteFormat = true;
    // An 80-character name is too wide for the label, so the text must be elided with U+2026 to
    // fit within maximumWidth, while the tool tip carries the full path.
    d.DBName = path(QString(80, u'x') + ".qpw");
    TConnInfoPtr c = AddFileHistory(d.DBName, true);
    QString error;
    ASSERT_TRUE(OpenDB(c, d, {.RecordHistory = true, .MustExist = false}, error)) << qPrintable(error);
    CurConnInfo() = c;
    w.ShowDBInfo();
    EXPECT_TRUE(info->text().contains(QChar(0x2026))) << qPrintable(info->text());
    EXPECT_LE(info->fontMetrics().horizontalAdvance(info->text()), info->maximumWidth());
    EXPECT_EQ(info->toolTip(), d.DBName);
}

TEST_F(MainFormTest, TheLanguageTemplateHoldsTheMainWindowAndTheVariableEditor) {
    Tmainform& w = make();
    // The template goes to app/Language/lan.ini. It holds the main window's current texts and the
    // variable editor's captions.
    w.generateLanguageFile();
    const ProfileFile file(path("app/Language/lan.ini"));
    EXPECT_EQ(file.readString("mainform", "mFileOpenDB.Caption", ""), action("mFileOpenDB")->text());
    EXPECT_FALSE(file.readString("frmVarEditor", "frmVarEditor.Caption", "").isEmpty());
    EXPECT_FALSE(file.readString("frmVarEditor", "btnOK.Caption", "").isEmpty());
}

TEST_F(MainFormTest, HintsGoToTheFirstPanel) {
    Tmainform& w = make();
    // A status tip event sent to the window lands in the first panel; an empty tip puts back the
    // Ready. text from English.dlg.
    QStatusTipEvent tip("Opens a database");
    QApplication::sendEvent(&w, &tip);
    EXPECT_EQ(w.panelInfo()->text(), "Opens a database");
    QStatusTipEvent none("");
    QApplication::sendEvent(&w, &none);
    EXPECT_EQ(w.panelInfo()->text(), "Ready.");
}

TEST_F(MainFormTest, TheStatusProgressShowsOnlyAboveZero) {
    Tmainform& w = make();
    w.show();
    auto* bar = w.findChild<QProgressBar*>("ProgressBar");
    // The bar is shown with value 30 and hidden again at 0.
    w.setStatusProgress(30);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->value(), 30);
    w.setStatusProgress(0);
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(MainFormTest, TheLanguageMenuListsAndSwitchesLanguages) {
    Tmainform& w = make();
    auto* menu = w.findChild<QMenu*>("mOptionsLanguage");
    // The menu builds its entries when aboutToShow fires, so the signal is invoked by hand; the
    // two entries match the two language files.
    QMetaObject::invokeMethod(menu, "aboutToShow");
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[1]->text(), "Zh");
    openCurrentDatabase();
    w.ShowDBInfo();
    // Switching to Zh translates mFileOpenDB, but lblDBInfo keeps the open file's name instead of
    // the Xinxi caption that Zh.ini gives it.
    menu->actions()[1]->trigger();
    EXPECT_EQ(action("mFileOpenDB")->text(), "Dakai");
    EXPECT_EQ(w.findChild<QLabel*>("lblDBInfo")->text(), "docs.qpw"); // not the panel's idle caption
    EXPECT_FALSE(UserOptions().AutoSetLanguage);
    EXPECT_EQ(UserOptions().DlgLanFile, path("app/Language/Zh.dlg"));
}

TEST_F(MainFormTest, ClosingTheWindowSavesTheSettings) {
    Tmainform& w = make();
    w.show();
    // With SaveSettingsWhenExit on, closing writes the options under the console's registry key,
    // including the DBPool subkey.
    UserOptions().SaveSettingsWhenExit = true;
    w.close();
    Registry reg;
    ASSERT_TRUE(reg.openKeyReadOnly("Software\\Qir Paperwell Manager"));
    EXPECT_EQ(reg.readInteger("SaveSettingsWhenExit"), 1);
    EXPECT_TRUE(reg.keyExists("DBPool"));
}

// A remembered server's password that the code page cannot hold is left out of the settings, and the user is told
// which database will ask for it again; a password that reads back is saved without a word.
TEST_F(MainFormTest, ClosingWarnsOfAPasswordThatCouldNotBeSaved) {
    TDBInfo d;
    d.DBType = dbtMySQL;
    d.ServerName = "db1";
    d.DBName = "docs";
    d.UserName = "admin";
    // Two remembered servers: db1's password has characters that code page 437 cannot hold, while
    // db2's is plain ASCII.
    d.UserPassword = QString::fromUtf8("密码");
    AddServerHistory(d, false);
    d.ServerName = "db2";
    d.UserPassword = "plain";
    AddServerHistory(d, false);
    Tmainform& w = make();
    w.show();
    UserOptions().SaveSettingsWhenExit = true;
    UserOptions().SavePassword = true;
    UserOptions().MaxDBHistoryList = 12;
    MsgRecorder boxes;
    w.close();
    // Exactly one warning, naming db1.docs, and the DBPool key keeps a single UserPassword value,
    // db2's.
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes().first().icon, MsgIcon::Warning);
    EXPECT_EQ(boxes.texts().first(), "The password of db1.docs was not saved: it holds characters that the system's "
                                     "code page cannot keep. Type it again when you open the database.");
    Registry reg;
    ASSERT_TRUE(reg.openKeyReadOnly("Software\\Qir Paperwell Manager\\DBPool"));
    EXPECT_EQ(reg.valueNames().filter("UserPassword").size(), 1);
}

// One user manager at most: the command brings it to the front, and it goes (after asking about unsaved changes)
// before its database is closed.
TEST_F(MainFormTest, TheUserManagerIsOneChildWindowThatGoesWithItsDatabase) {
    Tmainform& w = make();
    w.show();
    QApplication::processEvents(); // the start-up sequence, which closes any database
    openCurrentDatabase();
    {
        // Any boxes that CreateProductDatabase shows go to this inner recorder, so the counts
        // below start from none. The one user, ann, gives the manager a row to select.
        MsgRecorder quiet;
        ASSERT_TRUE(CreateProductDatabase(*CurConnInfo()).done());
    }
    ExecSQLText(*CurConnInfo(), "insert into czy(userid,unitid,loginname,username) values(1,1,'ann','Ann')", false);
    w.EnableButtons();
    MsgRecorder boxes;
    auto* area = w.findChild<QMdiArea*>("MDIArea");
    action("mPersonManager")->trigger();
    ASSERT_EQ(area->subWindowList().size(), 1);
    QMdiSubWindow* child = area->subWindowList().first();
    auto* manager = qobject_cast<TFrmPersonManager*>(child->widget());
    ASSERT_NE(manager, nullptr);
    QTRY_VERIFY(manager->selectedUser() != nullptr);
    child->showMinimized();
    // The tool button, triggered while the child is minimised, restores and activates that same
    // child instead of adding a second one.
    action("BtnPersonManager")->trigger();
    EXPECT_EQ(area->subWindowList().size(), 1);
    EXPECT_EQ(area->activeSubWindow(), child);
    EXPECT_FALSE(child->isMinimized());

    const QPointer<QMdiSubWindow> gone(child);
    ASSERT_EQ(boxes.texts(), QStringList()) << boxes.texts().join("|").toStdString();
    // With unsaved changes, openDatabase asks first. Cancel keeps the manager, its changes and the
    // open connection, and no connection dialog comes up.
    manager->QxChanged = true; // as an edit leaves it
    boxes.answerNext(MsgAnswer::Cancel);
    w.openDatabase(); // asked first: the administrator goes back to the changes, and no connection dialog opens
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].buttons, MsgButtons::YesNoCancel);
    EXPECT_TRUE(manager->QxChanged);
    EXPECT_TRUE(ConnInfoActive(CurConnInfo().get()));

    boxes.answerNext(MsgAnswer::No);
    // Closing the database asks again, now with Yes and No only, and No lets the manager go. The
    // child is deleted later, so the QPointer is polled.
    w.CloseDatabase();
    QTRY_VERIFY(gone.isNull());
    EXPECT_TRUE(area->subWindowList().isEmpty());
    ASSERT_EQ(boxes.boxes().size(), 2);
    EXPECT_EQ(boxes.boxes()[1].buttons, MsgButtons::YesNo); // the database goes: no way to stay
}

// A database older than the console goes from the connection dialog straight into the upgrade, with its file chosen;
// "Update Database" opens the upgrade also without a database, at the usual first type.
TEST_F(MainFormTest, AnOlderDatabaseGoesStraightIntoTheUpgrade) {
    makeProductFile(path("old.qpw"));
    {
        TDBInfo d;
        d.DBType = dbtAccess;
        d.SqliteFormat = true;
        d.DBName = path("old.qpw");
        TConnInfoPtr c = AddConnInfo(d, true);
        QString error;
        ASSERT_TRUE(OpenDB(c, d, {.SkipLookups = true}, error)) << qPrintable(error);
        // The version is set to 9.2, below the console's, and the connection is removed so the
        // window opens the file itself.
        UpdateDBVer(*c, "9.2");
        RemoveConnInfo(c);
    }
    Tmainform& w = make();
    w.show();
    QApplication::processEvents(); // the start-up sequence
    MsgRecorder boxes;
    QString chosen;
    // The connection dialog first, then the upgrade dialog, which notes its file and closes.
    QTimer::singleShot(0, [this, &chosen] {
        noteUpgradeDatabase(chosen);
        openFileOnModal(path("old.qpw"));
    });
    w.openDatabase();
    // The upgrade dialog came up with the SQLite file type and the path already chosen, and after
    // its Cancel nothing is open.
    EXPECT_EQ(chosen, "SQLite file: " + path("old.qpw"));
    EXPECT_FALSE(ConnInfoActive(CurConnInfo().get()));

    chosen.clear();
    ASSERT_TRUE(action("mDBUpdate")->isEnabled());
    QTimer::singleShot(0, [&chosen] { noteUpgradeDatabase(chosen); });
    action("mDBUpdate")->trigger();
    // With no database, the upgrade opens at MS SQL Server with an empty name.
    EXPECT_EQ(chosen, "MS SQL Server: ");
}

TEST_F(MainFormTest, ChildWindowsTileBothWays) {
    Tmainform& w = make();
    w.show();
    auto* area = w.findChild<QMdiArea*>("MDIArea");
    QMdiSubWindow* a = area->addSubWindow(new QWidget);
    QMdiSubWindow* b = area->addSubWindow(new QWidget);
    a->show();
    b->show();
    // Horizontal tiling gives equal widths with a above b; vertical tiling gives equal heights
    // with a left of b.
    w.tileSubWindows(Qt::Horizontal);
    EXPECT_EQ(a->geometry().width(), b->geometry().width());
    EXPECT_LT(a->geometry().bottom(), b->geometry().top() + 1);
    w.tileSubWindows(Qt::Vertical);
    EXPECT_EQ(a->geometry().height(), b->geometry().height());
    EXPECT_LT(a->geometry().right(), b->geometry().left() + 1);
}

TEST_F(MainFormTest, PagesThatDoNotExistAreSaidSo) {
    Tmainform& w = make();
    MsgRecorder boxes;
    // An empty address brings an information box; Help with no guide beside the program brings an
    // error box.
    w.openWebPage(QString());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].icon, MsgIcon::Information);
    w.openHelp(); // no help file beside the program
    ASSERT_EQ(boxes.boxes().size(), 2);
    EXPECT_EQ(boxes.boxes()[1].icon, MsgIcon::Error);
}

// ---- the user's guide behind Help, F1 and FAQ ----

class GuideTest : public MainFormTest {
protected:
    // Puts back the edition and the language info, which the cases change, before the base
    // teardown runs.
    void TearDown() override {
        InitEdition();
        CurLanguageInfo() = FLanguage;
        MainFormTest::TearDown();
    }
    // A page of the guide beside the program, e.g. "en/index.html".
    void writePage(const QString& page) { WriteFile(path("app/Guide/" + page), "<!DOCTYPE html><title>x</title>"); }
    QUrl page(const QString& name) const { return QUrl::fromLocalFile(path("app/Guide/" + name)); }
    const QList<QUrl>& opened() const { return FOpener.opened(); }

private:
    OpenerRecorder FOpener;
    // Copied when the fixture is constructed, before any test body changes the locale.
    TLanguageInfo FLanguage = CurLanguageInfo();
};

struct GuideCase {
    const char* name;
    const char* codePage;
    const char* language; // the locale of the console's language file
    QStringList pages;    // the guide's pages beside the program
    const char* action;   // the menu item
    const char* opened;   // the page the opener gets, nothing when the guide is missing
};

void PrintTo(const GuideCase& c, std::ostream* os) { *os << c.name; }

class GuidePageTest : public GuideTest, public ::testing::WithParamInterface<GuideCase> {};

// The pages exist before the window is built; the locale is set on CurLanguageInfo after make(),
// just before the command runs.
TEST_P(GuidePageTest, TheCommandOpensThePageOfTheChosenLanguage) {
    const GuideCase& c = GetParam();
    setEnv("QPW_OEM_CODEPAGE", c.codePage);
    for (const QString& p : c.pages)
        writePage(p);
    make();
    CurLanguageInfo().Locale = QString::fromLatin1(c.language);
    MsgRecorder boxes;
    action(c.action)->trigger();
    if (c.opened) {
        EXPECT_EQ(opened(), QList<QUrl>{page(c.opened)});
        EXPECT_TRUE(boxes.boxes().isEmpty()) << qPrintable(boxes.texts().join('\n'));
        return;
    }
    // When nothing is opened, exactly one error box appears.
    EXPECT_TRUE(opened().isEmpty());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].icon, MsgIcon::Error);
    // The box names the page that was looked for first: in the console's language.
    const QString wanted = QString::fromLatin1(c.action) == "mHelpFAQ" ? "faq.html" : "index.html";
    EXPECT_TRUE(boxes.boxes()[0].text.contains(path("app/Guide/" + QLatin1String(c.language) + '/' + wanted)))
        << qPrintable(boxes.boxes()[0].text);
}

const QStringList BothGuides = {"en/index.html", "en/faq.html", "zh_CN/index.html", "zh_CN/faq.html"};
const QStringList EnglishGuide = {"en/index.html", "en/faq.html"};

// For example, zh_TW has no folder of its own: on code page 936 the guide falls back to zh_CN, and
// on 950 it falls back to en.
INSTANTIATE_TEST_SUITE_P(
    Languages, GuidePageTest,
    ::testing::Values(
        GuideCase{"HelpInEnglish", "437", "en", BothGuides, "mHelpHelp", "en/index.html"},
        GuideCase{"HelpInChinese", "936", "zh_CN", BothGuides, "mHelpHelp", "zh_CN/index.html"},
        GuideCase{"FaqInEnglish", "437", "en", BothGuides, "mHelpFAQ", "en/faq.html"},
        GuideCase{"FaqInChinese", "936", "zh_CN", BothGuides, "mHelpFAQ", "zh_CN/faq.html"},
        // The language chosen in the console wins over the system's.
        GuideCase{"ChineseChosenOnAnEnglishSystem", "437", "zh_CN", BothGuides, "mHelpHelp", "zh_CN/index.html"},
        GuideCase{"EnglishChosenOnAChineseSystem", "936", "en", BothGuides, "mHelpFAQ", "en/faq.html"},
        // A language without a guide of its own gets the help-file choice's.
        GuideCase{"TraditionalChineseOnAChineseSystem", "936", "zh_TW", BothGuides, "mHelpHelp", "zh_CN/index.html"},
        GuideCase{"TraditionalChineseOnItsOwnSystem", "950", "zh_TW", BothGuides, "mHelpHelp", "en/index.html"},
        GuideCase{"ChineseHelpFallsBackToEnglish", "936", "zh_CN", EnglishGuide, "mHelpHelp", "en/index.html"},
        GuideCase{"ChineseFaqFallsBackToEnglish", "936", "zh_CN", EnglishGuide, "mHelpFAQ", "en/faq.html"},
        GuideCase{"HelpMissing", "437", "en", {}, "mHelpHelp", nullptr},
        GuideCase{"ChineseHelpMissing", "936", "zh_CN", {}, "mHelpHelp", nullptr},
        GuideCase{"FaqMissing", "437", "en", {"en/index.html"}, "mHelpFAQ", nullptr}),
    [](const ::testing::TestParamInfo<GuideCase>& info) { return std::string(info.param.name); });

// F1 on the active window opens the guide index in the code page's language, which is zh_CN for
// 936.
TEST_F(GuideTest, F1OpensTheGuide) {
    setEnv("QPW_OEM_CODEPAGE", "936");
    writePage("zh_CN/index.html");
    Tmainform& w = make();
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_F1);
    EXPECT_EQ(opened(), QList<QUrl>{page("zh_CN/index.html")});
}

// An edition with a non-zero id and its own FAQ address opens that address, even though
// en/faq.html exists beside the program.
TEST_F(GuideTest, AnEditionsOwnQuestionsPageKeepsItsPlace) {
    writePage("en/faq.html");
    TSpecialEditionInfo& e = SpecialEditionInfo();
    e.ID = 3;
    e.FAQUrl = "https://acme.example/faq";
    make();
    action("mHelpFAQ")->trigger();
    EXPECT_EQ(opened(), QList<QUrl>{QUrl("https://acme.example/faq")});
}

} // namespace
