// The connection dialog on real SQLite files, and on a stand-in SQL Server that answers like a product database.
#include "common/ChooserBoxes.h"
#include "common/DbTestEnv.h"
#include "common/FormsFile.h"
#include "common/MsgRecorder.h"
#include "common/StallingProxy.h"
#include "common/TestEnv.h"
#include "db/DBConnPoolFunc.h"
#include "db/DbBackend.h"
#include "i18n/LanStr.h"
#include "schema/DBSchema.h"
#include "schema/ui/pas_DBConfig.h"
#include "support/Cipher.h"
#include "support/ui/LabeledEdit.h"
#include "support/ui/MyControls.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTest>

namespace {

// Texts that tell which message a box showed.
void LoadTestTexts() {
    // Each pair maps a language-string key to a short text. The dialog fills the %s markers, so
    // the expected texts below show the database type, name, server, port and cause in their
    // place.
    const QList<std::pair<QString, QString>> texts = {
        {"TestConnectionSuccess", "Test passed"},
        {"NotaValidDatabase", "Not a product database"},
        {"DBOldVersion", "Too old"},
        {"DBNewVersion", "Too new"},
        {"FileNotFound", "Missing: %s"},
        {"ConnectServerFailed", "Failed [%s %s %s:%s] %s"},
        {"ConnectFileFailed", "Failed [%s] %s"},
        {"ConnectCauseLoginRefused", "wrong login"},
        {"ConnectCauseNotSQLite", "no SQLite file"},
    };
    // TearDown clears these again with SetLanguageStrs({}).
    UseTestTexts(texts);
}

// Makes an SQLite file with the product's tables of a file database, the root folder row and the version mark.
void MakeProductFile(const QString& file, const QString& version) {
    TDBInfo d;
    d.DBType = dbtAccess;
    d.SqliteFormat = true;
    d.DBName = file;
    auto c = std::make_shared<TConnInfo>();
    QString error;
    // MustExist false lets OpenDB make the file. An ASSERT inside a void helper ends only the
    // helper, so the calling test goes on and fails later.
    ASSERT_TRUE(OpenDB(c, d, {.SkipLookups = true, .MustExist = false}, error)) << error.toStdString();
    // Tables marked ServerOnly are left out of a file database.
    for (const TTableDef& t : ProductTables())
        if (!t.ServerOnly)
            ExecSQLText(*c, CreateTableStatement(t, *c), false);
    // Folder 0 is the root. The fixture's SQL Server rule shows the version check reading folder
    // 0's row, so this row goes in before UpdateDBVer writes the mark.
    ExecSQLText(*c,
                "insert into folders (folderid,flevel,foldername,fatherfolderid,createddate,createdtime,updateddate,"
                "updatedtime,mindex,foldertype,foldervisible,iconid,recycled) values (0,0,'root',-1,0,0,0,0,0,0,1,0,0)",
                false);
    UpdateDBVer(*c, version);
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
    ASSERT_TRUE(OpenDB(c, d, {.SkipLookups = true, .MustExist = false}, error)) << error.toStdString();
    // One unrelated table makes a valid SQLite file without the folders table the dialog checks
    // for.
    ExecSQLText(*c, "create table notes (id integer)", false);
    c->Close();
}

// ChooserBoxes supplies the helpers that find, fill and click the dialog's controls; window()
// tells them which widget to search.
class DBConfigDialogTest : public TestEnv, protected ChooserBoxes {
protected:
    QWidget* window() const override { return dialog.get(); }
    void SetUp() override {
        TestEnv::SetUp();
        InitDBPool();
        LoadTestTexts();
        forms.use(path("none.ini"));
        SetMainFormReady(false);
        // DBConfigHooks() is global. The hooks set here capture this fixture, so the saved copy is
        // put back in TearDown.
        FSavedHooks = DBConfigHooks();
        // Closing is logged and then passed on to the saved hook, so the connection really closes.
        DBConfigHooks().CloseDatabase = [this] {
            events.append("close");
            FSavedHooks.CloseDatabase();
        };
        // No upgrade dialog opens. The log entry records the file, how many boxes were shown
        // before it and the password it got.
        DBConfigHooks().OpenUpgradeDialog = [this](const TDBInfo& d, const QString& password) {
            events.append(QStringLiteral("upgrade of %1 after %2 box(es), password \"%3\"")
                              .arg(QFileInfo(d.DBName).fileName())
                              .arg(recorder->boxes().size())
                              .arg(password));
        };
        // Files open on the real engine; SQL Server answers as a product database of the current version.
        TDbResult mark;
        // The dialog's version query is answered with one row whose folderauthor column holds
        // "10.2", encrypted as the product stores it.
        mark.Columns = QStringList{QStringLiteral("folderauthor")};
        mark.Rows.append(QVariantList{StrEncrypt(QStringLiteral("10.2"))});
        sqlServer.log->rules = {{QStringLiteral("from folders where folderid=0"), mark}};
        // Listing folders among the tables matters: a database without it is refused, as the
        // foreign-file test shows.
        sqlServer.log->tables = {QStringLiteral("folders"), QStringLiteral("documents")};
        recorder = std::make_unique<MsgRecorder>();
    }
    void TearDown() override {
        // The dialog is destroyed first, while the recorder, the pool and this test's hooks still
        // exist.
        dialog.reset();
        recorder.reset();
        FreeDBPool();
        DBConfigHooks() = FSavedHooks;
        SetLanguageStrs({});
        SetMainFormReady(false);
        TestEnv::TearDown();
    }

