// The connection dialog on real SQLite files, and on a stand-in SQL Server that answers like a product database.
#include "app/main.h"
#include "common/MsgRecorder.h"
#include "common/TestEnv.h"
#include "db/DBConnPoolFunc.h"
#include "db/DbBackend.h"
#include "db/ui/pas_DBConfig.h"
#include "i18n/LanStr.h"
#include "schema/DBSchema.h"
#include "support/Cipher.h"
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
    // Each key is paired with a short English text, so a recorded box text tells which message the
    // dialog chose. The %s fields are filled by the dialog: "Missing: %s" takes the file path, and
    // "Failed [%s] %s" takes server.database and the engine message, as in "Failed [db-host.docs]
    // Login failed for user 'sa'."
    const QList<std::pair<QString, QString>> texts = {
        {"TestConnectionSuccess", "Test passed"},
        {"NotaValidDatabase", "Not a product database"},
        {"DBOldVersion", "Too old"},
        {"DBNewVersion", "Too new"},
        {"FileNotFound", "Missing: %s"},
        {"ConnectToDBFailed", "Failed [%s] %s"},
    };
    QList<TLanguageStr> strs;
    // Each TLanguageStr is built from the key, its lowercase form and the text, in that order.
    for (const auto& [key, value] : texts)
        strs.append({key, key.toLower(), value});
    // This replaces the whole text table; TearDown clears it again with an empty list.
    SetLanguageStrs(strs);
}

// Makes an SQLite file with the product's tables of a file database, the root folder row and the version mark.
void MakeProductFile(const QString& file, const QString& version) {
    TDBInfo d;
    // A file database is described as dbtAccess with SqliteFormat set, the same shape that
    // GetDBInfo returns for a file in AFileIsDescribedByItsPathAlone.
    d.DBType = dbtAccess;
    d.SqliteFormat = true;
    d.DBName = file;
    auto c = std::make_shared<TConnInfo>();
    QString error;
    // A fatal assertion inside a void helper returns from the helper only, so a failed open skips
    // building the tables.
    ASSERT_TRUE(OpenDB(c, d, false, error, true, false)) << error.toStdString();
    TDBDataType dt;
    // The data types and SQL string constants for this database must be set before
    // CreateTableStatement, which reads both.
    GetDBDataType(dt, d);
    SetSQLStrConst(d);
    for (const TTableDef& t : ProductTables())
        if (!t.ServerOnly)
            ExecSQLText(*c->QueryA, CreateTableStatement(t, dt, SQLStrConst()), false);
    // The root folder row, folderid 0 with father -1, is the row the scripted server also answers
    // for, so the file carries the same row a server database would.
    ExecSQLText(*c->QueryA,
                "insert into folders (folderid,flevel,foldername,fatherfolderid,createddate,createdtime,updateddate,"
                "updatedtime,mindex,foldertype,foldervisible,iconid,recycled) values (0,0,'root',-1,0,0,0,0,0,0,1,0,0)",
                false);
    // The version mark varies per test; the version tests pass values such as "10.19" and "10.31"
    // here to get a refusal.
    UpdateDBVer(*c->QueryA, version);
    // The connection is closed so the dialog opens the file from scratch.
    c->Close();
}

// An SQLite file that is no product database: it has no folders table.
void MakeForeignFile(const QString& file) {
    TDBInfo d;
    d.DBType = dbtAccess;
    d.SqliteFormat = true;
    d.DBName = file;
    auto c = std::make_shared<TConnInfo>();
    QString error;
    ASSERT_TRUE(OpenDB(c, d, false, error, true, false)) << error.toStdString();
    // A single unrelated table, so OK on this file yields the "Not a product database" box.
    ExecSQLText(*c->QueryA, "create table notes (id integer)", false);
    c->Close();
}

// A SQL Server that holds a product database of the given version, or refuses the login.
struct TServerScript {
    // Mark is returned as folderauthor of folder 0 and goes through StrEncrypt like a real mark;
    // "10.2" falls in the accepted range of the version tests. Refuse makes the next open throw,
    // Opens counts open calls, and LastInfo keeps the TDBInfo the factory last received.
    QString Mark = StrEncrypt(QStringLiteral("10.2"));
    bool Refuse = false;
    int Opens = 0;
    TDBInfo LastInfo;
};

