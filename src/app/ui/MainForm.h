#pragma once

#include "schema/ui/pas_DBConfig.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>

class QLabel;
class QMdiSubWindow;
class QProgressBar;
class TFrmPersonManager;

namespace Ui {
class mainform;
}

// The console's frame: menus, tool bar, status bar and the area of the child windows. Its first showing runs the
// start-up sequence (logo, placement, connection dialog); its commands open every dialog.
class Tmainform : public QMainWindow {
    Q_OBJECT
public:
    explicit Tmainform(QWidget* parent = nullptr);
    ~Tmainform() override;

    // A database file to offer in the connection dialog of the start (a file named on the command line).
    void setStartFile(const QString& path) { FStartFile = path; }
    // The start-up sequence has run (also when the window was shown without it, see runStartupSequence).
    void setStartupSequenceEnabled(bool on) { FRunStartup = on; }

    void CloseDatabase();
    void ShowDBInfo();
    void DisableAllButtons();
    void EnableButtons();
    // The status-bar progress bar: shown exactly while its position is not 0.
    void setStatusProgress(int position);
    QLabel* panelInfo() const { return FPanelInfo; }

    // The commands.
    void openDatabase();
    void newDatabase();
    // The upgrade dialog, with the database chosen (when one is given) and the password typed for it.
    void updateDatabase(const TDBInfo* preset = nullptr, const QString& typedPassword = QString());
    // Create or drop the product's role on the current database.
    void roleCommand(bool create);
    // The variable editor on the current database.
    void changePassword();
    void groupManager();
    // The user manager: made once, brought to the front afterwards.
    void personManager();
    TFrmPersonManager* personManagerWindow() const;
    void databaseSettings();
    void showOptions();
    void showAbout();
    // The user's guide, its first page (Help, F1) or its questions (FAQ), in the console's language where the guide
    // has it.
    void openHelp();
    void openFAQ();
    void openWebPage(const QString& url);
    void generateLanguageFile();
    void tileSubWindows(Qt::Orientation orientation);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void runStartupSequence();
    // Runs the connection dialog and keeps what it tells in the console's records: whether OK was pressed, and the
    // password of the database it opened.
    void runLoginDialog(TfrmDBConfig& dialog);
    void connectCommands();
    bool personManagerMayClose();
    void fillLanguageMenu();
    void fillWindowMenu();
    // Enables the database commands when a database is open and accepted, disables them otherwise.
    void updateCommandStates();
    void ShowHint(const QString& hint);
    // Opens the first of the help files (relative to the program's folder) that exists, or says that the first is
    // missing.
    void openHelpPage(const QStringList& names);

    std::unique_ptr<Ui::mainform> ui;
    QLabel* FPanelInfo;
    QProgressBar* FProgressBar;
    QLabel* FlblDBInfo;
    QString FStartFile;
    bool FRunStartup = true;
    bool FShownOnce = false;
    bool FSettingsSaved = false;
    QPointer<QMdiSubWindow> FPersonManager;
    TDBConfigHooks FPreviousHooks;
    TDatabaseChooserHooks FPreviousChooserHooks;
};
