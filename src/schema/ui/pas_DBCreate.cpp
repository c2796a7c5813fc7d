#include "pas_DBCreate.h"

#include "ui_pas_DBCreate.h"

#include "app/main.h"
#include "db/DBConnPoolFunc.h"
#include "db/DBSQLFunc.h"
#include "i18n/LanStr.h"
#include "i18n/MsgBox.h"
#include "i18n/ui/ApplyLanguage.h"
#include "schema/DBCreate.h"
#include "support/ui/QtTheme.h"

#include <QFileDialog>
#include <QKeyEvent>

namespace {

constexpr qint32 SQLServerPort = 1433;
constexpr qint32 MySQLPort = 3306;

TDBCreateHooks standardHooks() {
    TDBCreateHooks hooks;
    hooks.ChooseDatabaseFile = [](QWidget* parent, const QString& start) {
        // A new name may be typed; an existing (empty) file is opened, never overwritten.
        return QFileDialog::getSaveFileName(parent, QString(), start,
                                            QStringLiteral("Paperwell databases (*.qpw *.db *.sqlite);;All files (*)"),
                                            nullptr, QFileDialog::DontConfirmOverwrite);
    };
    return hooks;
}

qint8 typeOf(TForm_DBCreate::TServerChoice choice) {
    switch (choice) {
    case TForm_DBCreate::scMySQL:
        return dbtMySQL;
    case TForm_DBCreate::scSQLiteFile:
        return dbtAccess;
    case TForm_DBCreate::scSQLServer:
        break;
    }
    return dbtSQLServer;
}

qint32 defaultPort(TForm_DBCreate::TServerChoice choice) {
    switch (choice) {
    case TForm_DBCreate::scMySQL:
        return MySQLPort;
    case TForm_DBCreate::scSQLiteFile:
        return 0;
    case TForm_DBCreate::scSQLServer:
        break;
    }
    return SQLServerPort;
}

// A remembered database file in SQLite form.
bool isSQLiteFileEntry(const TConnInfo& c) { return c.DBInfo.DBType == dbtAccess && c.DBInfo.SqliteFormat; }

} // namespace

TDBCreateHooks& DBCreateHooks() {
    static TDBCreateHooks hooks = standardHooks();
    return hooks;
}

