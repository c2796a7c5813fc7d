/*
 * The connection dialog's logic. The type list decides which boxes show and which remembered pool
 * entries fill the server box, and picking an entry copies its database, login and port into the
 * boxes. Test opens the described database on the pool's work connection and closes it again. OK
 * gets a pool entry for the described database from AddConnInfo, opens it, requires a "folders"
 * table and then sorts its version into upgrade, accept or refuse. Closing the current database,
 * offering the upgrade and asking for a file go through DBConfigHooks, whose standard functions
 * are built on its first call.
 */
#include "pas_DBConfig.h"

#include "ui_pas_DBConfig.h"

#include "app/main.h"
#include "db/DBConnPoolFunc.h"
#include "i18n/LanStr.h"
#include "i18n/MsgBox.h"
#include "i18n/ui/ApplyLanguage.h"
#include "schema/DBSchema.h"
#include "support/ui/QtTheme.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>

namespace {

// The ports used when the port box holds no number; a file has no port and gets 0.
constexpr qint32 SQLServerPort = 1433;
constexpr qint32 MySQLPort = 3306;

// The functions in force until the main window installs its own. The standard file question uses
// Qt's open-file dialog, so it can only pick a file that already exists.
TDBConfigHooks standardHooks() {
    TDBConfigHooks hooks;
    hooks.CloseDatabase = [] {
        if (CurConnInfo())
            CurConnInfo()->Close();
    };
    hooks.OpenUpgradeDialog = [] {};
    hooks.ChooseDatabaseFile = [](QWidget* parent, const QString& start) {
        return QFileDialog::getOpenFileName(parent, QString(), start,
                                            QStringLiteral("Paperwell databases (*.qpw *.db *.sqlite);;All files (*)"));
    };
    return hooks;
}

// Goes through the hook so that the main window's own function, once installed, can also update
// what it shows; an empty function closes nothing.
void closeDatabase() {
    if (const auto& close = DBConfigHooks().CloseDatabase)
        close();
}

// SQLite files are stored under dbtAccess and told apart from other files only by SqliteFormat
// (see isSQLiteFileEntry). Any index outside the enum counts as SQL Server.
qint8 typeOf(TfrmDBConfig::TServerChoice choice) {
    switch (choice) {
    case TfrmDBConfig::scMySQL:
        return dbtMySQL;
    case TfrmDBConfig::scSQLiteFile:
        return dbtAccess;
    case TfrmDBConfig::scSQLServer:
        break;
    }
    return dbtSQLServer;
}

// For example scMySQL gives 3306, a file gives 0, and SQL Server or any other value gives 1433.
qint32 defaultPort(TfrmDBConfig::TServerChoice choice) {
    switch (choice) {
    case TfrmDBConfig::scMySQL:
        return MySQLPort;
    case TfrmDBConfig::scSQLiteFile:
        return 0;
    case TfrmDBConfig::scSQLServer:
        break;
    }
    return SQLServerPort;
}

// A remembered database file in SQLite form.
bool isSQLiteFileEntry(const TConnInfo& c) { return c.DBInfo.DBType == dbtAccess && c.DBInfo.SqliteFormat; }

// Turns a version text such as CurrentDBVersion into a TDBVersion, so that btnokClick can compare
// versions with < and <=.
TDBVersion versionOf(const QString& text) {
    TDBVersion v = 0;
    TextToVersion(text, v);
    return v;
}

} // namespace

// Built from standardHooks on the first call; callers overwrite members through the returned
// reference, and every later call sees those functions.
TDBConfigHooks& DBConfigHooks() {
    static TDBConfigHooks hooks = standardHooks();
    return hooks;
}

