// guide-shots FOLDER: the pictures of the user's guide, taken of the console's own windows on the sample database of
// the language that the system's code page picks (QPW_OEM_CODEPAGE=936 for Chinese), and saved into FOLDER as
// main-window.png, login.png, user-manager.png and upgrade.png. It runs beside the console (in build/bin) so that it
// finds the language files, the skins and the sample databases there; scripts/guide-screenshots runs it on a virtual
// screen for each language. Exit code 0 when every picture was saved, 1 otherwise, 2 for a usage error.

#include "app/ui/AppLanguage.h"
#include "app/ui/MainForm.h"
#include "db/DBConnPoolFunc.h"
#include "permissions/ui/pas_PersonManager.h"
#include "runtime/Settings.h"
#include "runtime/Startup.h"
#include "schema/ui/pas_DBConfig.h"
#include "schema/ui/pas_DBUpdate.h"
#include "support/ProductInfo.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMdiSubWindow>
#include <QTextStream>

namespace {

// Wide enough to read the windows, small enough to keep the pictures small.
constexpr int MaxPictureWidth = 860;

// Lets the windows lay themselves out and paint, and runs the timers they start (the main window's start-up).
void settle(int ms = 300) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool save(QWidget* window, const QDir& folder, const QString& name) {
    settle();
    // A palette of 256 colours holds a window's flat colours and keeps the file a fraction of its true-colour size.
    QImage picture = window->grab().toImage();
    if (picture.width() > MaxPictureWidth)
        picture = picture.scaledToWidth(MaxPictureWidth, Qt::SmoothTransformation);
    picture = picture.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::PreferDither);
    const QString file = folder.filePath(name);
    if (picture.save(file, "PNG", 9))
        return true;
    QTextStream(stderr) << "Cannot save " << file << "\n";
    return false;
}

// The sample database of the language, an SQLite file beside the programs.
TDBInfo sampleDatabase() {
    TDBInfo d;
    d.DBType = dbtAccess;
    d.SqliteFormat = true;
    d.DBName = AppDirInfo().AppDir +
               (GetOEMCodePage() == 936 ? QStringLiteral("/sample.qpw") : QStringLiteral("/esample.qpw"));
    return d;
}

bool openSample(Tmainform& window) {
    TDBInfo d = sampleDatabase();
    TConnInfoPtr c = AddFileHistory(d.DBName, true);
    QString error;
    if (!OpenDB(c, d, {.RecordHistory = true, .MustExist = true}, error)) {
        QTextStream(stderr) << "Cannot open " << d.DBName << ": " << error << "\n";
        return false;
    }
    CurConnInfo() = c;
    window.ShowDBInfo();
    window.EnableButtons();
    return true;
}

// The user manager on the whole tree, showing the sample user with the most kinds of levels (Bob Carter, id 2 in
// both languages) on a folder that inherits from its parent (Customers, id 22).
QWidget* showUserManager(Tmainform& window) {
    window.personManager();
    TFrmPersonManager* manager = window.personManagerWindow();
    if (!manager)
        return nullptr;
    manager->parentWidget()->showMaximized();
    settle();
    if (auto* expand = manager->findChild<QAction*>(QStringLiteral("pmExpandAll")))
        expand->trigger();
    manager->selectUser(2);
    manager->selectFolder(manager->folderTree().find(22));
    return manager->parentWidget();
}

// The file the dialogs show: where a new database goes by default, rather than the build folder of the run.
QString shownFile() { return QStringLiteral("/home/admin/Documents/Paperwell.qpw"); }

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "Usage: guide-shots FOLDER\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    InitEdition();
    InitializeAtLoad();
    LoadSettings();
    UseOptionsForForms();
    UserOptions().ShowLogo = false;
    UserOptions().MainWindowProperty = {false, 0, 0, 1040, 680};

    bool saved = true;
    {
        Tmainform window;
        window.setStartupSequenceEnabled(false);
        window.show();
        settle(600);
        if (!openSample(window))
            return 1;

        TfrmDBConfig login(&window);
        login.presetSQLiteFile(shownFile());
        login.show();
        saved &= save(&login, folder, QStringLiteral("login.png"));
        login.hide();

        TForm_DBUpdate upgrade(&window);
        TDBInfo shown = sampleDatabase();
        shown.DBName = shownFile();
        upgrade.presetDatabase(shown, QString());
        upgrade.show();
        saved &= save(&upgrade, folder, QStringLiteral("upgrade.png"));
        upgrade.hide();

        QWidget* manager = showUserManager(window);
        saved &= manager && save(manager, folder, QStringLiteral("user-manager.png"));
        saved &= save(&window, folder, QStringLiteral("main-window.png"));
        window.CloseDatabase();
    }
    FinalizeAtExit();
    return saved ? 0 : 1;
}
