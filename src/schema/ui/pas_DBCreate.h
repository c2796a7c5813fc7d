#pragma once

#include "db/ConnInfo.h"
#include "db/DBTypes.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class Form_DBCreate;
}

// What the creation dialog asks of the main window. Until the main window installs its functions no role is made
// after a creation, and the browse button asks with the desktop's file dialog.
struct TDBCreateHooks {
    // Runs after both halves of a creation have succeeded on a server database (never for a file: SQLite has no
    // roles), on the connection that is open on the new database. The main window puts the product's role in place
    // here (CreateRole, not quiet). An EDatabaseError from it is shown and keeps the dialog open.
    std::function<void(TConnInfo&)> CreateRoleAfterCreation;
    // The file chosen with the browse button for a new database file, or an empty text; the start is the path
    // typed so far. The standard one asks with the desktop's save dialog (a new name may be typed there).
    std::function<QString(QWidget* parent, const QString& start)> ChooseDatabaseFile;
};
TDBCreateHooks& DBCreateHooks();

// The "Create Database" dialog: connects to an empty database (on a server, or a new or empty SQLite file) and fills
// it with the product's complete schema, then has the role made. The main window creates one for each use.
class TForm_DBCreate : public QDialog {
    Q_OBJECT
public:
    // The database types the dialog offers, in the order of its type list.
    enum TServerChoice { scSQLServer = 0, scMySQL = 1, scSQLiteFile = 2 };

    explicit TForm_DBCreate(QWidget* parent = nullptr);
    ~TForm_DBCreate() override;

    // The database as the boxes describe it. A server's port is the usual one of its type (1433, 3306) when the box
    // is empty or no number; a file is described by its path alone.
    TDBInfo GetDBInfo() const;

    TServerChoice serverChoice() const;
    void setServerChoice(TServerChoice choice);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The remembered databases of the chosen type.
    void FillServerList();
    // Shows the boxes of the chosen type, enables them and puts the focus into the server box.
    void EnableDBButtons();
    // The type was chosen: its boxes, its remembered databases (the first one picked).
    void cbServerTypeSelect();
    void EdtServerNameSelect();
    void btnBrowseClick();
    void btnTestClick();
    void btnCreateDBClick();
    // Fills the list for the chosen type and picks its first entry, or empties the boxes when there is none.
    void loadChoice();

    std::unique_ptr<Ui::Form_DBCreate> ui;
    QString FSQLServerTitle; // the group's caption in the current language
};
