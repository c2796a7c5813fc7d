// The creation dialog on a new SQLite file and an empty MariaDB database, and on a recording SQL Server stand-in
// for what only SQL Server shows (its port, a refused login, a failing second half, the role's grants).
#include "common/ChooserBoxes.h"
#include "common/DbTestEnv.h"
#include "common/FormsFile.h"
#include "common/MsgRecorder.h"
#include "db/DBConnPoolFunc.h"
#include "i18n/LanStr.h"
#include "i18n/ui/untProgress.h"
#include "schema/DBSchema.h"
#include "schema/ui/pas_DBCreate.h"
#include "security/SecurityFunc.h"
#include "support/ui/LabeledEdit.h"
#include "support/ui/MyControls.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {

// Texts that tell which message a box showed.
void LoadTestTexts() {
    QList<std::pair<QString, QString>> texts = {
        {"DlgError", "Error!"},
        {"DlgInfo", "Info!"},
        {"TestConnectionSuccess", "Test passed"},
        {"FileNotFound", "Missing: %s"},
        {"FileWillBeCreated", "Will make: %s"},
        {"ConnectServerFailed", "Failed [%s %s %s:%s] %s"},
        {"ConnectFileFailed", "Failed [%s] %s"},
        {"ConnectCauseLoginRefused", "wrong login"},
        {"ConnectCauseNotSQLite", "no SQLite file"},
        {"DBCreateFail", "Creation failed."},
        {"DBCreateSuccess", "Created"},
        {"DBExists", "Exists"},
        {"DefUnit", "Default group"},
    };
    for (int n = 0; n < SysFolderCount; ++n)
        texts.append({QString("SysFolderName%1").arg(n), QString("Folder %1").arg(n)});
    UseTestTexts(texts);
}

// The dialog, its boxes and the hooks, over any of the fixtures that give a folder and a pool.
template <class Base> class DialogFixture : public Base, protected ChooserBoxes {
protected:
    QWidget* window() const override { return dialog.get(); }
    void SetUp() override {
        Base::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure())
            return;
        LoadTestTexts();
        forms.use(this->path("none.ini"));
        SetMainFormReady(true);
        FSavedHooks = DatabaseChooserHooks();
        recorder = std::make_unique<MsgRecorder>();
    }
    void TearDown() override {
        dialog.reset();
        recorder.reset();
        DatabaseChooserHooks() = FSavedHooks;
        SetLanguageStrs({});
        SetMainFormReady(false);
        Base::TearDown();
    }

    void showDialog() {
        if (!dialog)
            dialog = std::make_unique<TForm_DBCreate>();
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }

    std::unique_ptr<TForm_DBCreate> dialog;
    std::unique_ptr<MsgRecorder> recorder;
    FormsFileScope forms;

private:
    TDatabaseChooserHooks FSavedHooks;
};

// A SQL Server database as the recording stand-in receives it.
TDBInfo SqlServerDatabase() {
    TDBInfo d;
    d.DBType = dbtSQLServer;
    d.ServerName = "sql01";
    d.DBName = "paperwell";
    d.UserName = "sa";
    d.UserPassword = "secret";
    return d;
}

QStringList CreatedTables(const TRecordingBackend::Log& log) {
    QStringList names;
    for (const auto& call : log.calls)
        if (call.sql.startsWith("create table"))
            names.append(call.sql.section(' ', 2, 2, QString::SectionSkipEmpty));
    return names;
}

QStringList Statements(const TRecordingBackend::Log& log) {
    QStringList statements;
    for (const auto& call : log.calls)
        statements.append(call.sql);
    return statements;
}

QStringList LowerSorted(QStringList names) {
    for (QString& n : names)
        n = n.toLower();
    names.sort();
    return names;
}

// ---------------------------------------------------------------------------------------------------------------
// Live: a new SQLite file and an empty MariaDB database

