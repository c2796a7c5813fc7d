// The creation dialog on a new SQLite file and an empty MariaDB database, and on a recording SQL Server stand-in
// for what only SQL Server shows (its port, a refused login, a failing second half, the role's grants).
#include "app/main.h"
#include "common/DbTestEnv.h"
#include "common/MsgRecorder.h"
#include "db/DBConnPoolFunc.h"
#include "i18n/LanStr.h"
#include "schema/DBSchema.h"
#include "schema/ui/pas_DBCreate.h"
#include "support/ui/LabeledEdit.h"
#include "support/ui/MyControls.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// Texts that tell which message a box showed.
void LoadTestTexts() {
    QList<std::pair<QString, QString>> texts = {
        {"DlgError", "Error!"},
        {"DlgInfo", "Info!"},
        {"TestConnectionSuccess", "Test passed"},
        {"FileNotFound", "Missing: %s"},
        {"ConnectToDBFailed", "Failed [%s] %s"},
        {"DBCreateFail", "Creation failed."},
        {"DBCreateSuccess", "Created"},
        {"DBExists", "Exists"},
        {"DefUnit", "Default group"},
    };
    for (int n = 0; n < SysFolderCount; ++n)
        texts.append({QString("SysFolderName%1").arg(n), QString("Folder %1").arg(n)});
    QList<TLanguageStr> strs;
    for (const auto& [key, value] : texts)
        strs.append({key, key.toLower(), value});
    SetLanguageStrs(strs);
}

// The dialog, its boxes and the hooks, over any of the fixtures that give a folder and a pool.
template <class Base> class DialogFixture : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure())
            return;
        LoadTestTexts();
        UserOptions() = TUserOptions{};
        UserOptions().VclLanFile = this->path("none.ini");
        GeneralVar().SystemReady = true;
        FSavedHooks = DBCreateHooks();
        DBCreateHooks().CreateRoleAfterCreation = [this](TConnInfo& c) {
            roleCalls.append(c.DBInfo.DBName + (c.Connected() ? " open" : " closed"));
            if (!roleError.isEmpty())
                throw EDatabaseError(roleError);
        };
        recorder = std::make_unique<MsgRecorder>();
    }
    void TearDown() override {
        dialog.reset();
        recorder.reset();
        DBCreateHooks() = FSavedHooks;
        SetLanguageStrs({});
        GeneralVar() = TGeneralVar{};
        Base::TearDown();
    }

    void showDialog() {
        if (!dialog)
            dialog = std::make_unique<TForm_DBCreate>();
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    template <class T> T* find(const char* name) {
        T* w = dialog->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    TMyComboboxEx* serverBox() { return find<TMyComboboxEx>("EdtServerName"); }
    TLabeledEdit* edit(const char* name) { return find<TLabeledEdit>(name); }
    void click(const char* button) { QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton); }
    void chooseType(TForm_DBCreate::TServerChoice choice) { find<QComboBox>("cbServerType")->setCurrentIndex(choice); }
    QStringList listed() {
        QStringList captions;
        for (int i = 0; i < serverBox()->count(); ++i)
            captions.append(serverBox()->itemText(i));
        return captions;
    }
    // Types a server database into the boxes.
    void enterServer(TForm_DBCreate::TServerChoice choice, const TDBInfo& d, const QString& port) {
        chooseType(choice);
        serverBox()->setEditText(d.ServerName);
        edit("EdtDBName")->setText(d.DBName);
        edit("EdtUserName")->setText(d.UserName);
        edit("edtPort")->setText(port);
        edit("Edtpassword")->setText(d.UserPassword);
    }
    void enterFile(const QString& file) {
        chooseType(TForm_DBCreate::scSQLiteFile);
        serverBox()->setEditText(file);
    }
    QStringList boxTexts() const {
        QStringList texts;
        for (const MsgRequest& box : recorder->boxes())
            texts.append(box.text);
        return texts;
    }

    std::unique_ptr<TForm_DBCreate> dialog;
    std::unique_ptr<MsgRecorder> recorder;
    QStringList roleCalls; // one entry per call of the role hook: database and whether it was open
    QString roleError;     // the role hook fails with this when not empty

private:
    TDBCreateHooks FSavedHooks;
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
            enterServer(TForm_DBCreate::scMySQL, dbInfo(), QString::number(dbInfo().Port));
        else
            enterFile(dbInfo().DBName);
    }
    // The pool entry that the dialog made for the test's database.
    TConnInfoPtr entry() {
        TDBInfo d = dbInfo();
        return isMariaDB() ? FindConnInfo(d) : FindFileConnInfo(d.DBName);
    }
    QStringList expectedRoleCalls(int n) const {
        return isMariaDB() ? QStringList(n, dbInfo().DBName + " open") : QStringList();
    }
    // A connection of the test's own, outside the pool.
    std::shared_ptr<TConnInfo> check() {
        auto c = std::make_shared<TConnInfo>();
        TDBInfo d = dbInfo();
        QString error;
        EXPECT_TRUE(OpenDB(c, d, false, error, true, true)) << error.toStdString();
        return c;
    }
    void createTable(TConnInfo& c, const char* name) {
        TDBDataType dt;
        GetDBDataType(dt, dbInfo());
        SetSQLStrConst(dbInfo());
        ExecSQLText(*c.QueryA, CreateTableStatement(*FindTable(name), dt, SQLStrConst()), false);
    }
};

