#pragma once

#include "db/DBTypes.h"
#include "db/ui/DatabaseChooser.h"

#include <QDialog>

#include <memory>

namespace Ui {
class Form_DBCreate;
}

// The "Create Database" dialog: connects to an empty database (on a server, or a new or empty SQLite file) and fills
// it with the product's complete schema and role, showing the progress. The main window creates one for each use.
class TForm_DBCreate : public QDialog {
    Q_OBJECT
public:
    using TServerChoice = TDatabaseChooser::TServerChoice;

    explicit TForm_DBCreate(QWidget* parent = nullptr);
    ~TForm_DBCreate() override;

    // The database as the boxes describe it.
    TDBInfo GetDBInfo() const;

    TServerChoice serverChoice() const;
    void setServerChoice(TServerChoice choice);

    // Cancel, Escape and the window's close button do nothing while the database is being made.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void btnCreateDBClick();
    TDatabaseChooser* chooser() const;

    std::unique_ptr<Ui::Form_DBCreate> ui;
    bool FCreating = false;
};
