#pragma once

#include "db/DBTypes.h"
#include "db/ui/DatabaseChooser.h"

#include <QDialog>

class QPushButton;

// What the dialogs that connect to a database through the shared chooser (connection, creation, upgrade) have in
// common: the chooser's boxes reloaded each time the dialog shows, its "Test" button, the theme, the forms file's
// texts, and a size that follows the boxes of the chosen type.
class TDatabaseDialog : public QDialog {
    Q_OBJECT
public:
    using TServerChoice = TDatabaseChooser::TServerChoice;

    // The database as the boxes describe it.
    TDBInfo GetDBInfo() const { return FChooser->GetDBInfo(); }
    TServerChoice serverChoice() const { return FChooser->serverChoice(); }
    void setServerChoice(TServerChoice choice) { FChooser->setServerChoice(choice); }

protected:
    explicit TDatabaseDialog(QWidget* parent);

    // Called by the dialog once its components exist (after setupUi) and its own connections are made: the texts
    // of the forms file are applied last, over every component.
    void setUpChooser(TDatabaseChooser* chooser, TDatabaseChooser::TFileUse use, QPushButton* test);

    void showEvent(QShowEvent* event) override;

    TDatabaseChooser* chooser() const { return FChooser; }

private:
    TDatabaseChooser* FChooser = nullptr;
};