TEST_P(DBCreateDialogLiveTest, CreateNowMakesTheWholeDatabaseRemembersItAndCloses) {
    showDialog();
    enterDatabase();
    click("btnCreateDB");

    EXPECT_EQ(boxTexts(), QStringList({"Created"}));
    EXPECT_EQ(recorder->boxes().value(0).icon, MsgIcon::Information);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    // SQLite has no roles; a server database gets its role once, on the open connection to the new database.
    EXPECT_EQ(roleCalls, expectedRoleCalls(1));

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
    EXPECT_EQ(GetDBVer(*c), 102000);
    OpenSQLText(*c->QueryA, "select vvalue from dbinfo where id=0", false);
    EXPECT_EQ(c->QueryA->asString("vvalue"), "1");
    OpenSQLText(*c->QueryA, "select unit from dw where unitid=1", false);
    EXPECT_EQ(c->QueryA->asString("unit"), "Default group");
    OpenSQLText(*c->QueryA, "select foldername from folders where folderid=20", false);
    EXPECT_EQ(c->QueryA->asString("foldername"), "Folder 20");
}

TEST_P(DBCreateDialogLiveTest, ASecondCreateNowFailsAndTheDialogStaysOpen) {
    showDialog();
    enterDatabase();
    click("btnCreateDB");
    ASSERT_EQ(boxTexts(), QStringList({"Created"}));
    {
        auto c = check();
        ExecSQLText(*c->QueryA, "insert into dw(unitid,unit) values(2,'kept')", false);
    }

    // Again with a new dialog: the database is remembered now and offered first; the password is typed again.
    dialog.reset();
    showDialog();
    chooseType(isMariaDB() ? TForm_DBCreate::scMySQL : TForm_DBCreate::scSQLiteFile);
    EXPECT_EQ(serverBox()->currentText(), isMariaDB() ? dbInfo().ServerName : dbInfo().DBName);
    if (isMariaDB()) {
        EXPECT_EQ(edit("EdtDBName")->text(), dbInfo().DBName);
        EXPECT_EQ(edit("Edtpassword")->text(), "");
        edit("Edtpassword")->setText(dbInfo().UserPassword);
    }
    click("btnCreateDB");

    ASSERT_EQ(recorder->boxes().size(), 2);
    const MsgRequest& failure = recorder->boxes()[1];
    EXPECT_EQ(failure.icon, MsgIcon::Error);
    EXPECT_EQ(failure.caption, "Error!");
    EXPECT_TRUE(failure.text.startsWith("Creation failed.\r\n")) << failure.text.toStdString();
    EXPECT_GT(failure.text.size(), QString("Creation failed.\r\n").size()); // the database's message follows
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(roleCalls, expectedRoleCalls(1)); // not again
    ASSERT_TRUE(entry());
    EXPECT_FALSE(entry()->Connected()); // the failed half closed it

    // Nothing of the database was touched.
    auto c = check();
    EXPECT_EQ(LowerSorted(c->Conn->tableNames()), LowerSorted(RoleTableNames()));
    OpenSQLText(*c->QueryA, "select count(*) as n from dw", false);
    EXPECT_EQ(c->QueryA->asInteger("n"), 2);
    EXPECT_EQ(GetDBVer(*c), 102000);
}