    void showDialog() {
        // A test may make the dialog itself first, as the preset test does; that dialog is then
        // the one shown.
        if (!dialog)
            dialog = std::make_unique<TfrmDBConfig>();
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    // A SQL Server database on port 1500.
    void enterServer(const QString& name, const QString& db, const QString& user, const QString& password) {
        TDBInfo d;
        d.ServerName = name;
        d.DBName = db;
        d.UserName = user;
        d.UserPassword = password;
        // The port goes in as text, as typed into the port box.
        ChooserBoxes::enterServer(TDatabaseChooser::scSQLServer, d, "1500");
    }

    std::unique_ptr<TfrmDBConfig> dialog;
    std::unique_ptr<MsgRecorder> recorder;
    FormsFileScope forms;
    TRecordingScope sqlServer;
    QStringList events;

private:
    TDBConfigHooks FSavedHooks;
};

// ---------------------------------------------------------------------------------------------------------------
// The window

TEST_F(DBConfigDialogTest, ShowsTheLoginWindowWithTheFocusInThePasswordBox) {
    showDialog();
    EXPECT_EQ(dialog->objectName(), "frmDBConfig");
    EXPECT_EQ(dialog->windowTitle(), "Login");
    EXPECT_EQ(dialog->serverChoice(), TDatabaseChooser::scSQLServer);
    EXPECT_TRUE(find<QPushButton>("btnok")->isDefault());
    EXPECT_FALSE(find<QLabel>("imgBanner")->pixmap().isNull());
    // Equal minimum and maximum sizes mean the user cannot resize the dialog; its size follows
    // only the server type.
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    // A file needs fewer boxes than a server: the dialog takes the room its type needs, nothing more.
    const auto heightFor = [this](TDatabaseChooser::TServerChoice choice) {
        chooseType(choice);
        // The layouts settle: each has done what the boxes shown and hidden ask of it, the innermost first, and the
        // dialog has the size that they give it.
        EXPECT_TRUE(QTest::qWaitFor([this] {
            // The pass repeats until no layout has anything left to redo and the dialog has taken
            // its size hint.
            const QList<QLayout*> layouts = dialog->findChildren<QLayout*>();
            bool redone = false;
            for (auto layout = layouts.crbegin(); layout != layouts.crend(); ++layout)
                redone = (*layout)->activate() || redone;
            return !redone && dialog->size() == dialog->sizeHint();
        }));
        return dialog->height();
    };
    const int serverHeight = heightFor(TDatabaseChooser::scSQLServer);
    // An SQLite file needs clearly less height than a server; a MySQL server needs the same height
    // as SQL Server.
    EXPECT_LT(heightFor(TDatabaseChooser::scSQLiteFile), serverHeight - 40);
    EXPECT_EQ(heightFor(TDatabaseChooser::scMySQL), serverHeight);
    // The tab order runs from the type box down through the boxes to the buttons, with Test last.
    EXPECT_EQ(tabOrder(), QStringList({"cbServerType", "EdtServerName", "btnBrowse", "EdtDBName", "edtPort",
                                       "EdtUserName", "Edtpassword", "btnok", "btncancel", "btnTest"}));
    // Nothing remembered: the server is usually known, the password never.
    EXPECT_EQ(dialog->focusWidget(), edit("Edtpassword")->edit());
    // Test tries the typed database and leaves the dialog open.
    enterFile(path("missing.qpw"));
    // The message is the same one OK gives on a missing file, below; the file is reported, not
    // made.
    click("btnTest");
    EXPECT_EQ(recorder->texts(), QStringList({"Missing: " + path("missing.qpw")}));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(QFile::exists(path("missing.qpw")));
}

TEST_F(DBConfigDialogTest, IsCentredOnTheScreenOnlyWhileTheMainWindowIsNotReady) {
    for (const bool ready : {false, true}) {
        // The dialog reads the main form's readiness when it is made, so each round builds a new
        // one after setting it: the tag is 9 while not ready and 0 once ready.
        SetMainFormReady(ready);
        TfrmDBConfig d;
        EXPECT_EQ(d.property("tag").toInt(), ready ? 0 : 9) << ready;
    }
}

TEST_F(DBConfigDialogTest, TheChineseFormsFileTranslatesIt) {
    // QPW_SOURCE_DIR points at the source tree, so the forms file in the program's resources is
    // used as it is.
    forms.use(QStringLiteral(QPW_SOURCE_DIR "/resources/Language/SimplifiedChinese.ini"));
    TfrmDBConfig chinese;
    EXPECT_EQ(chinese.windowTitle(), QString::fromUtf16(u"登录"));
    EXPECT_EQ(chinese.findChild<QPushButton*>("btncancel")->text(), QString::fromUtf16(u"取消(&C)"));
    EXPECT_EQ(chinese.findChild<TLabeledEdit*>("Edtpassword")->labelText(), QString::fromUtf16(u"密码："));
    EXPECT_EQ(chinese.findChild<QComboBox*>("cbServerType")->itemText(2), QString::fromUtf16(u"SQLite 数据库文件"));
}

// ---------------------------------------------------------------------------------------------------------------
// OK

TEST_F(DBConfigDialogTest, APresetFileIsOpenedWithOk) {
    MakeProductFile(path("product.qpw"), "10.2");
    MakeProductFile(path("other.qpw"), "10.2");
    // Without the preset, product.qpw in the history would be the dialog's file; the preset must
    // win over it.
    AddFileHistory(path("product.qpw"), false);
    dialog = std::make_unique<TfrmDBConfig>();
    // The preset is given before showDialog, which reuses this dialog, and switches it to the
    // SQLite file type.
    dialog->presetSQLiteFile(path("other.qpw"));
    showDialog();
    EXPECT_EQ(dialog->serverChoice(), TDatabaseChooser::scSQLiteFile);
    click("btnok");
    ASSERT_TRUE(CurConnInfo());
    EXPECT_EQ(CurConnInfo()->DBInfo.DBName, path("other.qpw"));
}

TEST_F(DBConfigDialogTest, OkOpensACurrentDatabaseAndRemembersIt) {
    MakeProductFile(path("old.qpw"), "10.2");
    MakeProductFile(path("product.qpw"), "10.2");
    TDBInfo previous;
    previous.DBName = path("old.qpw");
    previous.SqliteFormat = true;
    // An open current database, so the test can see OK close it.
    CurConnInfo() = AddConnInfo(previous, false);
    QString error;
    ASSERT_TRUE(OpenDB(CurConnInfo(), previous, {.RecordHistory = true}, error)) << error.toStdString();
    // Kept to check, after OK, that the previous connection is no longer connected.
    const TConnInfoPtr old = CurConnInfo();

    showDialog();
    enterFile(path("product.qpw"));
    click("btnok");

    EXPECT_TRUE(recorder->boxes().isEmpty()) << recorder->texts().join("|").toStdString();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dialog->okPressed());
    // A file opens without a password and gives an empty string; std::nullopt means nothing was
    // opened.
    EXPECT_EQ(dialog->openedWithPassword(), QString(""));
    EXPECT_FALSE(old->Connected());
    // Exactly one close, for the previous current database.
    EXPECT_EQ(events, QStringList({"close"}));
    const TConnInfoPtr entry = FindFileConnInfo(path("product.qpw"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(CurConnInfo(), entry);
    EXPECT_TRUE(entry->Connected());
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
    EXPECT_EQ(dialog->openedWithPassword(), QString("pw"));
    // Server, database and user make one history entry.
    EXPECT_EQ(CountConnInfo(false), 1);

    // The same server with another database: still one entry.
    dialog.reset();
    showDialog();
    EXPECT_EQ(edit("EdtDBName")->text(), "docs");
    edit("EdtDBName")->setText("other");
    edit("Edtpassword")->setText("pw");
    click("btnok");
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
    // Exactly one open call: Return accepts once, not once through the box and again through a
    // button.
    EXPECT_EQ(std::count_if(sqlServer.log->calls.cbegin(), sqlServer.log->calls.cend(),
                            [](const TRecordingBackend::Call& call) { return call.sql == "<open>"; }),
              1);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    ASSERT_TRUE(CurConnInfo());
    EXPECT_EQ(dialog->openedWithPassword(), QString("pw"));
}

TEST_F(DBConfigDialogTest, AFailedLoginKeepsTheDialogOpenWithTheFocusOnThePassword) {
    // The backend refuses the login and gives the server text that is checked below as the box's
    // details.
    sqlServer.log->refuseOpen = true;
    showDialog();
    enterServer("db-host", "docs", "sa", "wrong");
    // Focus is moved to OK first, so the check below shows that the dialog puts it back on the
    // password box.
    find<QPushButton>("btnok")->setFocus();
    click("btnok");
    // One sentence about the database and the cause; the server's words only behind the box's details.
    EXPECT_EQ(recorder->texts(), QStringList({"Failed [SQL Server docs db-host:1500] wrong login"}));
    EXPECT_EQ(recorder->boxes().value(0).details, "[FreeTDS][SQL Server]Login failed for user 'sa'.");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->focusWidget(), edit("Edtpassword")->edit());
    EXPECT_FALSE(CurConnInfo());
    EXPECT_TRUE(dialog->okPressed());
    // OK was pressed but nothing opened, so there is no password to report.
    EXPECT_EQ(dialog->openedWithPassword(), std::nullopt);
    // The server stays in the history, not to be reopened at the next start.
    TDBInfo d;
    d.DBType = dbtSQLServer;
    d.ServerName = "db-host";
    const TConnInfoPtr entry = FindConnInfo(d);
    ASSERT_TRUE(entry);
    EXPECT_FALSE(entry->ActiveWhenExit);

    // A second try with the right password succeeds.
    sqlServer.log->refuseOpen = false;
    edit("Edtpassword")->setText("right");
    click("btnok");
    EXPECT_EQ(CurConnInfo(), entry);
}

TEST_F(DBConfigDialogTest, OkOnAMissingFileFailsAndMakesNoFile) {
    showDialog();
    enterFile(path("missing.qpw"));
    click("btnok");
    EXPECT_EQ(recorder->texts(), QStringList({"Missing: " + path("missing.qpw")}));
    EXPECT_FALSE(QFile::exists(path("missing.qpw")));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->focusWidget(), serverBox());
    EXPECT_FALSE(CurConnInfo());
}

TEST_F(DBConfigDialogTest, AFileWithoutFoldersIsRefusedAndDisconnected) {
    MakeForeignFile(path("foreign.db"));
    showDialog();
    enterFile(path("foreign.db"));
    click("btnok");
    EXPECT_EQ(recorder->texts(), QStringList({"Not a product database"}));
    // The refusal is an error box, not a warning.
    EXPECT_EQ(recorder->boxes().first().icon, MsgIcon::Error);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(CurConnInfo());
    const TConnInfoPtr entry = FindFileConnInfo(path("foreign.db"));
    ASSERT_TRUE(entry);
    // The file was opened to be checked and is disconnected on refusal; its history entry stays.
    EXPECT_FALSE(entry->Connected());
    EXPECT_EQ(dialog->openedWithPassword(), std::nullopt);
}

// A MariaDB server that stops answering after the login: the dialog shows the time-out's message and stays open
// for another try, instead of freezing.
TEST_F(DBConfigDialogTest, AServerThatStopsAnsweringEndsInTheTimeOutsMessage) {
    const auto server = MariaDbServer();
    // This test runs only when QPW_TEST_MARIADB names a server. In CI a missing server is a
    // failure; elsewhere it is a skip.
    if (!server) {
        if (qEnvironmentVariableIsSet("CI"))
            FAIL() << "QPW_TEST_MARIADB is not set: the MariaDB tests cannot run";
        GTEST_SKIP() << "no MariaDB server (QPW_TEST_MARIADB)";
    }
    // A two-second query time-out holds for this test only; the message below names it as "2 s".
    const TQueryTimeoutScope timeout(2);
    // The relay forwards to the real server and stops answering after the login, so only the
    // time-out can end the wait.
    TStallingProxy relay(server->Host, server->Port, TStallingProxy::AfterLogin);
    showDialog();
    TDBInfo d;
    d.ServerName = "127.0.0.1";
    d.DBName = "information_schema";
    d.UserName = server->User;
    d.UserPassword = server->Password;
    // The dialog connects through the relay's port, not the server's own.
    ChooserBoxes::enterServer(TDatabaseChooser::scMySQL, d, QString::number(relay.port()));
    click("btnok");
    ASSERT_EQ(recorder->texts().size(), 1);
    EXPECT_EQ(recorder->texts().first(), QString("Failed [MySQL information_schema 127.0.0.1:%1] the server did not "
                                                 "answer within the time-out \"QueryTimeout\" (2 s), so the request "
                                                 "was given up.")
                                             .arg(relay.port()));
    EXPECT_FALSE(recorder->boxes().first().details.isEmpty());
    EXPECT_EQ(recorder->boxes().first().icon, MsgIcon::Error);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(CurConnInfo());
    // The relay must not have hung up yet, which shows the dialog gave up on its time-out and not
    // on a closed connection.
    EXPECT_FALSE(relay.hungUp()) << "the window waited until the server hung up";
}

// One version mark and what it should lead to: whether the database becomes current, the message
// texts shown and the hook calls made.
struct VersionCase {
    const char* label;
    QString version;
    bool accepted;
    QStringList boxes;
    QStringList events;
};

class DBConfigVersionTest : public DBConfigDialogTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(DBConfigVersionTest, TheVersionDecidesWhetherTheDatabaseBecomesCurrent) {
    const VersionCase& c = GetParam();
    // The files differ only in their version mark, so each outcome comes from the version alone.
    MakeProductFile(path("product.qpw"), c.version);
    showDialog();
    enterFile(path("product.qpw"));
    click("btnok");