// open either throws the login error or marks the backend open. exec answers only the root folder
// query, with one row and one column, and gives every other statement an empty result.
class TScriptedServer : public TDbBackend {
public:
    explicit TScriptedServer(TServerScript& script) : FScript(script) {}
    void open() override {
        // Counted before the refusal check, so failed logins are counted too; the Enter test
        // expects exactly 1.
        ++FScript.Opens;
        if (FScript.Refuse)
            throw EDatabaseError(QStringLiteral("Login failed for user 'sa'."));
        FOpen = true;
    }
    void close() override { FOpen = false; }
    bool isOpen() const override { return FOpen; }
    TDbResult exec(const QString& sql, const QVariantList&) override {
        TDbResult r;
        // The match is on a substring, so any query containing this phrase gets the mark, whatever
        // columns it selects.
        if (sql.contains(QLatin1String("from folders where folderid=0"))) {
            r.Columns = QStringList{QStringLiteral("folderauthor")};
            r.Rows.append(QVariantList{FScript.Mark});
        }
        return r;
    }
    TDbResult execProcedure(const QString&, const QList<std::pair<QString, QVariant>>&) override { return {}; }
    // Listing folders lets the server database count as a product database. The file test shows
    // that a database without folders is refused.
    QStringList tables() override { return {QStringLiteral("folders"), QStringLiteral("documents")}; }
    void beginTransaction() override {}
    void commit() override {}
    void rollback() override {}

private:
    // A reference into the fixture's script, so a change to Refuse between clicks takes effect on
    // the next open.
    TServerScript& FScript;
    bool FOpen = false;
};

class DBConfigDialogTest : public TestEnv {
protected:
    void SetUp() override {
        // The base fixture comes first, because path() and the options below depend on it.
        TestEnv::SetUp();
        InitDBPool();
        LoadTestTexts();
        UserOptions() = TUserOptions{};
        // With this file the first test expects the built-in English texts;
        // TheChineseFormsFileTranslatesIt points it at the real language file instead.
        UserOptions().VclLanFile = path("none.ini");
        // These are known starting values, so a test can tell whether OK changed them.
        // UserPassword "before" stays after a failed login and is cleared or replaced after
        // success.
        GeneralVar().SystemReady = false;
        GeneralVar().DialogCanceled = true;
        GlobalVar().UserPassword = "before";
        // The hooks are saved whole and restored in TearDown. CloseDatabase is wrapped so "close"
        // is recorded and the saved close still runs, which is why the old connection ends up
        // disconnected.
        FSavedHooks = DBConfigHooks();
        DBConfigHooks().CloseDatabase = [this] {
            events.append("close");
            FSavedHooks.CloseDatabase();
        };
        // The box count is recorded at call time, so the "Older" case proves the "Too old" box
        // came before the upgrade dialog.
        DBConfigHooks().OpenUpgradeDialog = [this] {
            events.append(QStringLiteral("upgrade after %1 box(es)").arg(recorder->boxes().size()));
        };
        // Files open on the real engine, SQL Server databases on the scripted server.
        FPreviousFactory = SetBackendFactory([this](const TDBInfo& info, bool createFile) {
            if (info.DBType != dbtSQLServer)
                return FPreviousFactory(info, createFile);
            // LastInfo is stored before the backend is built, so the test sees the login even when
            // open then throws.
            server.LastInfo = info;
            // Each open of a SQL Server database gets a new backend, but all of them share the
            // fixture's one script.
            return std::unique_ptr<TDbBackend>(std::make_unique<TScriptedServer>(server));
        });
        // The recorder collects the dialog's message boxes as MsgRequest entries, which boxTexts
        // reads.
        recorder = std::make_unique<MsgRecorder>();
    }
    void TearDown() override {
        // The dialog goes first because its list items point at pool entries (MyGetItemData
        // returns WorkConnInfo().get()), and the pool is freed after it.
        dialog.reset();
        recorder.reset();
        FreeDBPool();
        SetBackendFactory(FPreviousFactory);
        DBConfigHooks() = FSavedHooks;
        SetLanguageStrs({});
        GeneralVar() = TGeneralVar{};
        TestEnv::TearDown();
    }