TfrmDBConfig::TfrmDBConfig(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmDBConfig>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // While the main window is not up yet the dialog stands in the middle of the screen.
    setProperty("tag", GeneralVar().SystemReady ? 0 : 9);
    ui->Edtpassword->edit()->setEchoMode(QLineEdit::Password);
    // The server box offers the remembered servers but completes nothing by itself.
    ui->EdtServerName->setCompleter(nullptr);
    // Lets eventFilter see Enter in the password edit before the edit itself handles the key.
    ui->Edtpassword->edit()->installEventFilter(this);

    connect(ui->cbServerType, &QComboBox::currentIndexChanged, this, &TfrmDBConfig::cbServerTypeChange);
    connect(ui->EdtServerName, &QComboBox::activated, this, &TfrmDBConfig::EdtServerNameSelect);
    connect(ui->btnBrowse, &QPushButton::clicked, this, &TfrmDBConfig::btnBrowseClick);
    connect(ui->btnTest, &QPushButton::clicked, this, &TfrmDBConfig::btnTestClick);
    connect(ui->btnok, &QPushButton::clicked, this, &TfrmDBConfig::btnokClick);
    connect(ui->btncancel, &QPushButton::clicked, this, &QDialog::reject);

    const TUserOptions& o = UserOptions();
    // The language is applied before the group's title is read, so FSQLServerTitle holds the
    // translated caption that showChoiceBoxes puts back when SQL Server is chosen again.
    ApplyLanguage(this, o.VclLanFile, ToQFont(o.DefFont), o.CharSet);
    FSQLServerTitle = ui->gbSQLServer->title();
    // Sized for the server boxes; a file needs fewer.
    setFixedSize(sizeHint().expandedTo(size()));
    showChoiceBoxes();
}

TfrmDBConfig::~TfrmDBConfig() = default;

// An index of -1 (empty list) or any index past the enum counts as SQL Server.
TfrmDBConfig::TServerChoice TfrmDBConfig::serverChoice() const {
    switch (ui->cbServerType->currentIndex()) {
    case scMySQL:
        return scMySQL;
    case scSQLiteFile:
        return scSQLiteFile;
    default:
        return scSQLServer;
    }
}

void TfrmDBConfig::setServerChoice(TServerChoice choice) { ui->cbServerType->setCurrentIndex(choice); }

// When files are already chosen, setting the same index emits no currentIndexChanged, so the
// change handler is called directly to reload. Otherwise the index change reaches it through the
// connection.
void TfrmDBConfig::presetSQLiteFile(const QString& path) {
    FPresetFile = path;
    if (serverChoice() == scSQLiteFile)
        cbServerTypeChange();
    else
        setServerChoice(scSQLiteFile);
}

// A file yields only its typed path, DBType and SqliteFormat. For a server the port falls back to
// the type's usual one when the box holds no number: "" or "abc" gives 3306 for MySQL, while "0"
// is a number and stays 0.
TDBInfo TfrmDBConfig::GetDBInfo() const {
    const TServerChoice choice = serverChoice();
    TDBInfo d;
    d.DBType = typeOf(choice);
    if (choice == scSQLiteFile) {
        d.DBName = ui->EdtServerName->currentText();
        d.SqliteFormat = IsSQLiteFile(d.DBName);
        d.Port = 0;
        return d;
    }
    d.ServerName = ui->EdtServerName->currentText();
    d.DBName = ui->EdtDBName->text();
    d.UserName = ui->EdtUserName->text();
    d.UserPassword = ui->Edtpassword->text();
    bool isNumber = false;
    d.Port = ui->edtPort->text().toInt(&isNumber);
    if (!isNumber)
        d.Port = defaultPort(choice);
    d.SqliteFormat = false;
    return d;
}

// Only non-spontaneous shows reload, so each open picks the first remembered entry again;
// returning from minimised keeps what was typed.
void TfrmDBConfig::showEvent(QShowEvent* event) {
    ApplyThemeColor(this, CurTheme());
    if (!event->spontaneous()) {
        loadChoice();
        focusFirstBox();
    }
    QDialog::showEvent(event);
}

