// The database chooser that the connection and creation dialogs hold: its boxes per type, the remembered
// databases, the description it gives, the file button, Enter in the password box and Test, on real SQLite files
// and the real MariaDB server.
#include "db/ui/DatabaseChooser.h"
#include "common/ChooserBoxes.h"
#include "common/DbTestEnv.h"
#include "common/FormsFile.h"
#include "common/MsgRecorder.h"
#include "db/DBConnPoolFunc.h"
#include "i18n/LanStr.h"
#include "support/ui/LabeledEdit.h"
#include "support/ui/MyControls.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

using Choice = TDatabaseChooser::TServerChoice;

// Texts that tell which message a box showed.
void LoadTestTexts() {
    // Short texts stand in for the message keys the chooser looks up, and each %s slot shows which
    // values it fills in. ConnectServerFailed takes five: provider, database, server, port and the
    // cause text.
    const QList<std::pair<QString, QString>> texts = {
        {"TestConnectionSuccess", "Test passed"},
        {"FileNotFound", "Missing: %s"},
        {"ConnectServerFailed", "Failed [%s %s %s:%s] %s"},
        {"ConnectFileFailed", "Failed [%s] %s"},
        {"ConnectCauseLoginRefused", "wrong login"},
        {"ConnectCauseNotSQLite", "no SQLite file"},
        {"FileWillBeCreated", "Will make: %s"},
    };
    UseTestTexts(texts);
}

