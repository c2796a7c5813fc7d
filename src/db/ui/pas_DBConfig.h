#pragma once

#include "db/DBTypes.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class frmDBConfig;
}

// What the connection dialog asks of the main window. The main window installs its own functions once it is up;
// until then closing the current database closes CurConnInfo (if any) and nothing else, and the upgrade is not
// offered.
struct TDBConfigHooks {
    // The main window closes its current database (and shows that nothing is open).
    std::function<void()> CloseDatabase;
    // The main window opens the database upgrade at once, modally, for a database older than this console's.
    std::function<void()> OpenUpgradeDialog;
    // The file chosen with the browse button for a database file, or an empty text; the start is the path typed so
    // far. The standard one asks with the desktop's file dialog.
    std::function<QString(QWidget* parent, const QString& start)> ChooseDatabaseFile;
};
TDBConfigHooks& DBConfigHooks();

// The connection dialog ("Login"): offers the remembered databases of the chosen type, tests a connection, and on
// OK opens the database, checks that it is one of the product's in a version this console handles, and makes it
// the current database. The main window creates one for each use.
class TfrmDBConfig : public QDialog {
    Q_OBJECT
public:
    // The database types the dialog offers, in the order of its type list.
    enum TServerChoice { scSQLServer = 0, scMySQL = 1, scSQLiteFile = 2 };

    explicit TfrmDBConfig(QWidget* parent = nullptr);
    ~TfrmDBConfig() override;

    // The database as the boxes describe it.
    TDBInfo GetDBInfo() const;
    // Starts on an SQLite file with the given path (a file named on the command line).
    void presetSQLiteFile(const QString& path);

    TServerChoice serverChoice() const;
    void setServerChoice(TServerChoice choice);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillServerList();
    // Fills the server box for the chosen type and selects the first entry (or the preset file).
    void loadChoice();
    void EdtServerNameSelect();
    void cbServerTypeChange();
    void btnBrowseClick();
    void btnTestClick();
    void btnokClick();
    void showChoiceBoxes();
    void focusFirstBox();

    std::unique_ptr<Ui::frmDBConfig> ui;
    QString FPresetFile;
    QString FSQLServerTitle; // the group's caption in the current language
};