class DBCreateDialogLiveTest : public DialogFixture<DbTestEnv> {
protected:
    // The test's database typed into the dialog.
    void enterDatabase() {
        if (isMariaDB())
            enterServer(TDatabaseChooser::scMySQL, dbInfo(), QString::number(dbInfo().Port));
        else
            enterFile(dbInfo().DBName);
    }
    // The pool entry that the dialog made for the test's database.
    TConnInfoPtr entry() {
        TDBInfo d = dbInfo();
        return isMariaDB() ? FindConnInfo(d) : FindFileConnInfo(d.DBName);
    }
    // The tables of the test's database on which the product's role holds every right (none for a file, which has
    // no roles).
    QStringList tablesOfTheRole(TConnInfo& c) {
        if (!isMariaDB())
            return {};
        TMyQuery query(*c.Conn);
        OpenSQLText(query,
                    "select distinct TABLE_NAME as t from information_schema.TABLE_PRIVILEGES "
                    "where GRANTEE=? and TABLE_SCHEMA=? and PRIVILEGE_TYPE='DELETE'",
                    false, {"'" + databaseRole() + "'@''", dbInfo().DBName});
        QStringList tables;
        for (; !query.eof(); query.next())
            tables.append(query.asString("t"));
        return LowerSorted(tables);
    }
    QStringList expectedRoleTables() const { return isMariaDB() ? LowerSorted(RoleTableNames()) : QStringList(); }
    // A connection of the test's own, outside the pool.
    std::shared_ptr<TConnInfo> check() {
        auto c = std::make_shared<TConnInfo>();
        TDBInfo d = dbInfo();
        QString error;
        EXPECT_TRUE(OpenDB(c, d, {.SkipLookups = true}, error)) << error.toStdString();
        return c;
    }
    void createTable(TConnInfo& c, const char* name) {
        ExecSQLText(c, CreateTableStatement(*FindTable(name), c), false);
    }
};

TEST_P(DBCreateDialogLiveTest, CreateNowMakesTheWholeDatabaseRemembersItAndCloses) {
    showDialog();
    enterDatabase();
    click("btnCreateDB");

    EXPECT_EQ(recorder->texts(), QStringList({"Created"}));
    EXPECT_EQ(recorder->boxes().value(0).icon, MsgIcon::Information);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());

    const TConnInfoPtr remembered = entry();
    ASSERT_TRUE(remembered);
    EXPECT_TRUE(remembered->RecordHistory);
    EXPECT_TRUE(remembered->Connected());
    EXPECT_EQ(remembered->DBInfo.DBName, dbInfo().DBName);
    EXPECT_FALSE(CurConnInfo()); // made, not opened as the console's database
    if (!isMariaDB()) {
        EXPECT_TRUE(remembered->DBInfo.SqliteFormat);
        EXPECT_TRUE(ReadFile(dbInfo().DBName).startsWith("SQLite format 3"));
    }

    auto c = check();
    EXPECT_EQ(LowerSorted(c->Conn->tableNames()), LowerSorted(RoleTableNames()));
    EXPECT_EQ(RoleTableNames().size(), 14);
    // SQLite has no roles; a server database gets the product's role with its rights on every product table.
    EXPECT_EQ(tablesOfTheRole(*c), expectedRoleTables());
    EXPECT_EQ(GetDBVer(*c), 102000);
    TMyQuery query(*c->Conn);
    OpenSQLText(query, "select vvalue from dbinfo where id=0", false);
    EXPECT_EQ(query.asString("vvalue"), "1");
    OpenSQLText(query, "select unit from dw where unitid=1", false);
    EXPECT_EQ(query.asString("unit"), "Default group");
    OpenSQLText(query, "select foldername from folders where folderid=20", false);
    EXPECT_EQ(query.asString("foldername"), "Folder 20");
}