bool TfrmDBConfig::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the password box is OK, and goes no further.
    if (watched == ui->Edtpassword->edit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ui->btnok->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmDBConfig::showChoiceBoxes() {
    const TServerChoice choice = serverChoice();
    const bool file = choice == scSQLiteFile;
    ui->lblServerName->setVisible(!file);
    ui->lblFileName->setVisible(file);
    ui->btnBrowse->setVisible(file);
    for (QWidget* box : {static_cast<QWidget*>(ui->EdtDBName), static_cast<QWidget*>(ui->edtPort),
                         static_cast<QWidget*>(ui->EdtUserName), static_cast<QWidget*>(ui->Edtpassword)})
        box->setVisible(!file);
    // For MySQL or a file, the group takes the type's own name from the type list as its caption.
    ui->gbSQLServer->setTitle(choice == scSQLServer ? FSQLServerTitle : ui->cbServerType->currentText());
}

// For a server the password comes first even when nothing is remembered, since the other boxes are
// either filled from the remembered entry or left empty.
void TfrmDBConfig::focusFirstBox() {
    if (serverChoice() == scSQLiteFile)
        ui->EdtServerName->setFocus();
    else
        ui->Edtpassword->setFocus();
}

// The remembered databases of the chosen type, in pool order and with pool entry 0 (which a Test points at
// whatever database it tried): servers by name, SQLite files by path.
void TfrmDBConfig::FillServerList() {
    // Each item carries the pool entry's address as its data. EdtServerNameSelect checks it with
    // IsInDBPool before reading it, so an entry that has left the pool is not followed.
    TMyComboboxEx* box = ui->EdtServerName;
    box->MyClear();
    const TServerChoice choice = serverChoice();
    const qint8 type = typeOf(choice);
    for (const TConnInfoPtr& c : DBPool()) {
        if (choice == scSQLiteFile) {
            if (isSQLiteFileEntry(*c))
                box->MyAddItem(c->DBInfo.DBName, c.get());
        } else if (c->DBInfo.DBType == type) {
            box->MyAddItem(c->DBInfo.ServerName, c.get());
        }
    }
}

void TfrmDBConfig::loadChoice() {
    FillServerList();
    TMyComboboxEx* box = ui->EdtServerName;
    // FPresetFile is never cleared, so every later reload with files chosen returns to it, whether
    // or not it is among the remembered files.
    if (serverChoice() == scSQLiteFile && !FPresetFile.isEmpty()) {
        const int listed = box->findText(FPresetFile, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (listed >= 0)
            box->setCurrentIndex(listed);
        else
            box->setEditText(FPresetFile);
    } else if (box->count() > 0) {
        // setCurrentIndex does not emit activated, so the selection handler is called directly to
        // fill the boxes from the first entry.
        box->setCurrentIndex(0);
        EdtServerNameSelect();
    } else {
        // Nothing remembered for this type: the boxes start empty, the port at the type's usual one.
        ui->EdtDBName->setText(QString());
        ui->EdtUserName->setText(QString());
        // The password box is not cleared here, so what was typed survives a change of type.
        ui->edtPort->setText(serverChoice() == scSQLiteFile ? QString() : QString::number(defaultPort(serverChoice())));
    }
}

// Runs when the user picks an entry and from loadChoice. An edited text with no list index, or an
// item without data, changes nothing.
void TfrmDBConfig::EdtServerNameSelect() {
    const int index = ui->EdtServerName->currentIndex();
    if (index < 0)
        return;
    const auto* c = static_cast<const TConnInfo*>(ui->EdtServerName->MyGetItemData(index));
    if (!c || !IsInDBPool(c))
        return;
    if (serverChoice() != scSQLiteFile) {
        // The password is typed each time, also when passwords are saved.
        ui->EdtDBName->setText(c->DBInfo.DBName);
        ui->EdtUserName->setText(c->DBInfo.UserName);
        ui->edtPort->setText(QString::number(c->DBInfo.Port));
    }
    // For a file the password box is hidden, so the focus stays in the file box.
    if (ui->Edtpassword->isEnabled() && !ui->Edtpassword->isHidden())
        ui->Edtpassword->setFocus();
}

void TfrmDBConfig::cbServerTypeChange() {
    showChoiceBoxes();
    loadChoice();
    focusFirstBox();
}

void TfrmDBConfig::btnBrowseClick() {
    const auto& choose = DBConfigHooks().ChooseDatabaseFile;
    if (!choose)
        return;
    const QString current = ui->EdtServerName->currentText();
    // With nothing typed yet, the dialog starts in the application's folder.
    const QString start = current.isEmpty() ? AppDirInfo().AppDir : current;
    const QString chosen = choose(this, start);
    if (chosen.isEmpty())
        return;
    // A chosen path that is already remembered selects that entry; any other path becomes the
    // box's text.
    const int listed = ui->EdtServerName->findText(chosen, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (listed >= 0)
        ui->EdtServerName->setCurrentIndex(listed);
    else
        ui->EdtServerName->setEditText(chosen);
}

// Uses the work connection rather than a new pool entry, so the current database stays as it is.
// The connection is closed whether the test succeeded or failed.
void TfrmDBConfig::btnTestClick() {
    const TConnInfoPtr work = WorkConnInfo();
    if (!work)
        return;
    TDBInfo d = GetDBInfo();
    QString error;
    if (OpenDB(work, d, false, error, false, true))
        ShowInfoMsg(
            GetLanStr(QStringLiteral("TestConnectionSuccess"), QStringLiteral("The connection test succeeded.")));
    else
        ShowErrorMsg(error);
    work->Close();
}

void TfrmDBConfig::btnokClick() {
    GeneralVar().DialogCanceled = false;
    TDBInfo d = GetDBInfo();
    // The hook closes the main window's current database; CurConnInfo is closed again below in
    // case the installed hook leaves it open.
    closeDatabase();
    const TConnInfoPtr c = AddConnInfo(d, QString(), false);
    if (CurConnInfo())
        CurConnInfo()->Close();
    // A database file is opened, never made: a mistyped path must not leave an empty file behind.
    QString error;
    // On failure the dialog stays open, with the focus in the box most likely to hold the mistake.
    if (!OpenDB(c, d, true, error, false, true)) {
        if (serverChoice() == scSQLiteFile)
            ui->EdtServerName->setFocus();
        else
            ui->Edtpassword->setFocus();
        ShowErrorMsg(error);
        return;
    }
    // Any nonzero result from CheckTable for the folders table is taken as a database that is not
    // one of this product's.
    if (CheckTable(*c->QueryA, c->DBInfo.DBType, QStringLiteral("folders")) != 0) {
        ShowErrorMsg(GetLanStr(QStringLiteral("NotaValidDatabase"), QStringLiteral("This is not a valid database.")));
        c->DisConnect();
        return;
    }
    // Kept in GlobalVar for later use; empty for a file, which has no login.
    GlobalVar().UserPassword = serverChoice() == scSQLiteFile ? QString() : ui->Edtpassword->text();
    // The dialog is accepted before the version check, so it closes even when the version is then
    // refused.
    accept();
    // Three ranges: below CurrentDBVersion the database is closed and the upgrade offered; up to
    // NewestAcceptedDBVersion it becomes current; above that it is closed and refused.
    const TDBVersion v = GetDBVer(*c);
    if (v < versionOf(CurrentDBVersion)) {
        closeDatabase();
        ShowInfoMsg(GetLanStr(QStringLiteral("DBOldVersion"), QStringLiteral("The database must be upgraded.")));
        if (const auto& upgrade = DBConfigHooks().OpenUpgradeDialog)
            upgrade();
    } else if (v <= versionOf(NewestAcceptedDBVersion)) {
        CurConnInfo() = c;
    } else {
        closeDatabase();
        ShowInfoMsg(GetLanStr(QStringLiteral("DBNewVersion"), QStringLiteral("The database is of a newer version.")));
    }
}