TForm_DBCreate::TForm_DBCreate(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Form_DBCreate>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // While the main window is not up yet the dialog stands in the middle of the screen.
    setProperty("tag", GeneralVar().SystemReady ? 0 : 9);
    ui->Edtpassword->edit()->setEchoMode(QLineEdit::Password);
    // The server box offers the remembered databases but completes and drops down nothing by itself.
    ui->EdtServerName->setCompleter(nullptr);
    ui->Edtpassword->edit()->installEventFilter(this);

    connect(ui->cbServerType, &QComboBox::currentIndexChanged, this, &TForm_DBCreate::cbServerTypeSelect);
    connect(ui->EdtServerName, &QComboBox::activated, this, &TForm_DBCreate::EdtServerNameSelect);
    connect(ui->btnBrowse, &QPushButton::clicked, this, &TForm_DBCreate::btnBrowseClick);
    connect(ui->btnTest, &QPushButton::clicked, this, &TForm_DBCreate::btnTestClick);
    connect(ui->btnCreateDB, &QPushButton::clicked, this, &TForm_DBCreate::btnCreateDBClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    const TUserOptions& o = UserOptions();
    ApplyLanguage(this, o.VclLanFile, ToQFont(o.DefFont), o.CharSet);
    FSQLServerTitle = ui->gbSQLServer->title();
    // Sized for the server boxes; a file needs fewer.
    setFixedSize(sizeHint().expandedTo(size()));
    EnableDBButtons();
}

TForm_DBCreate::~TForm_DBCreate() = default;

TForm_DBCreate::TServerChoice TForm_DBCreate::serverChoice() const {
    switch (ui->cbServerType->currentIndex()) {
    case scMySQL:
        return scMySQL;
    case scSQLiteFile:
        return scSQLiteFile;
    default:
        return scSQLServer;
    }
}

void TForm_DBCreate::setServerChoice(TServerChoice choice) { ui->cbServerType->setCurrentIndex(choice); }

TDBInfo TForm_DBCreate::GetDBInfo() const {
    const TServerChoice choice = serverChoice();
    TDBInfo d;
    d.DBType = typeOf(choice);
    if (choice == scSQLiteFile) {
        d.DBName = ui->EdtServerName->currentText();
        // True for a file that is not there yet: it is made as an SQLite file.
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

void TForm_DBCreate::showEvent(QShowEvent* event) {
    if (!event->spontaneous())
        cbServerTypeSelect();
    ApplyThemeColor(this, CurTheme());
    QDialog::showEvent(event);
}

bool TForm_DBCreate::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the password box is "Create Now", and goes no further.
    if (watched == ui->Edtpassword->edit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ui->btnCreateDB->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm_DBCreate::EnableDBButtons() {
    const TServerChoice choice = serverChoice();
    const bool file = choice == scSQLiteFile;
    ui->lblServerName->setVisible(!file);
    ui->lblFileName->setVisible(file);
    ui->btnBrowse->setVisible(file);
    for (QWidget* box : {static_cast<QWidget*>(ui->EdtDBName), static_cast<QWidget*>(ui->edtPort),
                         static_cast<QWidget*>(ui->EdtUserName), static_cast<QWidget*>(ui->Edtpassword)}) {
        box->setVisible(!file);
        box->setEnabled(true);
    }
    for (QWidget* w : {static_cast<QWidget*>(ui->EdtServerName), static_cast<QWidget*>(ui->lblServerName),
                       static_cast<QWidget*>(ui->lblFileName), static_cast<QWidget*>(ui->btnBrowse)})
        w->setEnabled(true);
    ui->gbSQLServer->setTitle(choice == scSQLServer ? FSQLServerTitle : ui->cbServerType->currentText());
    ui->EdtServerName->setFocus();
}

// The remembered databases of the chosen type, in pool order and with pool entry 0 (which a Test points at
// whatever database it tried): servers by name, SQLite files by path.
void TForm_DBCreate::FillServerList() {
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

void TForm_DBCreate::loadChoice() {
    FillServerList();
    TMyComboboxEx* box = ui->EdtServerName;
    if (box->count() > 0) {
        box->setCurrentIndex(0);
        EdtServerNameSelect();
        return;
    }
    // Nothing remembered for this type: the boxes start empty, the port at the type's usual one.
    ui->EdtDBName->setText(QString());
    ui->EdtUserName->setText(QString());
    ui->edtPort->setText(serverChoice() == scSQLiteFile ? QString() : QString::number(defaultPort(serverChoice())));
}

void TForm_DBCreate::cbServerTypeSelect() {
    EnableDBButtons();
    loadChoice();
}

void TForm_DBCreate::EdtServerNameSelect() {
    const int index = ui->EdtServerName->currentIndex();
    if (index < 0)
        return;
    const auto* c = static_cast<const TConnInfo*>(ui->EdtServerName->MyGetItemData(index));
    if (!c || !IsInDBPool(c))
        return;
    if (serverChoice() != scSQLiteFile) {
        // The password is typed each time.
        ui->EdtDBName->setText(c->DBInfo.DBName);
        ui->EdtUserName->setText(c->DBInfo.UserName);
        ui->edtPort->setText(QString::number(c->DBInfo.Port));
    }
    if (ui->Edtpassword->isEnabled() && !ui->Edtpassword->isHidden())
        ui->Edtpassword->setFocus();
}

void TForm_DBCreate::btnBrowseClick() {
    const auto& choose = DBCreateHooks().ChooseDatabaseFile;
    if (!choose)
        return;
    const QString current = ui->EdtServerName->currentText();
    const QString start = current.isEmpty() ? AppDirInfo().AppDir : current;
    const QString chosen = choose(this, start);
    if (chosen.isEmpty())
        return;
    const int listed = ui->EdtServerName->findText(chosen, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (listed >= 0)
        ui->EdtServerName->setCurrentIndex(listed);
    else
        ui->EdtServerName->setEditText(chosen);
}

void TForm_DBCreate::btnTestClick() {
    const TConnInfoPtr work = WorkConnInfo();
    if (!work)
        return;
    TDBInfo d = GetDBInfo();
    QString error;
    // A test never makes a file: a file that is not there yet fails with "FileNotFound".
    if (OpenDB(work, d, false, error, false, true))
        ShowInfoMsg(
            GetLanStr(QStringLiteral("TestConnectionSuccess"), QStringLiteral("The connection test succeeded.")));
    else
        ShowErrorMsg(error);
    work->Close();
}

void TForm_DBCreate::btnCreateDBClick() {
    TDBInfo d = GetDBInfo();
    const bool file = serverChoice() == scSQLiteFile;
    TDBDataType dt;
    GetDBDataType(dt, d);
    const TConnInfoPtr c = AddConnInfo(d, QString(), false);
    // A new file is made, but an empty path is no file (SQLite would give a database in memory).
    const bool mustExist = !file || d.DBName.isEmpty();
    QString error;
    if (!OpenDB(c, d, true, error, false, mustExist)) {
        ShowErrorMsg(error);
        return;
    }
    // Each half shows its own failure, "DBExists" and "DBCreateSuccess"; after a failure the dialog stays open.
    if (!CreateTables(*c, dt, d.DBType).Ok)
        return;
    if (!CreateTablesForNet(*c, dt, d.DBType).Ok)
        return;
    if (!file) {
        if (const auto& createRole = DBCreateHooks().CreateRoleAfterCreation) {
            try {
                createRole(*c);
            } catch (const EDatabaseError& e) {
                // A grant failed: the database is there, the role's rights are not complete.
                ShowErrorMsg(e.message());
                return;
            }
        }
    }
    accept();
}
