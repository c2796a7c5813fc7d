#pragma once

#include "db/DBTypes.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class DatabaseChooser;
}

// The boxes that describe a database, shared by the dialogs that connect to one: the database type, the server
// (with the remembered servers of that type) or the file (with the remembered files and a button that asks for
// one), the port, the login and its password. The boxes keep the component names of the dialogs ("cbServerType",
// "EdtServerName", "Edtpassword", ...), so that each dialog's section of the forms file reaches them.
class TDatabaseChooser : public QWidget {
    Q_OBJECT
public:
    // The database types offered, in the order of the type list.
    enum TServerChoice { scSQLServer = 0, scMySQL = 1, scSQLiteFile = 2 };
    // What the file button asks for: a database file that exists, or the file of a new database.
    enum TFileUse { fuOpen, fuCreate };

    explicit TDatabaseChooser(QWidget* parent = nullptr);
    ~TDatabaseChooser() override;

    // The database as the boxes describe it: for a server its type, server, database, login and password as typed,
    // the port the usual one of its type when the box holds no number; for a file its path alone.
    TDBInfo GetDBInfo() const;
    // The password as typed (empty for a file).
    QString typedPassword() const;

    TServerChoice serverChoice() const;
    void setServerChoice(TServerChoice choice);
    // Chooses SQLite files with the given path in the file box, whatever the remembered files are.
    void presetFile(const QString& path);
    // The password box holds this text after the next reload (a password typed for the same login elsewhere).
    void presetPassword(const QString& password) { FPresetPassword = password; }

    void setFileUse(TFileUse use);
    // With passwordFirst, the focus goes to the password box of a server also when nothing is remembered for the
    // type (the connection dialog, where the server is usually known); otherwise it stays in the server box until
    // a remembered server is picked.
    void setPasswordFirst(bool passwordFirst) { FPasswordFirst = passwordFirst; }

    // Shows the boxes of the chosen type, fills the list with its remembered databases (the first one picked, or the
    // preset file) and puts the focus into the first box to fill. The dialogs call it when they are shown.
    void reload();
    // Puts the focus into the box to fill first: the file box, or a server's password box.
    void focusFirstBox();
    // Tries the database the boxes describe on the pool's work connection, without making a file, shows the outcome
    // in a box and closes the connection again. For a new database, a file that is not there yet is said to be made
    // by the creation.
    void TestConnection();

signals:
    // Enter was pressed in the password box (the key goes no further).
    void passwordEntered();
    // The boxes of this type are shown (at each reload).
    void choiceShown(TServerChoice choice);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillServerList();
    void loadChoice();
    void showChoiceBoxes();
    void EdtServerNameSelect();
    void btnBrowseClick();

    std::unique_ptr<Ui::DatabaseChooser> ui;
    QString FPresetFile;
    QString FPresetPassword;
    TFileUse FFileUse = fuOpen;
    bool FPasswordFirst = false;
    TServerChoice FShownChoice = scSQLServer;
    QString FSQLServerTitle; // the group's caption for SQL Server in the current language
};

// The file dialogs' choice of file types, in the current language: the database files, then all files.
QString DatabaseFileFilter();

// A file name for a new database that no file has yet: "Paperwell.qpw" (then "Paperwell 2.qpw", ...) in the user's
// documents folder, or the home folder when there is none.
QString NewDatabaseFileName();

// How the file button asks for a file. The start is the path typed so far, empty when none; the standard function
// asks with the desktop's file dialog: for fuOpen an existing file, for fuCreate a new name may be typed too (an
// existing file is then opened, never overwritten). The console installs one that starts in its own folder.
struct TDatabaseChooserHooks {
    std::function<QString(QWidget* parent, const QString& start, TDatabaseChooser::TFileUse use)> ChooseDatabaseFile;
};
TDatabaseChooserHooks& DatabaseChooserHooks();