TEST_P(DBCreateDialogLiveTest, PermissionTablesThatAreThereAlreadyGiveDBExists) {
    {
        auto c = std::make_shared<TConnInfo>();
        TDBInfo d = dbInfo();
        QString error;
        ASSERT_TRUE(OpenDB(c, d, false, error, true, false)) << error.toStdString();
        for (const char* name : {"qx", "czy", "dw"})
            createTable(*c, name);
    }
    showDialog();
    enterDatabase();
    click("btnCreateDB");

    EXPECT_EQ(boxTexts(), QStringList({"Exists"}));
    EXPECT_EQ(recorder->boxes().value(0).icon, MsgIcon::Information);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(roleCalls, expectedRoleCalls(1));
    auto c = check();
    EXPECT_EQ(LowerSorted(c->Conn->tableNames()), LowerSorted(RoleTableNames()));
    EXPECT_EQ(GetDBVer(*c), 102000);
    // The three tables were left as they were: no default group was added.
    OpenSQLText(*c->QueryA, "select count(*) as n from dw", false);
    EXPECT_EQ(c->QueryA->asInteger("n"), 0);
}

TEST_P(DBCreateDialogLiveTest, TestConnectsWithoutMakingAnythingAndClosesAgain) {
    showDialog();
    enterDatabase();
    click("btnTest");
    // A file that is not there yet is not made by a test.
    const QString expected = isMariaDB() ? "Test passed" : "Missing: " + dbInfo().DBName;
    EXPECT_EQ(boxTexts(), QStringList({expected}));
    EXPECT_EQ(recorder->boxes().value(0).icon, isMariaDB() ? MsgIcon::Information : MsgIcon::Error);
    EXPECT_FALSE(WorkConnInfo()->Connected());
    EXPECT_EQ(WorkConnInfo()->DBInfo.DBName, dbInfo().DBName);
    EXPECT_EQ(DBPool().size(), 1); // nothing remembered
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(roleCalls.isEmpty());
    if (!isMariaDB()) {
        EXPECT_FALSE(QFile::exists(dbInfo().DBName));
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, DBCreateDialogLiveTest, ::testing::Values(TEngine::SQLite, TEngine::MariaDB),
                         EngineName);

// ---------------------------------------------------------------------------------------------------------------
// The window

using DBCreateDialogTest = DialogFixture<PoolTestEnv>;

TEST_F(DBCreateDialogTest, ShowsTheCreateDatabaseWindowForSQLServer) {
    showDialog();
    EXPECT_EQ(dialog->objectName(), "Form_DBCreate");
    EXPECT_EQ(dialog->windowTitle(), "Create Database");
    EXPECT_EQ(find<QGroupBox>("gbSQLServer")->title(), "MS SQL Server");
    auto* types = find<QComboBox>("cbServerType");
    ASSERT_EQ(types->count(), 3);
    EXPECT_EQ(types->currentText(), "MS SQL Server");
    EXPECT_EQ(types->itemText(1), "MySQL / MariaDB");
    EXPECT_EQ(types->itemText(2), "SQLite file");
    for (const auto& [name, label] : {std::pair{"EdtDBName", "Database:"}, std::pair{"edtPort", "Port:"},
                                      std::pair{"EdtUserName", "User:"}, std::pair{"Edtpassword", "Password:"}}) {
        EXPECT_EQ(edit(name)->labelText(), label);
        EXPECT_TRUE(edit(name)->isVisible()) << name;
    }
    EXPECT_EQ(find<QLabel>("lblServerName")->text(), "Server:");
    EXPECT_EQ(edit("Edtpassword")->edit()->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(find<QPushButton>("btnBrowse")->isVisible());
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
    // Nothing remembered: the usual port, empty boxes, the focus in the server box.
    EXPECT_EQ(edit("edtPort")->text(), "1433");
    EXPECT_EQ(serverBox()->currentText(), "");
    EXPECT_EQ(dialog->focusWidget(), serverBox());
    EXPECT_EQ(serverBox()->completer(), nullptr);
}

TEST_F(DBCreateDialogTest, IsCentredOnTheScreenOnlyWhileTheMainWindowIsNotReady) {
    for (const bool ready : {false, true}) {
        GeneralVar().SystemReady = ready;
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
    UserOptions().VclLanFile = path("forms.ini");
    TForm_DBCreate translated;
    EXPECT_EQ(translated.windowTitle(), "Neue Datenbank");
    EXPECT_EQ(translated.findChild<QPushButton*>("btnCreateDB")->text(), "Jetzt anlegen");
    EXPECT_EQ(translated.findChild<TLabeledEdit*>("Edtpassword")->labelText(), "Kennwort:");
    EXPECT_EQ(translated.findChild<QComboBox*>("cbServerType")->itemText(2), "SQLite-Datei");
}

// ---------------------------------------------------------------------------------------------------------------
// The remembered databases

class DBCreateDialogListTest : public DBCreateDialogTest {
protected:
    void SetUp() override {
        DBCreateDialogTest::SetUp();
        const QDateTime now = QDateTime::currentDateTime();
        remember(dbtSQLServer, "sql-old", "archive", "sa", 1433, now.addDays(-3));
        remember(dbtMySQL, "maria", "library", "root", 3307, now.addDays(-2));
        remember(dbtSQLServer, "sql-new", "docs", "admin", 1500, now.addDays(-1));
        WriteFile(path("notes.txt"), "plain text, no database");
        AddFileHistory(path("old.qpw"), false)->LastOpenTime = now.addDays(-4);
        AddFileHistory(path("notes.txt"), false)->LastOpenTime = now.addDays(-5);
        SortDBPool();
    }
    static void remember(qint8 type, const QString& name, const QString& db, const QString& user, qint32 port,
                         const QDateTime& when) {
        TDBInfo d;
        d.DBType = type;
        d.ServerName = name;
        d.DBName = db;
        d.UserName = user;
        d.Port = port;
        d.UserPassword = "stored-secret";
        AddServerHistory(d, false)->LastOpenTime = when;
    }
};

TEST_F(DBCreateDialogListTest, ListsTheServersOfTheChosenTypeAndFillsAllButThePassword) {
    showDialog();
    EXPECT_EQ(listed(), QStringList({"sql-new", "sql-old"}));
    EXPECT_EQ(serverBox()->currentText(), "sql-new");
    EXPECT_EQ(edit("EdtDBName")->text(), "docs");
    EXPECT_EQ(edit("EdtUserName")->text(), "admin");
    EXPECT_EQ(edit("edtPort")->text(), "1500");
    EXPECT_EQ(edit("Edtpassword")->text(), "");
    EXPECT_EQ(dialog->focusWidget(), edit("Edtpassword")->edit());

    // The user picks the other server.
    edit("Edtpassword")->setText("typed");
    serverBox()->setFocus();
    QTest::keyClick(serverBox(), Qt::Key_Down);
    EXPECT_EQ(serverBox()->currentText(), "sql-old");
    EXPECT_EQ(edit("EdtDBName")->text(), "archive");
    EXPECT_EQ(edit("EdtUserName")->text(), "sa");
    EXPECT_EQ(edit("edtPort")->text(), "1433");
    EXPECT_EQ(edit("Edtpassword")->text(), "typed");
    EXPECT_EQ(dialog->focusWidget(), edit("Edtpassword")->edit());

    chooseType(TForm_DBCreate::scMySQL);
    EXPECT_EQ(listed(), QStringList({"maria"}));
    EXPECT_EQ(find<QGroupBox>("gbSQLServer")->title(), "MySQL / MariaDB");
    EXPECT_EQ(edit("EdtDBName")->text(), "library");
    EXPECT_EQ(edit("EdtUserName")->text(), "root");
    EXPECT_EQ(edit("edtPort")->text(), "3307");
}

TEST_F(DBCreateDialogListTest, ForSQLiteFilesListsTheirPathsAndAsksForAFileOnly) {
    showDialog();
    chooseType(TForm_DBCreate::scSQLiteFile);
    // The text file is remembered too, but it is no SQLite file.
    EXPECT_EQ(listed(), QStringList({path("old.qpw")}));
    EXPECT_TRUE(find<QPushButton>("btnBrowse")->isVisible());
    EXPECT_TRUE(find<QLabel>("lblFileName")->isVisible());
    EXPECT_FALSE(find<QLabel>("lblServerName")->isVisible());
    for (const char* name : {"EdtDBName", "edtPort", "EdtUserName", "Edtpassword"}) {
        EXPECT_FALSE(edit(name)->isVisible()) << name;
    }
    EXPECT_EQ(find<QGroupBox>("gbSQLServer")->title(), "SQLite file");
    EXPECT_EQ(dialog->focusWidget(), serverBox());

    chooseType(TForm_DBCreate::scSQLServer);
    EXPECT_EQ(listed(), QStringList({"sql-new", "sql-old"}));
    EXPECT_TRUE(edit("Edtpassword")->isVisible());
    EXPECT_FALSE(find<QPushButton>("btnBrowse")->isVisible());
    EXPECT_EQ(find<QGroupBox>("gbSQLServer")->title(), "MS SQL Server");
}

struct PortCase {
    const char* label;
    TForm_DBCreate::TServerChoice choice;
    const char* port;
};

class DBCreateDialogPortTest : public DBCreateDialogTest, public ::testing::WithParamInterface<PortCase> {};

TEST_P(DBCreateDialogPortTest, WithNothingRememberedTheBoxesStartEmptyAtTheUsualPort) {
    showDialog();
    chooseType(TForm_DBCreate::scSQLiteFile);
    edit("EdtDBName")->setText("left over");
    edit("EdtUserName")->setText("left over");
    chooseType(GetParam().choice);
    EXPECT_EQ(serverBox()->count(), 0);
    EXPECT_EQ(serverBox()->currentText(), "");
    EXPECT_EQ(edit("EdtDBName")->text(), "");
    EXPECT_EQ(edit("EdtUserName")->text(), "");
    EXPECT_EQ(edit("edtPort")->text(), GetParam().port);
    EXPECT_EQ(dialog->focusWidget(), serverBox());
}

INSTANTIATE_TEST_SUITE_P(Types, DBCreateDialogPortTest,
                         ::testing::Values(PortCase{"MySQL", TForm_DBCreate::scMySQL, "3306"},
                                           PortCase{"SQLServer", TForm_DBCreate::scSQLServer, "1433"}),
                         [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------------------------------------------
// The description the boxes give

struct InfoCase {
    const char* label;
    TForm_DBCreate::TServerChoice choice;
    QString server, db, user, password, port;
    qint8 type;
    qint32 expectedPort;
};

class DBCreateDialogInfoTest : public DBCreateDialogTest, public ::testing::WithParamInterface<InfoCase> {};

TEST_P(DBCreateDialogInfoTest, GetDBInfoTakesTheBoxesAsTyped) {
    const InfoCase& c = GetParam();
    showDialog();
    chooseType(c.choice);
    serverBox()->setEditText(c.server);
    edit("EdtDBName")->setText(c.db);
    edit("EdtUserName")->setText(c.user);
    edit("Edtpassword")->setText(c.password);
    edit("edtPort")->setText(c.port);
    const TDBInfo d = dialog->GetDBInfo();
    EXPECT_EQ(d.DBType, c.type);
    EXPECT_EQ(d.ServerName, c.server);
    EXPECT_EQ(d.DBName, c.db);
    EXPECT_EQ(d.UserName, c.user);
    EXPECT_EQ(d.UserPassword, c.password);
    EXPECT_EQ(d.Port, c.expectedPort);
    EXPECT_FALSE(d.SqliteFormat);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, DBCreateDialogInfoTest,
    ::testing::Values(
        InfoCase{"SQLServer", TForm_DBCreate::scSQLServer, " srv ", " db", "sa ", " pw ", "1500", 1, 1500},
        InfoCase{"SQLServerPortEmpty", TForm_DBCreate::scSQLServer, "srv", "db", "sa", "", "", 1, 1433},
        InfoCase{"SQLServerPortNotANumber", TForm_DBCreate::scSQLServer, "srv", "db", "sa", "", "x1", 1, 1433},
        InfoCase{"MySQL", TForm_DBCreate::scMySQL, "maria", "lib", "root", "pw", "3310", 5, 3310},
        InfoCase{"MySQLPortEmpty", TForm_DBCreate::scMySQL, "maria", "lib", "root", "pw", "", 5, 3306}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(DBCreateDialogTest, AFileIsDescribedByItsPathAloneAndANewOneAsSQLite) {
    WriteFile(path("notes.txt"), "plain text");
    showDialog();
    edit("EdtUserName")->setText("sa");
    edit("Edtpassword")->setText("pw");
    edit("edtPort")->setText("1500");
    enterFile(path("new.qpw"));
    TDBInfo d = dialog->GetDBInfo();
    EXPECT_EQ(d.DBType, dbtAccess);
    EXPECT_EQ(d.DBName, path("new.qpw"));
    EXPECT_TRUE(d.SqliteFormat);
    EXPECT_EQ(d.Port, 0);
    EXPECT_EQ(d.ServerName, "");
    EXPECT_EQ(d.UserName, "");
    EXPECT_EQ(d.UserPassword, "");
    serverBox()->setEditText(path("notes.txt"));
    EXPECT_FALSE(dialog->GetDBInfo().SqliteFormat);
}

TEST_F(DBCreateDialogTest, BrowseTakesTheChosenFileWhichCreateNowMakes) {
    QString asked;
    QString answer = path("chosen.qpw");
    DBCreateHooks().ChooseDatabaseFile = [&](QWidget* parent, const QString& start) {
        EXPECT_EQ(parent, dialog.get());
        asked = start;
        return answer;
    };
    showDialog();
    enterFile(path("typed.qpw"));
    click("btnBrowse");
    EXPECT_EQ(asked, path("typed.qpw"));
    EXPECT_EQ(serverBox()->currentText(), path("chosen.qpw"));
    answer.clear(); // the file dialog was cancelled
    click("btnBrowse");
    EXPECT_EQ(serverBox()->currentText(), path("chosen.qpw"));

    click("btnCreateDB");
    EXPECT_EQ(boxTexts(), QStringList({"Created"}));
    EXPECT_TRUE(QFile::exists(path("chosen.qpw")));
    EXPECT_FALSE(QFile::exists(path("typed.qpw")));
}

// ---------------------------------------------------------------------------------------------------------------
// Create Now on SQL Server (recorded) and its failures

TEST_F(DBCreateDialogTest, OnSQLServerAnEmptyPortIs1433AndBothHalvesAndTheRoleRun) {
    TRecordingScope scope;
    showDialog();
    enterServer(TForm_DBCreate::scSQLServer, SqlServerDatabase(), "");
    click("btnCreateDB");

    EXPECT_EQ(boxTexts(), QStringList({"Created"}));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    TDBInfo d = SqlServerDatabase();
    const TConnInfoPtr entry = FindConnInfo(d);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->DBInfo.Port, 1433);
    EXPECT_TRUE(entry->RecordHistory);
    EXPECT_EQ(CreatedTables(*scope.log),
              QStringList({"folders", "documents", "qirimage", "filecontent", "attachment", "attachmentcontent",
                           "dbinfo", "dmemo", "wlog", "bm_czlx", "rtable", "qx", "czy", "dw"}));
    EXPECT_EQ(roleCalls, QStringList({"paperwell open"}));
}

TEST_F(DBCreateDialogTest, AFailingSecondHalfKeepsTheDialogOpenWithoutTheRole) {
    TRecordingScope scope;
    scope.log->failOn = "create table czy";
    showDialog();
    enterServer(TForm_DBCreate::scSQLServer, SqlServerDatabase(), "1433");
    click("btnCreateDB");

    ASSERT_EQ(recorder->boxes().size(), 1);
    EXPECT_EQ(recorder->boxes()[0].icon, MsgIcon::Error);
    EXPECT_TRUE(recorder->boxes()[0].text.startsWith("Creation failed.\r\nrecorded failure of: create table czy"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(roleCalls.isEmpty());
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
    roleError = "GRANT refused";
    showDialog();
    enterServer(TForm_DBCreate::scSQLServer, SqlServerDatabase(), "1433");
    click("btnCreateDB");
    EXPECT_EQ(boxTexts(), QStringList({"Created", "GRANT refused"}));
    EXPECT_EQ(recorder->boxes().value(1).icon, MsgIcon::Error);
    EXPECT_EQ(roleCalls.size(), 1);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_NE(dialog->result(), QDialog::Accepted);
}

struct OpenFailureCase {
    const char* label;
    bool file; // an empty file path, else the SQL Server database
    const char* text;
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
        enterServer(TForm_DBCreate::scSQLServer, SqlServerDatabase(), "1433");
    click("btnCreateDB");

    ASSERT_EQ(recorder->boxes().size(), 1);
    EXPECT_EQ(recorder->boxes()[0].icon, MsgIcon::Error);
    EXPECT_EQ(recorder->boxes()[0].caption, "Error!");
    EXPECT_EQ(recorder->boxes()[0].text, GetParam().text);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(roleCalls.isEmpty());
    EXPECT_EQ(CountConnInfo(true), 0);
    for (const auto& call : scope.log->calls)
        EXPECT_EQ(call.sql, "<open>");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DBCreateDialogOpenFailureTest,
    ::testing::Values(OpenFailureCase{"RefusedLogin", false,
                                      "Failed [sql01.paperwell] [FreeTDS][SQL Server]Login failed for user 'sa'."},
                      // An empty path would give an SQLite database in memory, which nobody could open again.
                      OpenFailureCase{"EmptyFilePath", true, "Missing: "}),
    [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------------------------------------------
// Keys and Cancel

TEST_F(DBCreateDialogTest, EnterInThePasswordBoxIsCreateNowOnce) {
    TRecordingScope scope;
    showDialog();
    enterServer(TForm_DBCreate::scSQLServer, SqlServerDatabase(), "1433");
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
    EXPECT_TRUE(roleCalls.isEmpty());
}

} // namespace