    // The dialog closes as accepted even when the version is refused.
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(recorder->texts(), c.boxes);
    EXPECT_EQ(events, c.events);
    const TConnInfoPtr entry = FindFileConnInfo(path("product.qpw"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(CurConnInfo() == entry, c.accepted);
    // A refused database stays open until it is opened again or the console ends.
    EXPECT_TRUE(entry->Connected());
}

// Versions from 10.2 through 10.3 are taken. 10.31 is too new. 10.19 is too old and leads to the
// upgrade dialog after its one box, with the empty password of a file. Each refused version logs a
// second close.
INSTANTIATE_TEST_SUITE_P(Versions, DBConfigVersionTest,
                         ::testing::Values(VersionCase{"Current", "10.2", true, {}, {"close"}},
                                           VersionCase{"Between", "10.25", true, {}, {"close"}},
                                           VersionCase{"NewestAccepted", "10.3", true, {}, {"close"}},
                                           VersionCase{"Newer", "10.31", false, {"Too new"}, {"close", "close"}},
                                           VersionCase{"Older",
                                                       "10.19",
                                                       false,
                                                       {"Too old"},
                                                       {"close", "close",
                                                        "upgrade of product.qpw after 1 box(es), password \"\""}}),
                         [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------------------------------------------
// Cancel

TEST_F(DBConfigDialogTest, CancelAndEscapeCloseWithoutOpeningAnything) {
    MakeProductFile(path("product.qpw"), "10.2");
    // Each round makes a new dialog, since the previous one was closed.
    for (const bool escape : {false, true}) {
        dialog.reset();
        showDialog();
        enterFile(path("product.qpw"));
        if (escape)
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
        else
            click("btncancel");
        EXPECT_FALSE(dialog->isVisible()) << escape;
        EXPECT_EQ(dialog->result(), QDialog::Rejected) << escape;
        EXPECT_FALSE(dialog->okPressed()) << escape;
        EXPECT_EQ(dialog->openedWithPassword(), std::nullopt) << escape;
    }
    // Neither way opened a database, showed a box or ran the close hook.
    EXPECT_FALSE(CurConnInfo());
    EXPECT_EQ(DBPool().size(), 1);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(recorder->boxes().isEmpty());
}

} // namespace
