#pragma once

#include "db/ui/DatabaseDialog.h"

#include <memory>

namespace Ui {
class Form_DBUpdate;
}

struct TUpgradeOutcome;

// The "Update Database" dialog: connects to a product database made by an older release (on a server, or an SQLite
// file) and upgrades it step by step to the current version, showing the progress. A server database is upgraded
// only once the administrator confirms that a backup exists; a file is copied beside itself first. The main window
// creates one for each use.
class TForm_DBUpdate : public TDatabaseDialog {
    Q_OBJECT
public:
    explicit TForm_DBUpdate(QWidget* parent = nullptr);
    ~TForm_DBUpdate() override;

    // Starts with this database chosen (its type, and the remembered entry for it) and, for a server, the password
    // typed for it elsewhere; called before the dialog shows.
    void presetDatabase(const TDBInfo& d, const QString& typedPassword);

    // Cancel, Escape and the window's close button do nothing while the upgrade runs.
    void reject() override;

protected:
    bool event(QEvent* event) override;

private:
    void btnokClick();
    void showChoice(TServerChoice choice);
    void showOutcome(const TUpgradeOutcome& outcome);

    std::unique_ptr<Ui::Form_DBUpdate> ui;
    // The warning about backups was shown, at the dialog's first activation.
    bool WarningDialogShowed = false;
    bool FUpdating = false;
};
