#pragma once

#include "db/ConnInfo.h"
#include "db/ui/DatabaseDialog.h"

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class frmDBConfig;
}
struct TProductCheck;

// What the connection dialog asks of the main window. The main window installs its own functions once it is up;
// until then closing the current database closes CurConnInfo (if any) and nothing else, and the upgrade is not
// offered.
struct TDBConfigHooks {
    // The main window closes its current database (and shows that nothing is open).
    std::function<void()> CloseDatabase;
    // The main window opens the database upgrade at once, modally, for a database older than this console's, with
    // that database chosen; the password is the one typed for it (the main window's records learn it only when the
    // dialog has closed).
    std::function<void(const TDBInfo& database, const QString& typedPassword)> OpenUpgradeDialog;
};
TDBConfigHooks& DBConfigHooks();

// The connection dialog ("Login"): offers the remembered databases of the chosen type, tests a connection, and on
// OK opens the database, checks that it is one of the product's in a version this console handles, and makes it
// the current database. The main window creates one for each use and reads the outcome afterwards.
class TfrmDBConfig : public TDatabaseDialog {
    Q_OBJECT
public:
    explicit TfrmDBConfig(QWidget* parent = nullptr);
    ~TfrmDBConfig() override;

    // Starts on an SQLite file with the given path (a file named on the command line).
    void presetSQLiteFile(const QString& path);

    // OK was pressed at least once, whether or not a database was opened then.
    bool okPressed() const { return FOkPressed; }
    // The password typed for the database that was opened (empty for a file); nothing when none was opened.
    const std::optional<QString>& openedWithPassword() const { return FOpenedWithPassword; }

private:
    void btnokClick();
    // The database is open and a product database: it becomes current, or is closed again by its version.
    void takeDatabase(const TConnInfoPtr& c, const TProductCheck& check);

    std::unique_ptr<Ui::frmDBConfig> ui;
    bool FOkPressed = false;
    std::optional<QString> FOpenedWithPassword;
};