    void showDialog() {
        // A test may build the dialog itself, for example to call presetSQLiteFile, and then only
        // show it here.
        if (!dialog)
            dialog = std::make_unique<TfrmDBConfig>();
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    template <class T> T* find(const char* name) {
        T* w = dialog->findChild<T*>(name);
        // A missing widget is reported with its object name but does not stop the test.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    TMyComboboxEx* serverBox() { return find<TMyComboboxEx>("EdtServerName"); }
    TLabeledEdit* edit(const char* name) { return find<TLabeledEdit>(name); }
    void click(const char* button) { QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton); }
    // The enum value is used directly as the combo index, so scSQLServer, scMySQL and scSQLiteFile
    // must follow the item order checked in the first test.
    void chooseType(TfrmDBConfig::TServerChoice choice) { find<QComboBox>("cbServerType")->setCurrentIndex(choice); }
    QStringList listed() {
        QStringList captions;
        // Captions are collected in list order, which the list tests compare against the history
        // order.
        for (int i = 0; i < serverBox()->count(); ++i)
            captions.append(serverBox()->itemText(i));
        return captions;
    }
    // Types the file's path into the dialog set to SQLite files.
    void enterFile(const QString& file) {
        chooseType(TfrmDBConfig::scSQLiteFile);
        serverBox()->setEditText(file);
    }
    void enterServer(const QString& name, const QString& db, const QString& user, const QString& password) {
        chooseType(TfrmDBConfig::scSQLServer);
        serverBox()->setEditText(name);
        edit("EdtDBName")->setText(db);
        edit("EdtUserName")->setText(user);
        // The port is fixed at 1500 so tests can check it arrives in LastInfo.Port.
        edit("edtPort")->setText("1500");
        edit("Edtpassword")->setText(password);
    }
    QStringList boxTexts() const {
        QStringList texts;
        for (const MsgRequest& box : recorder->boxes())
            texts.append(box.text);
        return texts;
    }

    std::unique_ptr<TfrmDBConfig> dialog;
    std::unique_ptr<MsgRecorder> recorder;
    TServerScript server;
    QStringList events;

private:
    TDBConfigHooks FSavedHooks;
    TBackendFactory FPreviousFactory;
};

// ---------------------------------------------------------------------------------------------------------------
// The window

TEST_F(DBConfigDialogTest, ShowsTheLoginWindowForSQLServerWithAMaskedPassword) {
    showDialog();
    // The object names checked here are the same ones find() looks up in every other test.
    EXPECT_EQ(dialog->objectName(), "frmDBConfig");
    EXPECT_EQ(dialog->windowTitle(), "Login");
    EXPECT_EQ(find<QGroupBox>("gbSQLServer")->title(), "MS SQL Server");
    auto* types = find<QComboBox>("cbServerType");
    ASSERT_EQ(types->count(), 3);
    EXPECT_EQ(types->currentText(), "MS SQL Server");
    EXPECT_EQ(types->itemText(1), "MySQL / MariaDB");
    EXPECT_EQ(types->itemText(2), "SQLite file");
    EXPECT_EQ(edit("Edtpassword")->edit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(edit("Edtpassword")->labelText(), "Password:");
    EXPECT_TRUE(find<QPushButton>("btnok")->isDefault());
    EXPECT_FALSE(find<QPushButton>("btnBrowse")->isVisible());
    EXPECT_FALSE(find<QLabel>("imgBanner")->pixmap().isNull());
    // Nothing remembered: the usual port of the type, the focus in the password box.
    EXPECT_EQ(edit("edtPort")->text(), "1433");
    EXPECT_EQ(dialog->focusWidget(), edit("Edtpassword")->edit());
}

TEST_F(DBConfigDialogTest, IsCentredOnTheScreenOnlyWhileTheMainWindowIsNotReady) {
    // A fresh dialog is built for each value, because the tag is read right after construction and
    // shows whether SystemReady was set when the dialog was created.
    for (const bool ready : {false, true}) {
        GeneralVar().SystemReady = ready;
        TfrmDBConfig d;
        EXPECT_EQ(d.property("tag").toInt(), ready ? 0 : 9) << ready;
    }
}

TEST_F(DBConfigDialogTest, TheChineseFormsFileTranslatesIt) {
    // QPW_SOURCE_DIR leads to the source tree's language file, not the test folder.
    UserOptions().VclLanFile = QStringLiteral(QPW_SOURCE_DIR "/resources/Language/SimplifiedChinese.ini");
    TfrmDBConfig chinese;
    EXPECT_EQ(chinese.windowTitle(), QString::fromUtf16(u"登录"));
    EXPECT_EQ(chinese.findChild<QPushButton*>("btncancel")->text(), QString::fromUtf16(u"取消(&C)"));
    EXPECT_EQ(chinese.findChild<TLabeledEdit*>("Edtpassword")->labelText(), QString::fromUtf16(u"密码："));
    EXPECT_EQ(chinese.findChild<QComboBox*>("cbServerType")->itemText(2), QString::fromUtf16(u"SQLite 数据库文件"));
}

// ---------------------------------------------------------------------------------------------------------------
// The remembered databases

class DBConfigListTest : public DBConfigDialogTest {
protected:
    void SetUp() override {
        DBConfigDialogTest::SetUp();
        // The entries are stamped 1 to 5 days back. SortDBPool then orders each list newest first,
        // so sql-new (-1) comes before sql-old (-3).
        const QDateTime now = QDateTime::currentDateTime();
        remember(dbtSQLServer, "sql-old", "archive", "sa", 1433, now.addDays(-3));
        remember(dbtMySQL, "maria", "library", "root", 3307, now.addDays(-2));
        remember(dbtSQLServer, "sql-new", "docs", "admin", 1500, now.addDays(-1));
        MakeProductFile(path("product.qpw"), "10.2");
        // notes.txt is remembered like product.qpw but holds no SQLite data, so the file list must
        // leave it out.
        WriteFile(path("notes.txt"), "plain text, no database");
        AddFileHistory(path("product.qpw"), false)->LastOpenTime = now.addDays(-4);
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
        // Every remembered entry has a stored password, yet the password box stays empty when an
        // entry is picked.
        d.UserPassword = "stored-secret";
        AddServerHistory(d, false)->LastOpenTime = when;
    }
};

TEST_F(DBConfigListTest, ListsTheServersOfTheChosenTypeAndFillsAllButThePassword) {
    showDialog();
    // Only the SQL Server entries are listed, newest first, and the first one fills the boxes.
    EXPECT_EQ(listed(), QStringList({"sql-new", "sql-old"}));
    EXPECT_EQ(serverBox()->currentIndex(), 0);
    EXPECT_EQ(serverBox()->currentText(), "sql-new");
    EXPECT_EQ(edit("EdtDBName")->text(), "docs");
    EXPECT_EQ(edit("EdtUserName")->text(), "admin");
    EXPECT_EQ(edit("edtPort")->text(), "1500");
    EXPECT_EQ(edit("Edtpassword")->text(), "");
    EXPECT_EQ(dialog->focusWidget(), edit("Edtpassword")->edit());

    // The user picks the other server.
    edit("Edtpassword")->setText("typed");
    // Picking another entry refills server, database, user and port but keeps the typed password.
    QTest::keyClick(serverBox(), Qt::Key_Down);
    EXPECT_EQ(serverBox()->currentText(), "sql-old");
    EXPECT_EQ(edit("EdtDBName")->text(), "archive");
    EXPECT_EQ(edit("EdtUserName")->text(), "sa");
    EXPECT_EQ(edit("edtPort")->text(), "1433");
    EXPECT_EQ(edit("Edtpassword")->text(), "typed");

    // Changing the type lists only that type's entries and retitles the group box.
    chooseType(TfrmDBConfig::scMySQL);
    EXPECT_EQ(listed(), QStringList({"maria"}));
    EXPECT_EQ(find<QGroupBox>("gbSQLServer")->title(), "MySQL / MariaDB");
    EXPECT_EQ(edit("EdtDBName")->text(), "library");
    EXPECT_EQ(edit("EdtUserName")->text(), "root");
    EXPECT_EQ(edit("edtPort")->text(), "3307");
}

TEST_F(DBConfigListTest, ForSQLiteFilesListsTheirPathsAndAsksForAFileOnly) {
    showDialog();
    chooseType(TfrmDBConfig::scSQLiteFile);
    // The text file is remembered too, but it is no SQLite file.
    EXPECT_EQ(listed(), QStringList({path("product.qpw")}));
    EXPECT_EQ(serverBox()->currentText(), path("product.qpw"));
    EXPECT_TRUE(find<QPushButton>("btnBrowse")->isVisible());
    EXPECT_TRUE(find<QLabel>("lblFileName")->isVisible());
    EXPECT_FALSE(find<QLabel>("lblServerName")->isVisible());
    // Only the path box and Browse stay visible for a file.
    for (const char* name : {"EdtDBName", "edtPort", "EdtUserName", "Edtpassword"}) {
        EXPECT_FALSE(edit(name)->isVisible()) << name;
    }
    // For files the focus goes to the path box instead of the password box.
    EXPECT_EQ(dialog->focusWidget(), serverBox());

    chooseType(TfrmDBConfig::scSQLServer);
    EXPECT_EQ(listed(), QStringList({"sql-new", "sql-old"}));
    EXPECT_TRUE(edit("Edtpassword")->isVisible());
    EXPECT_FALSE(find<QPushButton>("btnBrowse")->isVisible());
    EXPECT_EQ(find<QGroupBox>("gbSQLServer")->title(), "MS SQL Server");
}

TEST_F(DBConfigListTest, PoolEntryZeroIsListedWhenATestPointedItAtAServerOfTheType) {
    // Pool entry zero is the work connection. Pointing it at a MySQL server puts it in the list
    // ahead of the remembered "maria", with the database it was given.
    WorkConnInfo()->DBInfo.DBType = dbtMySQL;
    WorkConnInfo()->DBInfo.ServerName = "maria";
    WorkConnInfo()->DBInfo.DBName = "tried";
    showDialog();
    chooseType(TfrmDBConfig::scMySQL);
    EXPECT_EQ(listed(), QStringList({"maria", "maria"}));
    EXPECT_EQ(serverBox()->MyGetItemData(0), WorkConnInfo().get());
    EXPECT_EQ(edit("EdtDBName")->text(), "tried");
}

TEST_F(DBConfigListTest, APresetFileIsShownInsteadOfTheFirstRemembered) {
    MakeProductFile(path("other.qpw"), "10.2");
    dialog = std::make_unique<TfrmDBConfig>();
    // The preset overrides both the type and the first remembered file, and OK opens that file.
    dialog->presetSQLiteFile(path("other.qpw"));
    showDialog();
    EXPECT_EQ(dialog->serverChoice(), TfrmDBConfig::scSQLiteFile);
    EXPECT_EQ(serverBox()->currentText(), path("other.qpw"));
    click("btnok");
    ASSERT_TRUE(CurConnInfo());
    EXPECT_EQ(CurConnInfo()->DBInfo.DBName, path("other.qpw"));
}

struct PortCase {
    const char* label;
    TfrmDBConfig::TServerChoice choice;
    // The usual port the boxes should show for the type.
    const char* port;
};

class DBConfigPortTest : public DBConfigDialogTest, public ::testing::WithParamInterface<PortCase> {};

TEST_P(DBConfigPortTest, WithNothingRememberedTheBoxesStartEmptyAtTheUsualPort) {
    showDialog();
    chooseType(TfrmDBConfig::scSQLiteFile);
    // A value typed while the file type is active must not survive the switch back to a server
    // type.
    edit("EdtDBName")->setText("left over");
    chooseType(GetParam().choice);
    EXPECT_EQ(serverBox()->count(), 0);
    // With nothing remembered for the type, the list and server text are empty and the port falls
    // back to the usual port.
    EXPECT_EQ(serverBox()->currentText(), "");
    EXPECT_EQ(edit("EdtDBName")->text(), "");
    EXPECT_EQ(edit("edtPort")->text(), GetParam().port);
}

INSTANTIATE_TEST_SUITE_P(Types, DBConfigPortTest,
                         ::testing::Values(PortCase{"MySQL", TfrmDBConfig::scMySQL, "3306"},
                                           PortCase{"SQLServer", TfrmDBConfig::scSQLServer, "1433"}),
                         [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------------------------------------------
// The description the boxes give

struct InfoCase {
    const char* label;
    TfrmDBConfig::TServerChoice choice;
    QString server, db, user, password, port;
    qint8 type;
    // The port GetDBInfo should report, which differs from the typed text when that text is not a
    // number or is empty.
    qint32 expectedPort;
};

class DBConfigInfoTest : public DBConfigDialogTest, public ::testing::WithParamInterface<InfoCase> {};

TEST_P(DBConfigInfoTest, GetDBInfoTakesTheBoxesAsTyped) {
    const InfoCase& c = GetParam();
    showDialog();
    chooseType(c.choice);
    serverBox()->setEditText(c.server);
    edit("EdtDBName")->setText(c.db);
    edit("EdtUserName")->setText(c.user);
    edit("Edtpassword")->setText(c.password);
    edit("edtPort")->setText(c.port);
    // GetDBInfo reads the boxes directly, so this checks what OK and Test will pass on.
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
    Boxes, DBConfigInfoTest,
    ::testing::Values(InfoCase{"SQLServer", TfrmDBConfig::scSQLServer, " srv ", " db", "sa ", " pw ", "1500", 1, 1500},
                      InfoCase{"SQLServerPortNotANumber", TfrmDBConfig::scSQLServer, "srv", "db", "sa", "", "x1", 1,
                               1433},
                      InfoCase{"MySQL", TfrmDBConfig::scMySQL, "maria", "lib", "root", "pw", "3310", 5, 3310},
                      InfoCase{"MySQLPortEmpty", TfrmDBConfig::scMySQL, "maria", "lib", "root", "pw", "", 5, 3306}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(DBConfigDialogTest, AFileIsDescribedByItsPathAlone) {
    MakeProductFile(path("product.qpw"), "10.2");
    WriteFile(path("notes.txt"), "plain text");
    showDialog();
    // The server boxes are filled first to show that a file description ignores them: port 0 and
    // empty server, user and password.
    edit("EdtUserName")->setText("sa");
    edit("Edtpassword")->setText("pw");
    edit("edtPort")->setText("1500");
    enterFile(path("product.qpw"));
    TDBInfo d = dialog->GetDBInfo();
    EXPECT_EQ(d.DBType, dbtAccess);
    EXPECT_EQ(d.DBName, path("product.qpw"));
    EXPECT_TRUE(d.SqliteFormat);
    EXPECT_EQ(d.Port, 0);
    EXPECT_EQ(d.ServerName, "");
    EXPECT_EQ(d.UserName, "");
    EXPECT_EQ(d.UserPassword, "");
    serverBox()->setEditText(path("notes.txt"));
    // SqliteFormat follows the named file: true for the product file made above, false for the
    // text file.
    EXPECT_FALSE(dialog->GetDBInfo().SqliteFormat);
}

TEST_F(DBConfigDialogTest, BrowseTakesTheChosenFile) {
    QString asked;
    QString answer = path("chosen.qpw");
    // The hook gets the dialog as parent and the current path as the starting point; an empty
    // answer means no file was chosen.
    DBConfigHooks().ChooseDatabaseFile = [&](QWidget* parent, const QString& start) {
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
    // An empty answer leaves the path box unchanged.
    EXPECT_EQ(serverBox()->currentText(), path("chosen.qpw"));
}

// ---------------------------------------------------------------------------------------------------------------
// Test

TEST_F(DBConfigDialogTest, TestReportsSuccessAndLeavesTheWorkConnectionClosed) {
    MakeProductFile(path("product.qpw"), "10.2");
    showDialog();
    enterFile(path("product.qpw"));
    click("btnTest");
    EXPECT_EQ(boxTexts(), QStringList({"Test passed"}));
    EXPECT_EQ(recorder->boxes().first().icon, MsgIcon::Information);
    // Test opens the work connection only to check it and closes it again, but leaves the tested
    // path in its DBInfo.
    EXPECT_FALSE(WorkConnInfo()->Connected());
    EXPECT_EQ(WorkConnInfo()->DBInfo.DBName, path("product.qpw"));
    // Only pool entry zero exists, so a test run remembers nothing and sets no current connection.
    EXPECT_EQ(DBPool().size(), 1); // nothing remembered
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(CurConnInfo());
}

TEST_F(DBConfigDialogTest, TestOfAMissingFileFailsAndMakesNoFile) {
    showDialog();
    enterFile(path("missing.qpw"));
    click("btnTest");
    EXPECT_EQ(boxTexts(), QStringList({"Missing: " + path("missing.qpw")}));
    EXPECT_EQ(recorder->boxes().first().icon, MsgIcon::Error);
    // The check must not create the file it was asked to open.
    EXPECT_FALSE(QFile::exists(path("missing.qpw")));
    EXPECT_FALSE(WorkConnInfo()->Connected());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(DBConfigDialogTest, TestOfAServerUsesTheTypedLoginAndReportsTheEngineError) {
    showDialog();
    enterServer("db-host", "docs", "sa", "pw");
    click("btnTest");
    // The first click passes; the typed login reaches the backend unchanged, port 1500 included.
    EXPECT_EQ(server.LastInfo.ServerName, "db-host");
    EXPECT_EQ(server.LastInfo.Port, 1500);
    EXPECT_EQ(server.LastInfo.UserName, "sa");
    EXPECT_EQ(server.LastInfo.UserPassword, "pw");
    // The script is shared, so the second click's open throws the login error, and the box shows
    // server.database and the engine message.
    server.Refuse = true;
    click("btnTest");
    EXPECT_EQ(boxTexts(), QStringList({"Test passed", "Failed [db-host.docs] Login failed for user 'sa'."}));
    EXPECT_FALSE(WorkConnInfo()->Connected());
}

// ---------------------------------------------------------------------------------------------------------------
// OK

TEST_F(DBConfigDialogTest, OkOpensACurrentDatabaseAndRemembersIt) {
    MakeProductFile(path("old.qpw"), "10.2");
    MakeProductFile(path("product.qpw"), "10.2");
    TDBInfo previous;
    previous.DBName = path("old.qpw");
    previous.SqliteFormat = true;
    // An open current database, so that OK has one to close first.
    CurConnInfo() = AddConnInfo(previous, QString(), false);
    QString error;
    ASSERT_TRUE(OpenDB(CurConnInfo(), previous, true, error, false, true)) << error.toStdString();
    const TConnInfoPtr old = CurConnInfo();

    showDialog();
    enterFile(path("product.qpw"));
    click("btnok");

    EXPECT_TRUE(recorder->boxes().isEmpty()) << boxTexts().join("|").toStdString();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(GeneralVar().DialogCanceled);
    // A file has no password, so OK empties the stored one.
    EXPECT_EQ(GlobalVar().UserPassword, "");
    EXPECT_FALSE(old->Connected());
    // Exactly one close, for the previous database; an accepted version adds no second close.
    EXPECT_EQ(events, QStringList({"close"}));
    const TConnInfoPtr entry = FindFileConnInfo(path("product.qpw"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(CurConnInfo(), entry);
    EXPECT_TRUE(entry->Connected());
    // RecordHistory marks the new entry as remembered.
    EXPECT_TRUE(entry->RecordHistory);
    EXPECT_TRUE(entry->DBInfo.SqliteFormat);
}

TEST_F(DBConfigDialogTest, OkOnAServerKeepsThePasswordAndRemembersTheServer) {
    showDialog();
    enterServer("db-host", "docs", "sa", "pw");
    click("btnok");
    EXPECT_TRUE(recorder->boxes().isEmpty());
    ASSERT_TRUE(CurConnInfo());
    EXPECT_EQ(CurConnInfo()->DBInfo.ServerName, "db-host");
    EXPECT_EQ(CurConnInfo()->DBInfo.DBName, "docs");
    EXPECT_EQ(CurConnInfo()->DBInfo.Port, 1500);
    EXPECT_TRUE(CurConnInfo()->RecordHistory);
    // For a server the typed password becomes the stored one.
    EXPECT_EQ(GlobalVar().UserPassword, "pw");
    EXPECT_EQ(CountConnInfo(false), 1);

    // The same server with another database: still one entry.
    dialog.reset();
    showDialog();
    EXPECT_EQ(edit("EdtDBName")->text(), "docs");
    edit("EdtDBName")->setText("other");
    edit("Edtpassword")->setText("pw");
    click("btnok");
    // The same server with another database updates the one entry instead of adding a second.
    EXPECT_EQ(CountConnInfo(false), 1);
    EXPECT_EQ(CurConnInfo()->DBInfo.DBName, "other");
}

TEST_F(DBConfigDialogTest, EnterInThePasswordBoxIsOkOnce) {
    showDialog();
    // Also without a default button to press.
    find<QPushButton>("btnok")->setDefault(false);
    find<QPushButton>("btnok")->setAutoDefault(false);
    enterServer("db-host", "docs", "sa", "");
    QTest::keyClicks(edit("Edtpassword")->edit(), "pw");
    QTest::keyClick(edit("Edtpassword")->edit(), Qt::Key_Return);
    // One open proves OK ran once, not once for the key and again for a default button.
    EXPECT_EQ(server.Opens, 1);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    ASSERT_TRUE(CurConnInfo());
    EXPECT_EQ(GlobalVar().UserPassword, "pw");
}

TEST_F(DBConfigDialogTest, AFailedLoginKeepsTheDialogOpenWithTheFocusOnThePassword) {
    server.Refuse = true;
    showDialog();
    enterServer("db-host", "docs", "sa", "wrong");
    // The focus starts on OK so the test can see the failed login move it back to the password
    // box.
    find<QPushButton>("btnok")->setFocus();
    click("btnok");
    EXPECT_EQ(boxTexts(), QStringList({"Failed [db-host.docs] Login failed for user 'sa'."}));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->focusWidget(), edit("Edtpassword")->edit());
    EXPECT_FALSE(CurConnInfo());
    // OK clears DialogCanceled even when the open fails, while the stored password stays "before".
    EXPECT_FALSE(GeneralVar().DialogCanceled);
    EXPECT_EQ(GlobalVar().UserPassword, "before");
    // The server stays in the history, not to be reopened at the next start.
    TDBInfo d;
    d.DBType = dbtSQLServer;
    d.ServerName = "db-host";
    // The server is looked up by type and name only.
    const TConnInfoPtr entry = FindConnInfo(d);
    ASSERT_TRUE(entry);
    // The entry stays remembered but is not marked to reopen at the next start.
    EXPECT_FALSE(entry->ActiveWhenExit);

    // A second try with the right password succeeds.
    server.Refuse = false;
    edit("Edtpassword")->setText("right");
    click("btnok");
    // The retry reuses the same pool entry instead of adding one.
    EXPECT_EQ(CurConnInfo(), entry);
}

TEST_F(DBConfigDialogTest, OkOnAMissingFileFailsAndMakesNoFile) {
    showDialog();
    enterFile(path("missing.qpw"));
    click("btnok");
    EXPECT_EQ(boxTexts(), QStringList({"Missing: " + path("missing.qpw")}));
    EXPECT_FALSE(QFile::exists(path("missing.qpw")));
    EXPECT_TRUE(dialog->isVisible());
    // The focus returns to the path box so the path can be corrected.
    EXPECT_EQ(dialog->focusWidget(), serverBox());
    EXPECT_FALSE(CurConnInfo());
}

TEST_F(DBConfigDialogTest, AFileWithoutFoldersIsRefusedAndDisconnected) {
    MakeForeignFile(path("foreign.db"));
    showDialog();
    enterFile(path("foreign.db"));
    click("btnok");
    EXPECT_EQ(boxTexts(), QStringList({"Not a product database"}));
    EXPECT_EQ(recorder->boxes().first().icon, MsgIcon::Error);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(CurConnInfo());
    // The refused file remains remembered, but its connection is closed.
    const TConnInfoPtr entry = FindFileConnInfo(path("foreign.db"));
    ASSERT_TRUE(entry);
    EXPECT_FALSE(entry->Connected());
    EXPECT_EQ(GlobalVar().UserPassword, "before");
}

struct VersionCase {
    const char* label;
    QString version;
    bool accepted;
    QStringList boxes;
    // The expected hook events: "close" per database closed, plus the upgrade dialog for an old
    // version.
    QStringList events;
};

class DBConfigVersionTest : public DBConfigDialogTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(DBConfigVersionTest, TheVersionDecidesWhetherTheDatabaseBecomesCurrent) {
    const VersionCase& c = GetParam();
    MakeProductFile(path("product.qpw"), c.version);
    showDialog();
    enterFile(path("product.qpw"));
    click("btnok");

    // The dialog is accepted even when the version is refused; only the current connection shows
    // the difference.
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(boxTexts(), c.boxes);
    EXPECT_EQ(events, c.events);
    const TConnInfoPtr entry = FindFileConnInfo(path("product.qpw"));
    ASSERT_TRUE(entry);
    // Only an accepted version makes the entry current.
    EXPECT_EQ(CurConnInfo() == entry, c.accepted);
    // A refused database stays open until it is opened again or the console ends.
    EXPECT_TRUE(entry->Connected());
}

INSTANTIATE_TEST_SUITE_P(
    Versions, DBConfigVersionTest,
    ::testing::Values(VersionCase{"Current", "10.2", true, {}, {"close"}},
                      VersionCase{"Between", "10.25", true, {}, {"close"}},
                      VersionCase{"NewestAccepted", "10.3", true, {}, {"close"}},
                      VersionCase{"Newer", "10.31", false, {"Too new"}, {"close", "close"}},
                      VersionCase{"Older", "10.19", false, {"Too old"}, {"close", "close", "upgrade after 1 box(es)"}}),
    [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------------------------------------------
// Cancel

TEST_F(DBConfigDialogTest, CancelClosesAndLeavesDialogCanceledAsItWas) {
    MakeProductFile(path("product.qpw"), "10.2");
    // Both starting values are tried, to show that cancel neither sets nor clears the flag.
    for (const bool canceled : {true, false}) {
        GeneralVar().DialogCanceled = canceled;
        // A new dialog each round, since the previous one was closed by cancel.
        dialog.reset();
        showDialog();
        enterFile(path("product.qpw"));
        click("btncancel");
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        EXPECT_EQ(GeneralVar().DialogCanceled, canceled);
    }
    showDialog();
    // Escape rejects like Cancel.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(CurConnInfo());
    // Cancel opens nothing, remembers nothing, closes nothing and shows no box; only pool entry
    // zero remains.
    EXPECT_EQ(DBPool().size(), 1);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(recorder->boxes().isEmpty());
}

} // namespace
