#include "DatabaseChooser.h"

#include "ui_DatabaseChooser.h"

#include "db/DBConnPoolFunc.h"
#include "i18n/LanStr.h"
#include "i18n/MsgBox.h"
#include "support/StrFunc.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStandardPaths>

#include <utility>

namespace {

TDatabaseChooserHooks standardHooks() {
    TDatabaseChooserHooks hooks;
    hooks.ChooseDatabaseFile = [](QWidget* parent, const QString& start, TDatabaseChooser::TFileUse use) {
        if (use == TDatabaseChooser::fuOpen)
            return QFileDialog::getOpenFileName(parent, QString(), start, DatabaseFileFilter());
        return QFileDialog::getSaveFileName(parent, QString(), start, DatabaseFileFilter(), nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
    return hooks;
}

qint8 typeOf(TDatabaseChooser::TServerChoice choice) {
    switch (choice) {
    case TDatabaseChooser::scMySQL:
        return dbtMySQL;
    case TDatabaseChooser::scSQLiteFile:
        return dbtAccess;
    case TDatabaseChooser::scSQLServer:
        break;
    }
    return dbtSQLServer;
}

// Picks the entry with exactly this text, or types the text when no entry has it.
void selectOrType(QComboBox* box, const QString& text) {
    const int listed = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (listed >= 0)
        box->setCurrentIndex(listed);
    else
        box->setEditText(text);
}

} // namespace

QString DatabaseFileFilter() {
    return GetLanStr(QStringLiteral("DatabaseFiles"), QStringLiteral("Paperwell databases (*.qpw *.db *.sqlite)")) +
           QStringLiteral(";;") + GetLanStr(QStringLiteral("AllFiles"), QStringLiteral("All files (*)"));
}

QString NewDatabaseFileName() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    QString name = folder + QStringLiteral("/Paperwell.qpw");
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = folder + QStringLiteral("/Paperwell %1.qpw").arg(n);
    return name;
}

TDatabaseChooserHooks& DatabaseChooserHooks() {
    static TDatabaseChooserHooks hooks = standardHooks();
    return hooks;
}

TDatabaseChooser::TDatabaseChooser(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::DatabaseChooser>()) {
    ui->setupUi(this);
    ui->Edtpassword->edit()->setEchoMode(QLineEdit::Password);
    // The server box offers the remembered databases but completes nothing by itself.
    ui->EdtServerName->setCompleter(nullptr);
    ui->Edtpassword->edit()->installEventFilter(this);

    connect(ui->cbServerType, &QComboBox::currentIndexChanged, this, &TDatabaseChooser::reload);
    connect(ui->EdtServerName, &QComboBox::activated, this, &TDatabaseChooser::EdtServerNameSelect);
    connect(ui->btnBrowse, &QPushButton::clicked, this, &TDatabaseChooser::btnBrowseClick);
    setFileUse(fuOpen);
    // The boxes of the chosen type are shown by reload(), when the dialog shows: until then every box counts, so
    // that the dialog that sizes itself meanwhile has room for each type.
}

TDatabaseChooser::~TDatabaseChooser() = default;

TDatabaseChooser::TServerChoice TDatabaseChooser::serverChoice() const {
    switch (ui->cbServerType->currentIndex()) {
    case scMySQL:
        return scMySQL;
    case scSQLiteFile:
        return scSQLiteFile;
    default:
        return scSQLServer;
    }
}

void TDatabaseChooser::setServerChoice(TServerChoice choice) { ui->cbServerType->setCurrentIndex(choice); }

void TDatabaseChooser::presetFile(const QString& path) {
    FPresetFile = path;
    if (serverChoice() == scSQLiteFile)
        reload();
    else
        setServerChoice(scSQLiteFile);
}

void TDatabaseChooser::setFileUse(TFileUse use) {
    FFileUse = use;
    ui->btnBrowse->setToolTip(use == fuOpen ? QStringLiteral("Choose the database file")
                                            : QStringLiteral("Choose the file of the new database"));
}

TDBInfo TDatabaseChooser::GetDBInfo() const {
    const TServerChoice choice = serverChoice();
    TDBInfo d;
    d.DBType = typeOf(choice);
    if (choice == scSQLiteFile) {
        d.DBName = ui->EdtServerName->currentText();
        // True for a file that is not there yet: it can only be made as an SQLite file.
        d.SqliteFormat = IsSQLiteFile(d.DBName);
        return d;
    }
    d.ServerName = ui->EdtServerName->currentText();
    d.DBName = ui->EdtDBName->text();
    d.UserName = ui->EdtUserName->text();
    d.UserPassword = ui->Edtpassword->text();
    bool isNumber = false;
    d.Port = ui->edtPort->text().toInt(&isNumber);
    if (!isNumber)
        d.Port = DefaultPort(d.DBType);
    return d;
}

QString TDatabaseChooser::typedPassword() const {
    return serverChoice() == scSQLiteFile ? QString() : ui->Edtpassword->text();
}

bool TDatabaseChooser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->Edtpassword->edit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit passwordEntered();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TDatabaseChooser::reload() {
    showChoiceBoxes();
    // A password belongs to the login of one server: another type starts without one.
    ui->Edtpassword->setText(std::exchange(FPresetPassword, QString()));
    ui->EdtServerName->setFocus();
    loadChoice();
    if (FPasswordFirst)
        focusFirstBox();
    emit choiceShown(serverChoice());
}

void TDatabaseChooser::focusFirstBox() {
    if (serverChoice() == scSQLiteFile)
        ui->EdtServerName->setFocus();
    else
        ui->Edtpassword->setFocus();
}

void TDatabaseChooser::showChoiceBoxes() {
    // Other types borrow the SQL Server group and title it with their own name; its own title (in the language
    // applied meanwhile) is kept for its return.
    if (FShownChoice == scSQLServer)
        FSQLServerTitle = ui->gbSQLServer->title();
    const TServerChoice choice = serverChoice();
    const bool file = choice == scSQLiteFile;
    ui->lblServerName->setVisible(!file);
    ui->lblFileName->setVisible(file);
    ui->btnBrowse->setVisible(file);
    for (QWidget* box : {static_cast<QWidget*>(ui->EdtDBName), static_cast<QWidget*>(ui->edtPort),
                         static_cast<QWidget*>(ui->EdtUserName), static_cast<QWidget*>(ui->Edtpassword)})
        box->setVisible(!file);
    ui->gbSQLServer->setTitle(choice == scSQLServer ? FSQLServerTitle : ui->cbServerType->currentText());
    FShownChoice = choice;
}

// The remembered databases of the chosen type, most recently used first and with pool entry 0 (which a Test points at
// whatever database it tried): servers by name, SQLite files by path.
void TDatabaseChooser::FillServerList() {
    TMyComboboxEx* box = ui->EdtServerName;
    box->MyClear();
    SortDBPool();
    const TServerChoice choice = serverChoice();
    const qint8 type = typeOf(choice);
    for (const TConnInfoPtr& c : DBPool()) {
        if (choice == scSQLiteFile) {
            if (c->engine() == TDbEngine::Sqlite)
                box->MyAddItem(c->DBInfo.DBName, c.get());
        } else if (c->DBInfo.DBType == type) {
            box->MyAddItem(c->DBInfo.ServerName, c.get());
        }
    }
}

void TDatabaseChooser::loadChoice() {
    FillServerList();
    TMyComboboxEx* box = ui->EdtServerName;
    if (serverChoice() == scSQLiteFile && !FPresetFile.isEmpty()) {
        selectOrType(box, FPresetFile);
    } else if (serverChoice() == scSQLiteFile && FFileUse == fuCreate) {
        // A remembered file is a database already: a new one starts with a name of its own.
        box->setEditText(NewDatabaseFileName());
    } else if (box->count() > 0) {
        box->setCurrentIndex(0);
        EdtServerNameSelect();
    } else {
        // Nothing remembered for this type: the boxes start empty, the port at the type's usual one.
        ui->EdtDBName->setText(QString());
        ui->EdtUserName->setText(QString());
        const qint32 port = DefaultPort(typeOf(serverChoice()));
        ui->edtPort->setText(port ? QString::number(port) : QString());
    }
}

void TDatabaseChooser::EdtServerNameSelect() {
    const int index = ui->EdtServerName->currentIndex();
    if (index < 0)
        return;
    const auto* c = static_cast<const TConnInfo*>(ui->EdtServerName->MyGetItemData(index));
    if (!c || !IsInDBPool(c))
        return;
    if (serverChoice() == scSQLiteFile)
        return;
    // The password is typed each time, also when passwords are saved.
    ui->EdtDBName->setText(c->DBInfo.DBName);
    ui->EdtUserName->setText(c->DBInfo.UserName);
    ui->edtPort->setText(QString::number(c->DBInfo.Port));
    ui->Edtpassword->setFocus();
}

void TDatabaseChooser::btnBrowseClick() {
    const auto& choose = DatabaseChooserHooks().ChooseDatabaseFile;
    if (!choose)
        return;
    const QString chosen = choose(window(), ui->EdtServerName->currentText(), FFileUse);
    if (!chosen.isEmpty())
        selectOrType(ui->EdtServerName, chosen);
}

void TDatabaseChooser::TestConnection() {
    const TConnInfoPtr work = WorkConnInfo();
    if (!work)
        return;
    TDBInfo d = GetDBInfo();
    if (FFileUse == fuCreate && serverChoice() == scSQLiteFile && !d.DBName.isEmpty() && !QFileInfo::exists(d.DBName)) {
        ShowInfoMsg(FormatText(GetLanStr(QStringLiteral("FileWillBeCreated"),
                                         QStringLiteral("The file \"%s\" does not exist yet: it will be created.")),
                               {d.DBName}));
        return;
    }
    TOpenError error;
    // A test never makes a file: a file that is not there yet fails with "FileNotFound".
    if (OpenDB(work, d, {}, error))
        ShowInfoMsg(
            GetLanStr(QStringLiteral("TestConnectionSuccess"), QStringLiteral("The connection test succeeded.")));
    else
        ShowErrorMsg(error.Text, error.Details);
    work->Close();
}