TEST_P(DBCreateDialogLiveTest, ASecondCreateNowFailsAndTheDialogStaysOpen) {
    showDialog();
    enterDatabase();
    click("btnCreateDB");
    ASSERT_EQ(recorder->texts(), QStringList({"Created"}));
    {
        auto c = check();
        ExecSQLText(*c, "insert into dw(unitid,unit) values(2,'kept')", false);
    }

    // Again with a new dialog: the database is remembered now and offered (a server first, a file in the list
    // beside the new name the dialog proposes); the password is typed again.
    dialog.reset();
    showDialog();
    chooseType(isMariaDB() ? TDatabaseChooser::scMySQL : TDatabaseChooser::scSQLiteFile);
    if (isMariaDB()) {
        EXPECT_EQ(serverBox()->currentText(), dbInfo().ServerName);
        EXPECT_EQ(edit("EdtDBName")->text(), dbInfo().DBName);
        EXPECT_EQ(edit("Edtpassword")->text(), "");
        edit("Edtpassword")->setText(dbInfo().UserPassword);
    } else {
        EXPECT_TRUE(listed().contains(dbInfo().DBName));
        EXPECT_NE(serverBox()->currentText(), dbInfo().DBName);
        enterFile(dbInfo().DBName);
    }
    click("btnCreateDB");

    ASSERT_EQ(recorder->boxes().size(), 2);
    const MsgRequest& failure = recorder->boxes()[1];
    EXPECT_EQ(failure.icon, MsgIcon::Error);
    EXPECT_EQ(failure.caption, "Error!");
    // The database is whole already, and says so.
    EXPECT_EQ(failure.text, "Creation failed.\r\n" + EnglishLanText("DBIsComplete"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_NE(dialog->result(), QDialog::Accepted);

    // Nothing of the database was touched.
    auto c = check();
    EXPECT_EQ(LowerSorted(c->Conn->tableNames()), LowerSorted(RoleTableNames()));
    TMyQuery query(*c->Conn);
    OpenSQLText(query, "select count(*) as n from dw", false);
    EXPECT_EQ(query.asInteger("n"), 2);
    EXPECT_EQ(GetDBVer(*c), 102000);
}

// Tables that hold the product's users are kept as they are; empty ones would be an interrupted creation's, made
// again whole.
TEST_P(DBCreateDialogLiveTest, PermissionTablesThatAreThereAlreadyGiveDBExists) {
    {
        auto c = std::make_shared<TConnInfo>();
        TDBInfo d = dbInfo();
        QString error;
        ASSERT_TRUE(OpenDB(c, d, {.SkipLookups = true, .MustExist = false}, error)) << error.toStdString();
        for (const char* name : {"qx", "czy", "dw"})
            createTable(*c, name);
        ExecSQLText(*c, "insert into czy(userid,loginname,username,unitid) values(1,'ann','Ann',1)", false);
    }
    showDialog();
    enterDatabase();
    click("btnCreateDB");

    // The kept tables are named, then the database is done.
    EXPECT_EQ(recorder->texts(), QStringList({"Exists", "Created"}));
    EXPECT_EQ(recorder->boxes().value(0).icon, MsgIcon::Information);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    auto c = check();
    EXPECT_EQ(tablesOfTheRole(*c), expectedRoleTables());
    EXPECT_EQ(LowerSorted(c->Conn->tableNames()), LowerSorted(RoleTableNames()));
    EXPECT_EQ(GetDBVer(*c), 102000);
    // The three tables were left as they were: no default group was added.
    TMyQuery query(*c->Conn);
    OpenSQLText(query, "select count(*) as n from dw", false);
    EXPECT_EQ(query.asInteger("n"), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, DBCreateDialogLiveTest, ::testing::Values(TEngine::SQLite, TEngine::MariaDB),
                         EngineName);

// ---------------------------------------------------------------------------------------------------------------
// The window

using DBCreateDialogTest = DialogFixture<PoolTestEnv>;

TEST_F(DBCreateDialogTest, ShowsTheCreateDatabaseWindowWithTheFocusInTheServerBox) {
    showDialog();
    EXPECT_EQ(dialog->objectName(), "Form_DBCreate");
    EXPECT_EQ(dialog->windowTitle(), "Create Database");
    EXPECT_EQ(dialog->serverChoice(), TDatabaseChooser::scSQLServer);
    EXPECT_EQ(find<QPushButton>("btnCreateDB")->text(), "Create Now");
    EXPECT_EQ(find<QPushButton>("btnTest")->text(), "&Test");
    EXPECT_EQ(find<QPushButton>("btnCancel")->text(), "&Cancel");
    // "&Test" on the left, "Create Now" and "&Cancel" on the right.
    EXPECT_LT(find<QPushButton>("btnTest")->x(), find<QPushButton>("btnCreateDB")->x());
    EXPECT_LT(find<QPushButton>("btnCreateDB")->x(), find<QPushButton>("btnCancel")->x());
    auto* banner = find<QLabel>("imgBanner");
    EXPECT_FALSE(banner->pixmap().isNull());
    EXPECT_EQ(banner->height(), 78);
    EXPECT_GE(banner->width(), 400);
    // Not resizable.
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    EXPECT_GE(dialog->width(), 401);
    EXPECT_EQ(tabOrder(), QStringList({"cbServerType", "EdtServerName", "btnBrowse", "EdtDBName", "edtPort",
                                       "EdtUserName", "Edtpassword", "btnCreateDB", "btnCancel", "btnTest"}));
    // Nothing remembered: a new database is usually on a server not typed before.
    EXPECT_EQ(dialog->focusWidget(), serverBox());
    // Test says that the typed file will be made, makes none and leaves the dialog open.
    enterFile(path("new.qpw"));
    click("btnTest");
    EXPECT_EQ(recorder->texts(), QStringList({"Will make: " + path("new.qpw")}));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(QFile::exists(path("new.qpw")));
}

TEST_F(DBCreateDialogTest, IsCentredOnTheScreenOnlyWhileTheMainWindowIsNotReady) {
    for (const bool ready : {false, true}) {
        SetMainFormReady(ready);
        TForm_DBCreate d;
        EXPECT_EQ(d.property("tag").toInt(), ready ? 0 : 9) << ready;
    }
}

TEST_F(DBCreateDialogTest, TheFormsFileTranslatesItsSection) {
    WriteFile(path("forms.ini"), "[Form_DBCreate]\n"
                                 "Form_DBCreate.Caption=Neue Datenbank\n"
                                 "btnCreateDB.Caption=Jetzt anlegen\n"
                                 "Edtpassword.EditLabel.Caption=Kennwort:\n"
                                 "cbServerType.Items[2]=SQLite-Datei\n");
    forms.use(path("forms.ini"));
    TForm_DBCreate translated;
    EXPECT_EQ(translated.windowTitle(), "Neue Datenbank");
    EXPECT_EQ(translated.findChild<QPushButton*>("btnCreateDB")->text(), "Jetzt anlegen");
    EXPECT_EQ(translated.findChild<TLabeledEdit*>("Edtpassword")->labelText(), "Kennwort:");
    EXPECT_EQ(translated.findChild<QComboBox*>("cbServerType")->itemText(2), "SQLite-Datei");
}

// ---------------------------------------------------------------------------------------------------------------
// Create Now

TEST_F(DBCreateDialogTest, TheFileButtonAsksForANewFileWhichCreateNowMakes) {
    DatabaseChooserHooks().ChooseDatabaseFile = [&](QWidget* parent, const QString&, TDatabaseChooser::TFileUse use) {
        EXPECT_EQ(parent, dialog.get());
        EXPECT_EQ(use, TDatabaseChooser::fuCreate);
        return path("chosen.qpw");
    };
    showDialog();
    enterFile(path("typed.qpw"));
    click("btnBrowse");

    click("btnCreateDB");
    EXPECT_EQ(recorder->texts(), QStringList({"Created"}));
    EXPECT_TRUE(QFile::exists(path("chosen.qpw")));
    EXPECT_FALSE(QFile::exists(path("typed.qpw")));
}

// ---------------------------------------------------------------------------------------------------------------
// Create Now on SQL Server (recorded) and its failures

TEST_F(DBCreateDialogTest, OnSQLServerAnEmptyPortIs1433AndBothHalvesAndTheRoleRun) {
    TRecordingScope scope;
    showDialog();
    enterServer(TDatabaseChooser::scSQLServer, SqlServerDatabase(), "");
    click("btnCreateDB");

    EXPECT_EQ(recorder->texts(), QStringList({"Created"}));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    TDBInfo d = SqlServerDatabase();
    const TConnInfoPtr entry = FindConnInfo(d);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->DBInfo.Port, 1433);
    EXPECT_TRUE(entry->RecordHistory);
    EXPECT_EQ(CreatedTables(*scope.log),
              QStringList({"folders", "documents", "qirimage", "filecontent", "attachment", "attachmentcontent",
                           "dbinfo", "dmemo", "wlog", "bm_czlx", "rtable", "qx", "czy", "dw"}));
    // Then the role, with its rights on every product table, outside the two halves' transactions.
    const QStringList statements = Statements(*scope.log);
    const qsizetype role = statements.indexOf("exec sp_AddRole ROLEPAPERWELL");
    ASSERT_GT(role, statements.lastIndexOf("<commit>"));
    EXPECT_EQ(statements.mid(role + 1).filter(QRegularExpression("^grant all on \\w+ to ROLEPAPERWELL$")).size(), 14);
}

TEST_F(DBCreateDialogTest, CreateNowShowsItsStepsInTheProgressWindow) {
    TRecordingScope scope;
    // The notice of success comes while the progress window is still up, with every step done.
    std::optional<std::pair<int, int>> progressAtNotice;
    const MsgPresenter previous = SetMsgPresenter([&](const MsgRequest& r) {
        if (FrmProgress())
            progressAtNotice = {FrmProgress()->GetCur(), FrmProgress()->GetMax()};
        return r.defaultButton;
    });
    showDialog();
    enterServer(TDatabaseChooser::scSQLServer, SqlServerDatabase(), "1433");
    click("btnCreateDB");
    SetMsgPresenter(previous);
    ASSERT_TRUE(progressAtNotice);
    EXPECT_EQ(progressAtNotice->first, 14);
    EXPECT_EQ(progressAtNotice->second, 14);
    EXPECT_FALSE(FrmProgress()); // closed with the work
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(DBCreateDialogTest, WhileCreatingTheDialogTakesNoSecondStartAndDoesNotClose) {
    TRecordingScope scope;
    // In the middle of the work (at the second half's notice) the user clicks again, presses Enter and Escape.
    bool tried = false;
    const MsgPresenter previous = SetMsgPresenter([&](const MsgRequest& r) {
        if (!tried) {
            tried = true;
            click("btnCreateDB");
            QTest::keyClick(edit("Edtpassword")->edit(), Qt::Key_Return);
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
            dialog->reject();
            EXPECT_TRUE(dialog->isVisible());
        }
        return r.defaultButton;
    });
    showDialog();
    enterServer(TDatabaseChooser::scSQLServer, SqlServerDatabase(), "1433");
    click("btnCreateDB");
    SetMsgPresenter(previous);
    ASSERT_TRUE(tried);
    EXPECT_EQ(Statements(*scope.log).count("<open>"), 1);
    EXPECT_EQ(CreatedTables(*scope.log).size(), 14);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(dialog->isEnabled());
}

TEST_F(DBCreateDialogTest, AFailingSecondHalfKeepsTheDialogOpenWithoutTheRole) {
    TRecordingScope scope;
    scope.log->failOn = "create table czy";
    showDialog();
    enterServer(TDatabaseChooser::scSQLServer, SqlServerDatabase(), "1433");
    click("btnCreateDB");

    ASSERT_EQ(recorder->boxes().size(), 1);
    EXPECT_EQ(recorder->boxes()[0].icon, MsgIcon::Error);
    EXPECT_TRUE(recorder->boxes()[0].text.startsWith("Creation failed.\r\nrecorded failure of: create table czy"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(Statements(*scope.log).filter("sp_AddRole").isEmpty());
    // The first half was committed, the second rolled back.
    QStringList ends;
    for (const auto& call : scope.log->calls)
        if (call.sql == "<commit>" || call.sql == "<rollback>")
            ends.append(call.sql);
    EXPECT_EQ(ends.filter("<commit>").size(), 1);
    EXPECT_EQ(ends.last(), "<rollback>");
}

TEST_F(DBCreateDialogTest, AFailingGrantIsShownAndKeepsTheDialogOpen) {
    TRecordingScope scope;
    scope.log->failOn = "grant all on";
    showDialog();
    enterServer(TDatabaseChooser::scSQLServer, SqlServerDatabase(), "1433");
    click("btnCreateDB");
    // No notice of success: the error says what was made and what was not.
    ASSERT_EQ(recorder->texts().size(), 1);
    EXPECT_EQ(recorder->texts()[0],
              EnglishLanText("DBCreateRoleFail") + "\r\nrecorded failure of: grant all on DOCUMENTS to ROLEPAPERWELL");
    EXPECT_EQ(recorder->boxes().value(0).icon, MsgIcon::Error);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_NE(dialog->result(), QDialog::Accepted);
}

struct OpenFailureCase {
    const char* label;
    bool file; // an empty file path, else the SQL Server database
    const char* text;
    const char* details; // the driver's text behind the box
};

class DBCreateDialogOpenFailureTest : public DBCreateDialogTest,
                                      public ::testing::WithParamInterface<OpenFailureCase> {};

TEST_P(DBCreateDialogOpenFailureTest, ShowsTheConnectionErrorAndWritesNothing) {
    TRecordingScope scope;
    scope.log->refuseOpen = true;
    showDialog();
    if (GetParam().file)
        enterFile(QString());
    else
        enterServer(TDatabaseChooser::scSQLServer, SqlServerDatabase(), "1433");
    click("btnCreateDB");

    ASSERT_EQ(recorder->boxes().size(), 1);
    EXPECT_EQ(recorder->boxes()[0].icon, MsgIcon::Error);
    EXPECT_EQ(recorder->boxes()[0].caption, "Error!");
    EXPECT_EQ(recorder->boxes()[0].text, GetParam().text);
    EXPECT_EQ(recorder->boxes()[0].details, GetParam().details);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(CountConnInfo(true), 0);
    for (const auto& call : scope.log->calls)
        EXPECT_EQ(call.sql, "<open>");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DBCreateDialogOpenFailureTest,
    ::testing::Values(OpenFailureCase{"RefusedLogin", false, "Failed [SQL Server paperwell sql01:1433] wrong login",
                                      "[FreeTDS][SQL Server]Login failed for user 'sa'."},
                      // An empty path would give an SQLite database in memory, which nobody could open again.
                      OpenFailureCase{"EmptyFilePath", true, "Missing: ", ""}),
    [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------------------------------------------
// Keys and Cancel

TEST_F(DBCreateDialogTest, EnterInThePasswordBoxIsCreateNowOnce) {
    TRecordingScope scope;
    showDialog();
    enterServer(TDatabaseChooser::scSQLServer, SqlServerDatabase(), "1433");
    edit("Edtpassword")->setText("");
    QTest::keyClicks(edit("Edtpassword")->edit(), "typed");
    QTest::keyClick(edit("Edtpassword")->edit(), Qt::Key_Return);
    int opens = 0;
    for (const auto& call : scope.log->calls)
        opens += call.sql == "<open>";
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(CreatedTables(*scope.log).size(), 14);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    TDBInfo d = SqlServerDatabase();
    ASSERT_TRUE(FindConnInfo(d));
    EXPECT_EQ(FindConnInfo(d)->DBInfo.UserPassword, "typed");
}

TEST_F(DBCreateDialogTest, CancelAndEscapeCloseWithoutMakingAnything) {
    for (const bool escape : {false, true}) {
        dialog.reset();
        showDialog();
        enterFile(path("new.qpw"));
        if (escape)
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
        else
            click("btnCancel");
        EXPECT_FALSE(dialog->isVisible()) << escape;
        EXPECT_EQ(dialog->result(), QDialog::Rejected) << escape;
    }
    EXPECT_FALSE(QFile::exists(path("new.qpw")));
    EXPECT_EQ(DBPool().size(), 1);
    EXPECT_TRUE(recorder->boxes().isEmpty());
}

} // namespace
