/*
 * A Login dialog that opens the chosen database and checks it with CheckProductDatabase. Depending
 * on the result, the database becomes CurConnInfo, is closed again, or is offered for upgrade. The
 * main window is reached only through the TDBConfigHooks returned by DBConfigHooks, which start as
 * standard functions and can be replaced. Closing goes through closeDatabase, which skips an unset
 * hook.
 */
#include "pas_DBConfig.h"

#include "ui_pas_DBConfig.h"

#include "db/DBConnPoolFunc.h"
#include "i18n/MsgBox.h"
#include "schema/ProductCheck.h"
#include "security/LoginCommands.h"

namespace {

// By default, closing closes CurConnInfo if one is set, and the upgrade function does nothing.
TDBConfigHooks standardHooks() {
    TDBConfigHooks hooks;
    hooks.CloseDatabase = [] {
        if (CurConnInfo())
            CurConnInfo()->Close();
    };
    hooks.OpenUpgradeDialog = [](const TDBInfo&, const QString&) {};
    return hooks;
}

void closeDatabase() {
    if (const auto& close = DBConfigHooks().CloseDatabase)
        close();
}

} // namespace

TDBConfigHooks& DBConfigHooks() {
    // Built on first call and shared from then on; the main window replaces its members in place.
    static TDBConfigHooks hooks = standardHooks();
    return hooks;
}

TfrmDBConfig::TfrmDBConfig(QWidget* parent) : TDatabaseDialog(parent), ui(std::make_unique<Ui::frmDBConfig>()) {
    ui->setupUi(this);
    ui->qt_databaseChooser->setPasswordFirst(true);
    // Enter in the password box, which is asked first, clicks OK.
    connect(ui->qt_databaseChooser, &TDatabaseChooser::passwordEntered, ui->btnok, &QPushButton::click);
    connect(ui->btnok, &QPushButton::clicked, this, &TfrmDBConfig::btnokClick);
    connect(ui->btncancel, &QPushButton::clicked, this, &QDialog::reject);
    setUpChooser(ui->qt_databaseChooser, TDatabaseChooser::fuOpen, ui->btnTest);
}

TfrmDBConfig::~TfrmDBConfig() = default;

void TfrmDBConfig::presetSQLiteFile(const QString& path) { chooser()->presetFile(path); }

void TfrmDBConfig::btnokClick() {
    // Set before anything can fail, so okPressed is true even when the open below fails.
    FOkPressed = true;
    TDBInfo d = GetDBInfo();
    closeDatabase();
    const TConnInfoPtr c = AddConnInfo(d, false);
    // CurConnInfo is also closed directly, since an installed CloseDatabase hook need not do it.
    if (CurConnInfo())
        CurConnInfo()->Close();
    // A database file is opened, never made: a mistyped path must not leave an empty file behind.
    TOpenError error;
    if (!OpenDB(c, d, {.RecordHistory = true}, error)) {
        // After a failed open or a non-product database, the dialog stays open for another try.
        chooser()->focusFirstBox();
        ShowErrorMsg(error.Text, error.Details);
        return;
    }
    const TProductCheck check = CheckProductDatabase(*c);
    if (check.State == TProductState::NotProduct) {
        ShowErrorMsg(ProductStateMessage(check.State));
        c->DisConnect();
        return;
    }
    FOpenedWithPassword = chooser()->typedPassword();
    // The dialog is accepted before takeDatabase, so the messages and the upgrade dialog follow
    // its closing.
    accept();
    takeDatabase(c, check);
}

void TfrmDBConfig::takeDatabase(const TConnInfoPtr& c, const TProductCheck& check) {
    if (check.State == TProductState::Usable) {
        CurConnInfo() = c;
        if (const std::optional<QString> notice = SharedRoleNotice(*c))
            ShowWarningMsg(*notice);
        return;
    }
    // A database this console cannot work on stays open until it is opened again or the console ends.
    closeDatabase();
    ShowInfoMsg(ProductStateMessage(check.State));
    // Only a database too old for this console leads to the upgrade, and only when a hook is set;
    // an unrecorded password is passed as empty.
    if (check.State == TProductState::TooOld)
        if (const auto& upgrade = DBConfigHooks().OpenUpgradeDialog)
            upgrade(c->DBInfo, FOpenedWithPassword.value_or(QString()));
}