// The chooser in a window of its own ("Host"), shown as the dialogs show it.
template <class Base> class ChooserFixture : public Base, protected ChooserBoxes {
protected:
    // Hands the host dialog to ChooserBoxes as the window it works on.
    QWidget* window() const override { return host.get(); }
    void SetUp() override {
        Base::SetUp();
        // When the base fixture skipped or failed, this returns early and leaves host and chooser
        // null.
        if (this->IsSkipped() || this->HasFatalFailure())
            return;
        LoadTestTexts();
        // The hooks are global, so they are saved here and restored in TearDown. That keeps a
        // replaced file dialog from leaking into the next test.
        FSavedHooks = DatabaseChooserHooks();
        host = std::make_unique<QDialog>();
        // "Host" is the section name a forms file uses to reach this dialog's widgets, as the
        // translation test shows.
        host->setObjectName("Host");
        // The host parents the chooser, so resetting host deletes it too; that is why chooser is a
        // plain pointer.
        chooser = new TDatabaseChooser(host.get());
        chooser->setObjectName("qt_databaseChooser");
        (new QVBoxLayout(host.get()))->addWidget(chooser);
        recorder = std::make_unique<MsgRecorder>();
    }
    void TearDown() override {
        // The dialog, and the chooser with it, is destroyed before the recorder and before the
        // hooks and language strings are restored.
        host.reset();
        recorder.reset();
        DatabaseChooserHooks() = FSavedHooks;
        // Empties the language strings so that one test's texts do not carry into the next.
        SetLanguageStrs({});
        Base::TearDown();
    }

    // Call this only after a test has set its history, presets and file use, because reload()
    // reads the remembered databases at this moment.
    void show() {
        host->show();
        chooser->reload();
        // Focus and visibility checks need the window to be actually exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }

    std::unique_ptr<QDialog> host;
    TDatabaseChooser* chooser = nullptr;
    std::unique_ptr<MsgRecorder> recorder;

private:
    TDatabaseChooserHooks FSavedHooks;
};

using DatabaseChooserTest = ChooserFixture<PoolTestEnv>;

// ---------------------------------------------------------------------------------------------------------------
// The boxes

TEST_F(DatabaseChooserTest, StartsOnSQLServerWithAMaskedPasswordAndTheUsualPort) {
    // No history exists yet, so this is the chooser's empty starting state.
    show();
    auto* types = find<QComboBox>("cbServerType");
    // Exactly three types are offered: the two servers and the SQLite file.
    ASSERT_EQ(types->count(), 3);
    EXPECT_EQ(types->currentText(), "MS SQL Server");
    EXPECT_EQ(types->itemText(1), "MySQL / MariaDB");
    EXPECT_EQ(types->itemText(2), "SQLite file");
    EXPECT_EQ(find<QGroupBox>("gbSQLServer")->title(), "MS SQL Server");
    for (const auto& [name, label] : {std::pair{"EdtDBName", "Database:"}, std::pair{"edtPort", "Port:"},
                                      std::pair{"EdtUserName", "User:"}, std::pair{"Edtpassword", "Password:"}}) {
        EXPECT_EQ(edit(name)->labelText(), label);
        EXPECT_TRUE(edit(name)->isVisible()) << name;
    }
    EXPECT_EQ(find<QLabel>("lblServerName")->text(), "Server:");
    EXPECT_EQ(edit("Edtpassword")->edit()->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(find<QPushButton>("btnBrowse")->isVisible());
    // With nothing remembered, the server box has no completer.
    EXPECT_EQ(serverBox()->completer(), nullptr);
    EXPECT_EQ(edit("edtPort")->text(), "1433");
    EXPECT_EQ(serverBox()->currentText(), "");
}

struct FocusCase {
    const char* label;
    bool passwordFirst;
    bool remembered; // a server of the type is remembered
    const char* focused;
};

class DatabaseChooserFocusTest : public DatabaseChooserTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(DatabaseChooserFocusTest, TheFocusGoesToTheFirstBoxToFill) {
    // Remembering one SQL Server makes show() fill the server box, which moves the first empty box
    // on to the password.
    if (GetParam().remembered) {
        TDBInfo d;
        d.DBType = dbtSQLServer;
        d.ServerName = "sql01";
        AddServerHistory(d, false);
    }
    chooser->setPasswordFirst(GetParam().passwordFirst);
    show();
    const std::string focused = GetParam().focused;
    // Focus goes to the password box when password-first is set or when a remembered server
    // already fills the server box; otherwise it goes to the empty server box.
    EXPECT_EQ(host->focusWidget(), focused == "password" ? static_cast<QWidget*>(edit("Edtpassword")->edit())
                                                         : static_cast<QWidget*>(serverBox()));
    // A file is always chosen in the file box.
    chooseType(TDatabaseChooser::scSQLiteFile);
    EXPECT_EQ(host->focusWidget(), serverBox());
}

// Only the combination of server-first and nothing remembered leaves the focus in the server box.
INSTANTIATE_TEST_SUITE_P(Cases, DatabaseChooserFocusTest,
                         ::testing::Values(FocusCase{"PasswordFirstNothingRemembered", true, false, "password"},
                                           FocusCase{"PasswordFirstRemembered", true, true, "password"},
                                           FocusCase{"ServerFirstNothingRemembered", false, false, "server"},
                                           FocusCase{"ServerFirstRemembered", false, true, "password"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(DatabaseChooserTest, TheWindowsFormsFileReachesTheBoxesAndTheTranslatedTitleComesBack) {
    // Each forms line sets Object.Property under the dialog's section; Items[1] replaces the
    // second entry of the type box.
    WriteFile(path("forms.ini"), "[Host]\n"
                                 "gbSQLServer.Caption=SQL-Server-Datenbank\n"
                                 "Edtpassword.EditLabel.Caption=Kennwort:\n"
                                 "cbServerType.Items[1]=MariaDB-Server\n");
    FormsFileScope forms(path("forms.ini"));
    // The forms texts are applied before show(), and the chooser must keep the translated SQL
    // Server title so that it can restore it later.
    ApplyFormsLanguage(host.get());
    show();
    EXPECT_EQ(edit("Edtpassword")->labelText(), "Kennwort:");
    EXPECT_EQ(find<QGroupBox>("gbSQLServer")->title(), "SQL-Server-Datenbank");
    // Another type titles the group with its own name; SQL Server gets its translated title back.
    chooseType(TDatabaseChooser::scMySQL);
    // The group title follows the chosen type's entry text, which here is the translated MariaDB
    // item.
    EXPECT_EQ(find<QGroupBox>("gbSQLServer")->title(), "MariaDB-Server");
    chooseType(TDatabaseChooser::scSQLServer);
    EXPECT_EQ(find<QGroupBox>("gbSQLServer")->title(), "SQL-Server-Datenbank");
}

TEST_F(DatabaseChooserTest, EnterInThePasswordBoxIsSignalledOnceAndGoesNoFurther) {
    show();
    QSignalSpy entered(chooser, &TDatabaseChooser::passwordEntered);
    QSignalSpy hostAccepted(host.get(), &QDialog::accepted);
    QTest::keyClicks(edit("Edtpassword")->edit(), "pw");
    EXPECT_EQ(entered.count(), 0);
    QTest::keyClick(edit("Edtpassword")->edit(), Qt::Key_Return);
    QTest::keyClick(edit("Edtpassword")->edit(), Qt::Key_Enter);
    // Return and Enter each emit passwordEntered once, so two presses give two signals. Meanwhile
    // the host dialog is never accepted and the typed text stays.
    EXPECT_EQ(entered.count(), 2);
    EXPECT_EQ(hostAccepted.count(), 0);
    EXPECT_EQ(edit("Edtpassword")->text(), "pw");
}

// ---------------------------------------------------------------------------------------------------------------
// The remembered databases

class DatabaseChooserListTest : public DatabaseChooserTest {
protected:
    // Three servers and two files are remembered with staggered times, newest first: sql-new,
    // maria, sql-old, then product.qpw and notes.txt.
    void SetUp() override {
        DatabaseChooserTest::SetUp();
        const QDateTime now = QDateTime::currentDateTime();
        remember(dbtSQLServer, "sql-old", "archive", "sa", 1433, now.addDays(-3));
        remember(dbtMySQL, "maria", "library", "root", 3307, now.addDays(-2));
        remember(dbtSQLServer, "sql-new", "docs", "admin", 1500, now.addDays(-1));
        // Only the 16 header bytes, which are enough for the header check to accept the file.
        WriteFile(path("product.qpw"), QByteArray("SQLite format 3\0", 16));
        WriteFile(path("notes.txt"), "plain text, no database");
        AddFileHistory(path("product.qpw"), false)->LastOpenTime = now.addDays(-4);
        AddFileHistory(path("notes.txt"), false)->LastOpenTime = now.addDays(-5);
    }
    static void remember(qint8 type, const QString& name, const QString& db, const QString& user, qint32 port,
                         const QDateTime& when) {
        TDBInfo d;
        d.DBType = type;
        d.ServerName = name;
        d.DBName = db;
        d.UserName = user;
        d.Port = port;
        // Every entry has a stored password, so the tests can see that choosing an entry never
        // copies it into the box.
        d.UserPassword = "stored-secret";
        AddServerHistory(d, false)->LastOpenTime = when;
    }
};

TEST_F(DatabaseChooserListTest, ListsTheServersOfTheChosenTypeMostRecentFirstAndFillsAllButThePassword) {
    show();
    // Only SQL Server entries are listed, newest first; maria is of another type.
    EXPECT_EQ(listed(), QStringList({"sql-new", "sql-old"}));
    EXPECT_EQ(serverBox()->currentText(), "sql-new");
    EXPECT_EQ(edit("EdtDBName")->text(), "docs");
    EXPECT_EQ(edit("EdtUserName")->text(), "admin");
    EXPECT_EQ(edit("edtPort")->text(), "1500");
    // The stored password is not shown, and the focus lands in the password box as the only box
    // still to fill.
    EXPECT_EQ(edit("Edtpassword")->text(), "");
    EXPECT_EQ(host->focusWidget(), edit("Edtpassword")->edit());

    // The user picks the other server: its boxes, the typed password stays.
    edit("Edtpassword")->setText("typed");
    serverBox()->setFocus();
    // Down in the server box selects the next remembered entry. That refills database, user and
    // port but leaves the typed password alone.
    QTest::keyClick(serverBox(), Qt::Key_Down);
    EXPECT_EQ(serverBox()->currentText(), "sql-old");
    EXPECT_EQ(edit("EdtDBName")->text(), "archive");
    EXPECT_EQ(edit("EdtUserName")->text(), "sa");
    EXPECT_EQ(edit("edtPort")->text(), "1433");
    EXPECT_EQ(edit("Edtpassword")->text(), "typed");
    EXPECT_EQ(host->focusWidget(), edit("Edtpassword")->edit());

    chooseType(TDatabaseChooser::scMySQL);
    EXPECT_EQ(listed(), QStringList({"maria"}));
    // Switching type clears the password box.
    EXPECT_EQ(edit("Edtpassword")->text(), ""); // the password of another server's login is gone
    EXPECT_EQ(find<QGroupBox>("gbSQLServer")->title(), "MySQL / MariaDB");
    EXPECT_EQ(edit("EdtDBName")->text(), "library");
    EXPECT_EQ(edit("EdtUserName")->text(), "root");
    EXPECT_EQ(edit("edtPort")->text(), "3307");
}

TEST_F(DatabaseChooserListTest, ForSQLiteFilesListsTheirPathsAndAsksForAFileOnly) {
    show();
    chooseType(TDatabaseChooser::scSQLiteFile);
    // The text file is remembered too, but it is no SQLite file.
    EXPECT_EQ(listed(), QStringList({path("product.qpw")}));
    EXPECT_EQ(serverBox()->currentText(), path("product.qpw"));
    EXPECT_TRUE(find<QPushButton>("btnBrowse")->isVisible());
    EXPECT_TRUE(find<QLabel>("lblFileName")->isVisible());
    // In file mode a file label replaces the server label, and the login boxes are hidden.
    EXPECT_FALSE(find<QLabel>("lblServerName")->isVisible());
    for (const char* name : {"EdtDBName", "edtPort", "EdtUserName", "Edtpassword"}) {
        EXPECT_FALSE(edit(name)->isVisible()) << name;
    }
    EXPECT_EQ(find<QGroupBox>("gbSQLServer")->title(), "SQLite file");

    chooseType(TDatabaseChooser::scSQLServer);
    EXPECT_EQ(listed(), QStringList({"sql-new", "sql-old"}));
    EXPECT_TRUE(edit("Edtpassword")->isVisible());
    EXPECT_FALSE(find<QPushButton>("btnBrowse")->isVisible());
    EXPECT_EQ(find<QGroupBox>("gbSQLServer")->title(), "MS SQL Server");
}

TEST_F(DatabaseChooserListTest, ANewDatabaseFileStartsWithANameNoFileHas) {
    // HOME points into the test directory so that the proposed name is built there. The existing
    // file in Documents must not be proposed, since the check below expects a path with no file
    // behind it.
    setEnv("HOME", path("home"));
    QDir().mkpath(path("home/Documents"));
    WriteFile(path("home/Documents/Paperwell.qpw"), "");
    chooser->setFileUse(TDatabaseChooser::fuCreate);
    show();
    chooseType(TDatabaseChooser::scSQLiteFile);
    EXPECT_EQ(listed(), QStringList({path("product.qpw")})); // still offered
    // In create mode the file box shows a fresh name instead of the first remembered file, which
    // still stays in the list.
    EXPECT_EQ(serverBox()->currentText(), NewDatabaseFileName());
    EXPECT_TRUE(serverBox()->currentText().startsWith(path("home/"))) << qPrintable(serverBox()->currentText());
    EXPECT_TRUE(serverBox()->currentText().endsWith(".qpw"));
    EXPECT_FALSE(QFile::exists(serverBox()->currentText()));
    // Test says the file will be made, and makes nothing.
    chooser->TestConnection();
    // For a file still to be created, Test only reports the path in an information box and leaves
    // the disk untouched.
    EXPECT_EQ(recorder->texts(), QStringList({"Will make: " + serverBox()->currentText()}));
    EXPECT_EQ(recorder->boxes()[0].icon, MsgIcon::Information);
    EXPECT_FALSE(QFile::exists(serverBox()->currentText()));
}

TEST_F(DatabaseChooserListTest, ADatabaseClosedLaterIsListedFirst) {
    TDBInfo d;
    d.DBType = dbtSQLServer;
    d.ServerName = "sql-old";
    // Closing the entry found for this server stamps its last use with the current time, which is
    // newer than the day-old sql-new.
    FindConnInfo(d)->Close(); // its time of use is now
    show();
    EXPECT_EQ(listed(), QStringList({"sql-old", "sql-new"}));
}

// Pool entry zero is the working connection. When it names a server of the chosen type, it is
// listed ahead of the remembered entries, even when the server name repeats.
TEST_F(DatabaseChooserListTest, PoolEntryZeroIsListedWhenATestPointedItAtAServerOfTheType) {
    WorkConnInfo()->DBInfo.DBType = dbtMySQL;
    WorkConnInfo()->DBInfo.ServerName = "maria";
    WorkConnInfo()->DBInfo.DBName = "tried";
    show();
    chooseType(TDatabaseChooser::scMySQL);
    EXPECT_EQ(listed(), QStringList({"maria", "maria"}));
    // Each list item carries its pool entry, so the first item is entry zero and its database name
    // fills the box.
    EXPECT_EQ(serverBox()->MyGetItemData(0), WorkConnInfo().get());
    EXPECT_EQ(edit("EdtDBName")->text(), "tried");
}

TEST_F(DatabaseChooserListTest, APresetFileIsShownInsteadOfTheFirstRemembered) {
    // A preset file switches the chooser to the file type and shows the path even though it is not
    // remembered.
    chooser->presetFile(path("other.qpw"));
    show();
    EXPECT_EQ(chooser->serverChoice(), TDatabaseChooser::scSQLiteFile);
    EXPECT_EQ(serverBox()->currentText(), path("other.qpw"));
    // A remembered file is picked from the list.
    chooser->presetFile(path("product.qpw"));
    // A preset equal to a remembered path selects that list item instead of only setting the text.
    EXPECT_EQ(serverBox()->currentIndex(), 0);
}

struct PortCase {
    const char* label;
    Choice choice;
    const char* port;
};

class DatabaseChooserPortTest : public DatabaseChooserTest, public ::testing::WithParamInterface<PortCase> {};

TEST_P(DatabaseChooserPortTest, WithNothingRememberedTheBoxesStartEmptyAtTheUsualPort) {
    show();
    // Leaving stale text in the hidden boxes checks that switching to a server type with no
    // history clears them.
    chooseType(TDatabaseChooser::scSQLiteFile);
    edit("EdtDBName")->setText("left over");
    edit("EdtUserName")->setText("left over");
    chooseType(GetParam().choice);
    EXPECT_EQ(serverBox()->count(), 0);
    EXPECT_EQ(serverBox()->currentText(), "");
    EXPECT_EQ(edit("EdtDBName")->text(), "");
    EXPECT_EQ(edit("EdtUserName")->text(), "");
    EXPECT_EQ(edit("edtPort")->text(), GetParam().port);
}

INSTANTIATE_TEST_SUITE_P(Types, DatabaseChooserPortTest,
                         ::testing::Values(PortCase{"MySQL", TDatabaseChooser::scMySQL, "3306"},
                                           PortCase{"SQLServer", TDatabaseChooser::scSQLServer, "1433"}),
                         [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------------------------------------------
// The description the boxes give

struct InfoCase {
    const char* label;
    Choice choice;
    // The port field is the text typed into the port box, and expectedPort is the number GetDBInfo
    // must derive from it.
    QString server, db, user, password, port;
    qint8 type;
    qint32 expectedPort;
};

class DatabaseChooserInfoTest : public DatabaseChooserTest, public ::testing::WithParamInterface<InfoCase> {};

// GetDBInfo copies the texts without trimming, as " srv " and " pw " show, and turns the chosen
// type into its code.
TEST_P(DatabaseChooserInfoTest, GetDBInfoTakesTheBoxesAsTyped) {
    const InfoCase& c = GetParam();
    show();
    chooseType(c.choice);
    serverBox()->setEditText(c.server);
    edit("EdtDBName")->setText(c.db);
    edit("EdtUserName")->setText(c.user);
    edit("Edtpassword")->setText(c.password);
    edit("edtPort")->setText(c.port);
    const TDBInfo d = chooser->GetDBInfo();
    EXPECT_EQ(d.DBType, c.type);
    EXPECT_EQ(d.ServerName, c.server);
    EXPECT_EQ(d.DBName, c.db);
    EXPECT_EQ(d.UserName, c.user);
    EXPECT_EQ(d.UserPassword, c.password);
    EXPECT_EQ(chooser->typedPassword(), c.password);
    EXPECT_EQ(d.Port, c.expectedPort);
    EXPECT_FALSE(d.SqliteFormat);
}

// An empty port box, or one that is not a number, gives the type's usual port: 1433 for SQL
// Server, 3306 for MySQL. A number is taken as typed.
INSTANTIATE_TEST_SUITE_P(
    Boxes, DatabaseChooserInfoTest,
    ::testing::Values(
        InfoCase{"SQLServer", TDatabaseChooser::scSQLServer, " srv ", " db", "sa ", " pw ", "1500", 1, 1500},
        InfoCase{"SQLServerPortEmpty", TDatabaseChooser::scSQLServer, "srv", "db", "sa", "", "", 1, 1433},
        InfoCase{"SQLServerPortNotANumber", TDatabaseChooser::scSQLServer, "srv", "db", "sa", "", "x1", 1, 1433},
        InfoCase{"MySQL", TDatabaseChooser::scMySQL, "maria", "lib", "root", "pw", "3310", 5, 3310},
        InfoCase{"MySQLPortEmpty", TDatabaseChooser::scMySQL, "maria", "lib", "root", "pw", "", 5, 3306}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(DatabaseChooserTest, AFileIsDescribedByItsPathAloneAndANewOneAsSQLite) {
    WriteFile(path("notes.txt"), "plain text");
    show();
    // These values go into boxes that are hidden in file mode, and none of them may reach the
    // description.
    edit("EdtUserName")->setText("sa");
    edit("Edtpassword")->setText("pw");
    edit("edtPort")->setText("1500");
    enterFile(path("new.qpw"));
    const TDBInfo d = chooser->GetDBInfo();
    // A file is described under the Access code, and the SQLite flag says what it really is; a
    // path that does not exist yet is flagged SQLite.
    EXPECT_EQ(d.DBType, dbtAccess);
    EXPECT_EQ(d.DBName, path("new.qpw"));
    EXPECT_TRUE(d.SqliteFormat);
    EXPECT_EQ(d.Port, 0);
    EXPECT_EQ(d.ServerName, "");
    EXPECT_EQ(d.UserName, "");
    EXPECT_EQ(d.UserPassword, "");
    EXPECT_EQ(chooser->typedPassword(), "");
    serverBox()->setEditText(path("notes.txt"));
    // An existing file without the SQLite header is not flagged.
    EXPECT_FALSE(chooser->GetDBInfo().SqliteFormat);
}

// ---------------------------------------------------------------------------------------------------------------
// The file button

class DatabaseChooserBrowseTest : public DatabaseChooserTest,
                                  public ::testing::WithParamInterface<TDatabaseChooser::TFileUse> {};

TEST_P(DatabaseChooserBrowseTest, TheFileButtonAsksForTheFileOfItsUseAndTakesTheChosenOne) {
    QStringList asked;
    QString answer = path("chosen.qpw");
    // A hook replaces the file dialog. It records each start path, returns answer, and checks both
    // the dialog's parent and the requested use.
    DatabaseChooserHooks().ChooseDatabaseFile = [&](QWidget* parent, const QString& start,
                                                    TDatabaseChooser::TFileUse use) {
        EXPECT_EQ(parent, host.get());
        EXPECT_EQ(use, GetParam());
        asked.append(start);
        return answer;
    };
    chooser->setFileUse(GetParam());
    show();
    // An empty file box makes the first start path empty.
    enterFile(QString());
    click("btnBrowse");
    EXPECT_EQ(serverBox()->currentText(), path("chosen.qpw"));
    // An empty answer leaves the box as it was, and the next start path is the previous choice.
    answer.clear(); // the file dialog was cancelled
    click("btnBrowse");
    EXPECT_EQ(serverBox()->currentText(), path("chosen.qpw"));
    EXPECT_EQ(asked, QStringList({"", path("chosen.qpw")}));
    // The button's hint says what it asks for.
    EXPECT_EQ(find<QPushButton>("btnBrowse")->toolTip(), GetParam() == TDatabaseChooser::fuOpen
                                                             ? "Choose the database file"
                                                             : "Choose the file of the new database");
}

// Each use is run once; the naming lambda labels the value 0 as Open and any other value as
// Create.
INSTANTIATE_TEST_SUITE_P(Uses, DatabaseChooserBrowseTest,
                         ::testing::Values(TDatabaseChooser::fuOpen, TDatabaseChooser::fuCreate),
                         [](const auto& info) { return std::string(info.param == 0 ? "Open" : "Create"); });

// ---------------------------------------------------------------------------------------------------------------
// Test, live

class DatabaseChooserLiveTest : public ChooserFixture<DbTestEnv> {
protected:
    // MariaDB runs enter the live server through the server boxes, while SQLite runs enter the
    // database file's path.
    void enterDatabase() {
        if (isMariaDB())
            enterServer(TDatabaseChooser::scMySQL, dbInfo(), QString::number(dbInfo().Port));
        else
            enterFile(dbInfo().DBName);
    }
};

TEST_P(DatabaseChooserLiveTest, TestConnectsWithoutMakingAnythingAndClosesAgain) {
    show();
    enterDatabase();
    chooser->TestConnection();
    // A file that is not there yet is not made by a test.
    const QString expected = isMariaDB() ? "Test passed" : "Missing: " + dbInfo().DBName;
    EXPECT_EQ(recorder->texts(), QStringList({expected}));
    EXPECT_EQ(recorder->boxes().value(0).icon, isMariaDB() ? MsgIcon::Information : MsgIcon::Error);
    EXPECT_FALSE(QFile::exists(dbInfo().DBName));

    // Once the file is there, the test passes too; the test itself remembers nothing.
    if (!isMariaDB())
        ExecSQLText(*openDatabase(), "create table notes (a int)", false);
    // The pool size is taken before the second Test so the check below can show that Test adds no
    // entry.
    const qsizetype entries = DBPool().size();
    chooser->TestConnection();
    EXPECT_EQ(recorder->texts().value(1), "Test passed");
    // Test works through pool entry zero: it leaves the tested description there but does not stay
    // connected.
    EXPECT_FALSE(WorkConnInfo()->Connected());
    EXPECT_EQ(WorkConnInfo()->DBInfo.DBName, dbInfo().DBName);
    EXPECT_EQ(DBPool().size(), entries);
}

TEST_P(DatabaseChooserLiveTest, ATestThatFailsSaysWhyWithTheEnginesMessageBehindIt) {
    show();
    TDBInfo wrong = dbInfo();
    QString sentence, engineSays;
    if (isMariaDB()) {
        wrong.UserPassword = "not the password";
        enterServer(TDatabaseChooser::scMySQL, wrong, QString::number(wrong.Port));
        // The failure text gives provider, database, server and port, and it ends with the cause
        // mapped from the engine's refusal.
        sentence = QString("Failed [MySQL %1 %2:%3] wrong login").arg(wrong.DBName, wrong.ServerName).arg(wrong.Port);
        // The engine's own text must appear in the details exactly once.
        engineSays = "Access denied for user";
    } else {
        // The console refuses such a file by itself: there is no driver's text behind it.
        WriteFile(wrong.DBName, "plain text, no database");
        enterFile(wrong.DBName);
        sentence = "Failed [" + wrong.DBName + "] no SQLite file";
    }
    chooser->TestConnection();
    ASSERT_EQ(recorder->boxes().size(), 1);
    const MsgRequest& box = recorder->boxes()[0];
    EXPECT_EQ(box.icon, MsgIcon::Error);
    EXPECT_EQ(box.text, sentence);
    if (engineSays.isEmpty()) {
        EXPECT_TRUE(box.details.isEmpty()) << qPrintable(box.details);
    } else {
        EXPECT_EQ(box.details.count(engineSays), 1) << qPrintable(box.details);
    }
    // The details never show the Qt driver name.
    EXPECT_FALSE(box.details.contains("QMYSQL")) << qPrintable(box.details);
    EXPECT_FALSE(WorkConnInfo()->Connected());
}

// Each live test runs once per engine, and EngineName supplies the instance names.
INSTANTIATE_TEST_SUITE_P(Engines, DatabaseChooserLiveTest, ::testing::Values(TEngine::SQLite, TEngine::MariaDB),
                         EngineName);

} // namespace
