#pragma once

#include "db/ui/DatabaseDialog.h"

#include <memory>

namespace Ui {
class Form_DBCreate;
}

// The "Create Database" dialog: connects to an empty database (on a server, or a new or empty SQLite file) and fills
// it with the product's complete schema and role, showing the progress. The main window creates one for each use.
class TForm_DBCreate : public TDatabaseDialog {
    Q_OBJECT
public:
    explicit TForm_DBCreate(QWidget* parent = nullptr);
    ~TForm_DBCreate() override;

    // Cancel, Escape and the window's close button do nothing while the database is being made.
    void reject() override;

private:
    void btnCreateDBClick();

    std::unique_ptr<Ui::Form_DBCreate> ui;
    bool FCreating = false;
};
