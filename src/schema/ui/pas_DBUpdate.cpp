/*
 * An upgrade dialog that opens the chosen database on the work connection and runs RunUpgrade on
 * it. While the upgrade runs, the dialog is disabled and refuses to close. A status label counts
 * the steps reached, and a refused role is reported at once. Afterwards the connection is closed,
 * and showOutcome shows the result, the kept backup and the steps' notices. The dialog is accepted
 * only on success.
 */
#include "pas_DBUpdate.h"

#include "ui_pas_DBUpdate.h"

#include "db/DBConnPoolFunc.h"
#include "i18n/LanStr.h"
#include "i18n/MsgBox.h"
#include "i18n/ui/untProgress.h"
#include "schema/DBSchema.h"
#include "schema/DBUpgrade.h"
#include "support/StrFunc.h"

namespace {

QString backupKeptText(const QString& file) {
    return FormatText(GetLanStr(QStringLiteral("DBUpdateBackupKept"),
                                QStringLiteral("The database as it was before the upgrade is kept in \"%s\".")),
                      {file});
}

// E.g. version "7.5", done 3, total 10 gives "Version 7.5 reached (3 of 10)." unless a translation
// replaces the text.
QString stepDoneText(const QString& version, int done, int total) {
    return FormatText(GetLanStr(QStringLiteral("DBUpdateStepDone"), QStringLiteral("Version %s reached (%d of %d).")),
                      {version, QString::number(done), QString::number(total)});
}

} // namespace

TForm_DBUpdate::TForm_DBUpdate(QWidget* parent) : TDatabaseDialog(parent), ui(std::make_unique<Ui::Form_DBUpdate>()) {
    ui->setupUi(this);
    // Hidden until the first step is done.
    ui->lblStatus->hide();
    TDatabaseChooser* boxes = ui->qt_databaseChooser;
    // Unlike the Login dialog, Enter in the password box only moves the focus, so the backup
    // checkbox comes before OK.
    connect(boxes, &TDatabaseChooser::passwordEntered, this, [this] { focusNextChild(); });
    connect(boxes, &TDatabaseChooser::choiceShown, this, &TForm_DBUpdate::showChoice);
    connect(ui->btnok, &QPushButton::clicked, this, &TForm_DBUpdate::btnokClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    setUpChooser(boxes, TDatabaseChooser::fuOpen, ui->btnTest);
}

TForm_DBUpdate::~TForm_DBUpdate() = default;

void TForm_DBUpdate::presetDatabase(const TDBInfo& d, const QString& typedPassword) {
    if (d.isFile()) {
        chooser()->presetFile(d.DBName);
        return;
    }
    // Every server type other than dbtMySQL is shown as SQL Server.
    setServerChoice(d.DBType == dbtMySQL ? TDatabaseChooser::scMySQL : TDatabaseChooser::scSQLServer);
    // After the type: a change of type starts the password box empty.
    chooser()->presetPassword(typedPassword);
}

bool TForm_DBUpdate::event(QEvent* event) {
    const bool handled = QDialog::event(event);
    // The backup warning appears once, on the first activation, after the dialog has handled the
    // event itself.
    if (event->type() == QEvent::WindowActivate && !WarningDialogShowed) {
        WarningDialogShowed = true;
        ShowWarningMsg(GetLanStr(QStringLiteral("WarningBeforeUpdatingDB"),
                                 QStringLiteral("Back up the database before you upgrade it.")));
    }
    return handled;
}

// A file is copied by the upgrade itself; a server database needs the administrator's word that it was backed up.
void TForm_DBUpdate::showChoice(TServerChoice choice) {
    const bool file = choice == TDatabaseChooser::scSQLiteFile;
    ui->chkBackupDone->setVisible(!file);
    ui->lblBackupCopy->setVisible(file);
}

void TForm_DBUpdate::btnokClick() {
    TDBInfo d = GetDBInfo();
    const TConnInfoPtr work = WorkConnInfo();
    TOpenError error;
    // A missing work connection or a failed open shows the error and leaves the dialog open.
    if (!work || !OpenDB(work, d, {}, error)) {
        ShowErrorMsg(error.Text, error.Details);
        return;
    }
    // As in the creation dialog, the progress window lets window events through while the dialog takes none.
    TUpgradeOutcome outcome;
    {
        FUpdating = true;
        setEnabled(false);
        // The total is the number of steps planned for the database's current version, counted
        // before any step runs.
        const int total = int(UpgradePlan(GetDBVer(*work)).Steps.size());
        TUpgradeOptions options;
        options.BackupConfirmed = ui->chkBackupDone->isChecked();
        // done lives in the lambda and counts up with each finished step; repaint draws the label
        // at once.
        options.StepDone = [this, total, done = 0](const TStepRun& step) mutable {
            ui->lblStatus->setText(stepDoneText(step.Version, ++done, total));
            ui->lblStatus->show();
            ui->lblStatus->repaint();
        };
        options.RoleRefused = [](const QString& refusal) { ShowInfoMsg(refusal); };
        TWindowProgress progress;
        outcome = RunUpgrade(*work, &progress, options);
        // Closed whatever the result, before any message is shown.
        work->Close();
        setEnabled(true);
        FUpdating = false;
    }
    showOutcome(outcome);
}

void TForm_DBUpdate::showOutcome(const TUpgradeOutcome& outcome) {
    const QString text = UpgradeOutcomeText(outcome);
    // Done and Failed go on to the notices; the other results return without them, and only Done
    // accepts the dialog.
    switch (outcome.Result) {
    case TUpgradeResult::Done:
        ShowInfoMsg(outcome.BackupFile.isEmpty() ? text
                                                 : text + QStringLiteral("\n\n") + backupKeptText(outcome.BackupFile));
        break;
    case TUpgradeResult::NotAvailable:
        ShowInfoMsg(text);
        return;
    case TUpgradeResult::NotNecessary:
        ShowWarningMsg(text);
        return;
    case TUpgradeResult::BackupNotConfirmed:
        ShowWarningMsg(text);
        // The focus goes to the checkbox the administrator must tick before trying again.
        ui->chkBackupDone->setFocus();
        return;
    case TUpgradeResult::Failed:
        ShowErrorMsg(text);
        break;
    }
    // What the steps that ran ask of the administrator, also when a later step failed.
    for (const QString& notice : outcome.Notices)
        ShowInfoMsg(UpgradeNoticeText(notice));
    if (outcome.Result == TUpgradeResult::Done)
        accept();
}

void TForm_DBUpdate::reject() {
    if (!FUpdating)
        QDialog::reject();
}
