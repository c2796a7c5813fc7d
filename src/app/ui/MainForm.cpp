/*
 * The main window builds the status bar, wires menu and toolbar actions to commands, and runs a
 * start-up sequence (logo, window placement, login dialog) after it is first shown. Which commands
 * are enabled follows whether the current connection is active; after each dialog,
 * DisableAllButtons, EnableButtons or updateCommandStates set them. The constructor installs the
 * window's own hooks into the connection dialog and the database chooser, and the destructor puts
 * the previous ones back. At most one user-manager subwindow exists, tracked in FPersonManager;
 * closing the database or the window asks it about unsaved changes first.
 */
#include "MainForm.h"

#include "ui_MainForm.h"

#include "AppLanguage.h"
#include "PrinterCommands.h"
#include "db/DBConnPoolFunc.h"
#include "i18n/LanStr.h"
#include "i18n/LanguageFiles.h"
#include "i18n/MsgBox.h"
#include "i18n/ui/ApplyLanguage.h"
#include "i18n/ui/ErrorTexts.h"
#include "pas_Options.h"
#include "pas_about.h"
#include "permissions/ui/pas_PersonManager.h"
#include "runtime/Settings.h"
#include "runtime/Startup.h"
#include "schema/DBSchema.h"
#include "schema/ui/pas_DBConfig.h"
#include "schema/ui/pas_DBCreate.h"
#include "schema/ui/pas_DBUpdate.h"
#include "schema/ui/untVarEditor.h"
#include "security/LoginCommands.h"
#include "security/SecurityFunc.h"
#include "support/ProductInfo.h"
#include "support/StrFunc.h"
#include "support/ui/EditionResources.h"
#include "support/ui/QtTheme.h"
#include "support/ui/ShellExec.h"
#include "users/ui/pas_ChangePassword.h"
#include "users/ui/pas_UnitManager.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QScreen>
#include <QStatusTipEvent>
#include <QTimer>

namespace {

// The logo stays up at least this long, counted from just before the window is placed, even when
// start-up is faster.
constexpr int LogoMinimumMs = 1500;

// The start-up logo: a borderless picture in the middle of the screen.
std::unique_ptr<QLabel> makeLogo() {
    // The edition's picture is used only when the edition ID is positive and the picture loads;
    // otherwise the built-in SVG is drawn at 398 by 301. The label has no parent, so the caller's
    // pointer owns it.
    auto logo = std::make_unique<QLabel>(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint);
    logo->setObjectName(QStringLiteral("frmLogo"));
    QPixmap picture;
    if (SpecialEditionInfo().ID <= 0 || !LoadEditionPicture(picture, SpecialEditionInfo().LogoIcon))
        picture = QIcon(QStringLiteral(":/icons/logo.svg")).pixmap(398, 301);
    logo->setPixmap(picture);
    logo->resize(398, 301);
    if (const QScreen* screen = logo->screen())
        logo->move(screen->availableGeometry().center() - QPoint(199, 150));
    return logo;
}

// Each label has a fixed width and plain text, so a name containing markup is shown literally. The
// parent owns the label.
QLabel* statusLabel(QWidget* parent, const QString& name, const QString& text, int width) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFixedWidth(width);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

Tmainform::Tmainform(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui::mainform>()) {
    ui->setupUi(this);
    setCentralWidget(ui->MDIArea);
    ui->MDIArea->setViewMode(QMdiArea::SubWindowView);

    // These captions are English to begin with; ApplyFormsLanguage, called below, can replace them
    // from the forms file.
    FPanelInfo = statusLabel(this, QStringLiteral("PanelInfo"), QStringLiteral("Ready"), 300);
    FProgressBar = new QProgressBar(this);
    FProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    FProgressBar->setFixedSize(120, 12);
    QFont bold = FProgressBar->font();
    bold.setPointSize(8);
    bold.setBold(true);
    FProgressBar->setFont(bold);
    // The bar stays hidden until setStatusProgress gets a non-zero position.
    FProgressBar->setVisible(false);
    FlblDBInfo = statusLabel(this, QStringLiteral("lblDBInfo"), QStringLiteral("Information"), 150);
    ui->PanelStatus->addWidget(FPanelInfo);
    ui->PanelStatus->addWidget(FProgressBar);
    ui->PanelStatus->addWidget(FlblDBInfo);
    ui->PanelStatus->setSizeGripEnabled(true);

    QIcon icon;
    if (LoadEditionIcon(icon, SpecialEditionInfo().AppIcon))
        setWindowIcon(icon);
    connectCommands();
    SetMainForm(this);
    ApplyFormsLanguage(this);
    ApplyThemeColor(this, CurTheme());

    // The connection dialog asks the main window to close the current database (and, once the upgrade exists, to
    // offer it); database files are looked for in the sample databases' folder when nothing is typed yet.
    FPreviousHooks = DBConfigHooks();
    // Both previous hook sets are kept so that the destructor can restore them. The chooser's
    // previous function is also captured by value in the new one below.
    FPreviousChooserHooks = DatabaseChooserHooks();
    // These lambdas capture this, so they are usable only while the window lives. This is why the
    // destructor restores the previous hooks.
    DBConfigHooks().CloseDatabase = [this] { CloseDatabase(); };
    DBConfigHooks().OpenUpgradeDialog = [this](const TDBInfo& d, const QString& typedPassword) {
        updateDatabase(&d, typedPassword);
    };
    DatabaseChooserHooks().ChooseDatabaseFile =
        [choose = FPreviousChooserHooks.ChooseDatabaseFile](QWidget* parent, const QString& start,
                                                            TDatabaseChooser::TFileUse use) {
            // An empty start folder becomes the data folder. Without a previous chooser, the
            // result is an empty string.
            return choose ? choose(parent, start.isEmpty() ? AppDirInfo().DataDir : start, use) : QString();
        };
}

// Undoes the constructor's registrations, so the hooks and the main-form pointer never refer to a
// destroyed window.
Tmainform::~Tmainform() {
    DBConfigHooks() = FPreviousHooks;
    DatabaseChooserHooks() = FPreviousChooserHooks;
    SetMainForm(nullptr);
    SetMainFormReady(false);
}

void Tmainform::connectCommands() {
    // Accepts either a member pointer or a lambda. With this as the context object, connections
    // are dropped when the window goes. Menu items and toolbar buttons such as mFileNew and
    // BtnNewDB share one command.
    auto on = [this](QAction* action, auto&& slot) { connect(action, &QAction::triggered, this, slot); };
    on(ui->mFileNew, &Tmainform::newDatabase);
    on(ui->mDBUpdate, [this] { updateDatabase(); });
    on(ui->BtnNewDB, &Tmainform::newDatabase);
    on(ui->mFileOpenDB, &Tmainform::openDatabase);
    on(ui->BtnOpen, &Tmainform::openDatabase);
    on(ui->mFileExit, &QWidget::close);
    on(ui->mOptionsSettings, &Tmainform::showOptions);
    on(ui->mFilePrinterSetup, [this] { PrinterSetupCommand(this); });
    on(ui->mDBCreateRole, [this] { roleCommand(true); });
    on(ui->mDBDropRole, [this] { roleCommand(false); });
    on(ui->mFileChangePassword, &Tmainform::changePassword);
    on(ui->mGroupManager, &Tmainform::groupManager);
    on(ui->btnGroupManager, &Tmainform::groupManager);
    on(ui->mPersonManager, &Tmainform::personManager);
    on(ui->BtnPersonManager, &Tmainform::personManager);
    on(ui->mOptionsDBSettings, &Tmainform::databaseSettings);
    on(ui->btnDBSettings, &Tmainform::databaseSettings);
    on(ui->mFilePageSetup, [this] { PageSetupCommand(this); });
    on(ui->mHelpAbout, &Tmainform::showAbout);
    on(ui->BtnAbout, &Tmainform::showAbout);
    on(ui->mHelpHelp, &Tmainform::openHelp);
    on(ui->mHelpFAQ, &Tmainform::openFAQ);
    on(ui->mHelpHomePage, [this] { openWebPage(GetHomePageUrl()); });
    on(ui->BtnGenLanguageFile, &Tmainform::generateLanguageFile);
    on(ui->mWindowsCascade, [this] { ui->MDIArea->cascadeSubWindows(); });
    on(ui->mWindowsTileHorizontal, [this] { tileSubWindows(Qt::Horizontal); });
    on(ui->mWindowsTileVertical, [this] { tileSubWindows(Qt::Vertical); });
    // These two menus are rebuilt each time they are about to open.
    connect(ui->mOptionsLanguage, &QMenu::aboutToShow, this, &Tmainform::fillLanguageMenu);
    connect(ui->MDIWindowItem, &QMenu::aboutToShow, this, &Tmainform::fillWindowMenu);
}

bool Tmainform::event(QEvent* event) {
    // Hints go to the status bar's first panel (and only there).
    if (event->type() == QEvent::StatusTip) {
        ShowHint(static_cast<QStatusTipEvent*>(event)->tip());
        // Returning true keeps QMainWindow from also showing the tip as a temporary status-bar
        // message.
        return true;
    }
    return QMainWindow::event(event);
}

void Tmainform::ShowHint(const QString& hint) {
    // An empty tip shows the translated "Ready" instead.
    FPanelInfo->setText(hint.isEmpty() ? GetLanStr(QStringLiteral("Ready"), QStringLiteral("Ready")) : hint);
}

void Tmainform::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Later show events, such as a restore, must not run the sequence again.
    if (FShownOnce)
        return;
    FShownOnce = true;
    // The sequence opens modal dialogs: it runs once the window is on the screen.
    QTimer::singleShot(0, this, &Tmainform::runStartupSequence);
}

void Tmainform::runStartupSequence() {
    const TUserOptions& o = UserOptions();
    // The language-file generator is offered only in debug mode.
    ui->BtnGenLanguageFile->setVisible(DebugMode);
    setWindowTitle(GeneralVar().Caption);
    ApplyClientColor(ui->MDIArea, CurTheme());
    ui->MDIArea->setBackground(WinColorToQColor(CurTheme().ClientColor));
    LoadSkins(CurTheme().ThemeDir, QStringLiteral("*.skn"), ui->mOptionsThemes);
    SetSkin(CurTheme().ThemeName);
    // Database commands start disabled; only a successful login enables them below.
    DisableAllButtons();

    std::unique_ptr<QLabel> logo;
    // The logo appears only when the ShowLogo option is on and the start-up run is wanted.
    if (o.ShowLogo && FRunStartup) {
        logo = makeLogo();
        logo->show();
        logo->repaint();
    }
    QElapsedTimer shown;
    shown.start();
    const TMainWindowProperty& p = o.MainWindowProperty;
    if (!p.Maximized) {
        showNormal();
        setGeometry(p.Left, p.Top, p.Width, p.Height);
    } else if (!isMaximized()) {
        // Without a window manager "maximised" means nothing: the window takes the screen's free area itself.
        if (const QScreen* s = screen())
            setGeometry(s->availableGeometry());
        showMaximized();
    }
    // Keeps the logo painted and the window responsive, processing events for up to 50 ms per pass
    // until 1500 ms have passed since placement.
    while (logo && shown.elapsed() < LogoMinimumMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    CloseDatabase();
    if (FRunStartup) {
        // When a start file was given, the dialog opens with that SQLite file already filled in.
        TfrmDBConfig dialog(this);
        if (!FStartFile.isEmpty())
            dialog.presetSQLiteFile(FStartFile);
        // The logo is hidden before the modal dialog so it cannot cover the dialog.
        if (logo)
            logo->hide();
        runLoginDialog(dialog);
    }
    ShowDBInfo();
    // Commands are enabled only if the login was not cancelled and the connection is really
    // active.
    if (!GeneralVar().DialogCanceled && ConnInfoActive(CurConnInfo().get()))
        EnableButtons();
    setStatusProgress(0);
    logo.reset();
    // Both ready flags are set last, after the logo is gone and the command states are final.
    GeneralVar().SystemReady = true;
    SetMainFormReady(true);
}

void Tmainform::CloseDatabase() {
    // The user manager works on the database that goes: its changes are saved or dropped first.
    if (TFrmPersonManager* manager = personManagerWindow()) {
        // The changed flag is cleared before the close. Because the subwindow has
        // WA_DeleteOnClose, closing it deletes the manager.
        manager->AskToKeepChanges(false);
        manager->QxChanged = false;
        FPersonManager->close();
    }
    // Closing does not drop the connection object; ShowDBInfo then finds it inactive and empties
    // the panel.
    if (CurConnInfo())
        CurConnInfo()->Close();
    ShowDBInfo();
}

void Tmainform::ShowDBInfo() {
    const TConnInfo* c = CurConnInfo().get();
    if (!ConnInfoActive(c)) {
        FlblDBInfo->clear();
        return;
    }
    const TDBInfo& d = c->DBInfo;
    // A file has no server: its name stands alone. A name longer than the panel ends in an ellipsis; the tip holds
    // it whole.
    const QString name = d.ServerName.isEmpty() ? QFileInfo(d.DBName).fileName() : d.ServerName + u'.' + d.DBName;
    // The panel's width is fixed; it may not be laid out yet.
    const int room = FlblDBInfo->maximumWidth() - 2 * FlblDBInfo->margin();
    FlblDBInfo->setText(FlblDBInfo->fontMetrics().elidedText(name, Qt::ElideMiddle, room));
    FlblDBInfo->setToolTip(d.ServerName.isEmpty() ? d.DBName : name);
}

void Tmainform::DisableAllButtons() {
    // Commands that need a database are switched off. Options, update, about and the language menu
    // stay available without one.
    for (QAction* a : {ui->mGroupManager, ui->mPersonManager, ui->mDBCreateRole, ui->mDBDropRole, ui->btnGroupManager,
                       ui->BtnPersonManager, ui->btnDBSettings, ui->mFileChangePassword, ui->mOptionsDBSettings})
        a->setEnabled(false);
    for (QAction* a : {ui->mOptionsSettings, ui->mDBUpdate, ui->BtnAbout, ui->mOptionsLanguage->menuAction()})
        a->setEnabled(true);
}

void Tmainform::EnableButtons() {
    // Every action in these four menus is switched on, along with the toolbar buttons listed
    // below.
    for (QMenu* menu : {ui->mPerson, ui->mDatabase, ui->mOptions, ui->mWindow})
        for (QAction* a : menu->actions())
            a->setEnabled(true);
    for (QAction* a :
         {ui->btnGroupManager, ui->BtnPersonManager, ui->btnDBSettings, ui->BtnAbout, ui->mFileChangePassword})
        a->setEnabled(true);
}

void Tmainform::updateCommandStates() {
    ShowDBInfo();
    // There are three outcomes: no active connection disables; an active connection after an
    // accepted dialog enables; an active connection after a cancelled dialog leaves the states as
    // they were.
    if (!ConnInfoActive(CurConnInfo().get()))
        DisableAllButtons(); // also after a refused second database: nothing is open then
    else if (!GeneralVar().DialogCanceled)
        EnableButtons();
}

void Tmainform::setStatusProgress(int position) {
    FProgressBar->setValue(position);
    // Position 0 hides the bar; any other value shows it.
    FProgressBar->setVisible(position != 0);
}

// The user manager's unsaved changes are asked about before another database can take its database's place; the
// administrator may still go back to them.
bool Tmainform::personManagerMayClose() {
    TFrmPersonManager* manager = personManagerWindow();
    // No manager means there is nothing to ask. A false answer keeps the user in the manager and
    // stops the calling command.
    return !manager || manager->AskToKeepChanges();
}

void Tmainform::openDatabase() {
    if (!personManagerMayClose())
        return;
    // Set before the dialog; only OK clears it in runLoginDialog. A cancel therefore leaves the
    // command states untouched while the old database stays open.
    GeneralVar().DialogCanceled = true;
    {
        TfrmDBConfig dialog(this);
        runLoginDialog(dialog);
    }
    updateCommandStates();
}

void Tmainform::runLoginDialog(TfrmDBConfig& dialog) {
    dialog.exec();
    if (dialog.okPressed())
        GeneralVar().DialogCanceled = false;
}

void Tmainform::newDatabase() {
    if (!personManagerMayClose())
        return;
    {
        TForm_DBCreate dialog(this);
        dialog.exec();
    }
    // Commands are switched off only when no connection is counted after creation; otherwise they
    // stay as they were.
    if (CountConnInfo(true) == 0)
        DisableAllButtons();
}

void Tmainform::updateDatabase(const TDBInfo* preset, const QString& typedPassword) {
    TForm_DBUpdate dialog(this);
    // preset is non-null when the connection dialog's hook asks for the upgrade, together with the
    // password the user typed.
    if (preset)
        dialog.presetDatabase(*preset, typedPassword);
    dialog.exec();
}

void Tmainform::roleCommand(bool create) {
    if (!ConnInfoActive(CurConnInfo().get()))
        return;
    // Creating roles needs the role table names; dropping does not.
    ShowCommandResult(create ? CreateRoleCommand(*CurConnInfo(), RoleTableNames()) : DropRoleCommand(*CurConnInfo()));
}

void Tmainform::changePassword() {
    if (!ConnInfoActive(CurConnInfo().get()))
        return;
    // Like the group manager below, it needs an active connection and works on the current
    // connection by reference.
    TFrmChangePassword dialog(*CurConnInfo(), this);
    dialog.exec();
}

void Tmainform::groupManager() {
    if (!ConnInfoActive(CurConnInfo().get()))
        return;
    TFrmUnitManager dialog(*CurConnInfo(), this);
    dialog.exec();
}

void Tmainform::personManager() {
    // Only one manager exists: an existing one is activated and restored instead of a second being
    // made.
    if (FPersonManager) {
        ui->MDIArea->setActiveSubWindow(FPersonManager);
        FPersonManager->showNormal();
        return;
    }
    if (!ConnInfoActive(CurConnInfo().get()))
        return;
    // The default password is read through a lambda each time it is needed, so a changed option
    // reaches an open manager.
    auto* manager = new TFrmPersonManager(CurConnInfo(), {[] { return UserOptions().DefPwd; }, DebugMode});
    FPersonManager = ui->MDIArea->addSubWindow(manager);
    // Closing the subwindow deletes it and the manager.
    FPersonManager->setAttribute(Qt::WA_DeleteOnClose);
    FPersonManager->setWindowIcon(QIcon(QStringLiteral(":/icons/user-manager.svg")));
    manager->show();
}

TFrmPersonManager* Tmainform::personManagerWindow() const {
    // Null when no subwindow exists or when it holds another kind of widget.
    return FPersonManager ? qobject_cast<TFrmPersonManager*>(FPersonManager->widget()) : nullptr;
}

void Tmainform::databaseSettings() {
    if (ConnInfoActive(CurConnInfo().get()))
        ShowDatabaseSettings(this, *CurConnInfo());
}

void Tmainform::showOptions() {
    TFrmOptions dialog(this);
    dialog.exec();
}

void Tmainform::showAbout() { ShowAboutBox(this); }

void Tmainform::openHelp() { openHelpPage(GetHelpFileNames(CurLanguageInfo().Locale)); }

void Tmainform::openFAQ() {
    // An edition that names its own questions page keeps it; the standard edition's questions are in the guide.
    if (const QString url = GetFAQUrl(); !url.isEmpty())
        openWebPage(url);
    else
        openHelpPage(GuidePageNames(QStringLiteral("faq.html"), CurLanguageInfo().Locale));
}

void Tmainform::openHelpPage(const QStringList& names) {
    // The first name that exists in the data folder is opened. When none exists, the error names
    // the first candidate as the wanted file.
    for (const QString& name : names) {
        const QString file = AppDirInfo().DataDir + u'/' + name;
        if (QFileInfo::exists(file)) {
            ShowErrorIfAny(ShellErrorText(ShellExec(file, QString()).Error, file));
            return;
        }
    }
    const QString wanted = QDir::toNativeSeparators(AppDirInfo().DataDir + u'/' + names.constFirst());
    ShowErrorMsg(GetLanStr(QStringLiteral("HelpFileNotFound"), QStringLiteral("The help file \"%s\" was not found."))
                     .replace(QLatin1String("%s"), wanted));
}

void Tmainform::openWebPage(const QString& url) {
    // An edition without a configured page gets an information box instead of a failed launch.
    if (url.isEmpty()) {
        ShowInfoMsg(GetLanStr(QStringLiteral("NoWebPage"), QStringLiteral("No web page is configured.")));
        return;
    }
    ShowErrorIfAny(ShellErrorText(ShellExec(url, QString()).Error, url));
}

void Tmainform::generateLanguageFile() {
    // The main window's texts come first, then the variable editor's, both into the same lan.ini.
    const QString file = AppDirInfo().LanguageDir + QStringLiteral("/lan.ini");
    GenerateLanguageFile(this, file, QString());
    // The variable editor's texts follow; it is made for the purpose and goes again.
    TfrmVarEditor varEditor(this);
    GenerateLanguageFile(&varEditor, file, QString());
}

void Tmainform::fillLanguageMenu() {
    QMenu* menu = ui->mOptionsLanguage;
    // Rebuilt on each opening, because ListLanguages refreshes the shared lists from the language
    // folder.
    menu->clear();
    ListLanguages(AppLanguageTag, AppDirInfo().LanguageDir);
    const TLanguageLists& lists = LanguageLists();
    auto* group = new QActionGroup(menu);
    for (qsizetype i = 0; i < lists.LanguageNames.size(); ++i) {
        QAction* a = menu->addAction(lists.LanguageNames[i]);
        a->setCheckable(true);
        // An item is checked when the current dialog file ends in "/<name>.dlg". The action group
        // makes the checks exclusive.
        a->setChecked(UserOptions().DlgLanFile.endsWith(u'/' + lists.LanguageFileNames[i] + QStringLiteral(".dlg")));
        a->setData(int(i));
        group->addAction(a);
        // The index is captured; ReloadLanguage checks it against the lists again.
        connect(a, &QAction::triggered, this, [this, i] {
            ReloadLanguage(this, int(i));
            // The forms file holds the panels' idle captions: the open database is shown again over them.
            ShowDBInfo();
        });
    }
}

void Tmainform::fillWindowMenu() {
    QMenu* menu = ui->MDIWindowItem;
    menu->clear();
    // There is one checked entry per subwindow, and the active one is marked. The MDI area is the
    // context, so the entries die with it.
    for (QMdiSubWindow* w : ui->MDIArea->subWindowList()) {
        QAction* a = menu->addAction(w->windowTitle());
        a->setCheckable(true);
        a->setChecked(w == ui->MDIArea->activeSubWindow());
        connect(a, &QAction::triggered, ui->MDIArea, [area = ui->MDIArea, w] { area->setActiveSubWindow(w); });
    }
    // An empty menu is disabled so that it shows no blank list.
    menu->setEnabled(!menu->isEmpty());
}

// Horizontal tiling stacks full-width strips from top to bottom. With 3 windows and a viewport 300
// high, the tops are 0, 100 and 200 and each strip is 100 high.
void Tmainform::tileSubWindows(Qt::Orientation orientation) {
    const QList<QMdiSubWindow*> windows = ui->MDIArea->subWindowList();
    if (windows.isEmpty())
        return;
    const QRect area = ui->MDIArea->viewport()->rect();
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* w = windows[i];
        w->showNormal();
        if (orientation == Qt::Horizontal)
            w->setGeometry(0, area.height() * i / n, area.width(), area.height() / n);
        else
            w->setGeometry(area.width() * i / n, 0, area.width() / n, area.height());
    }
}

void Tmainform::closeEvent(QCloseEvent* event) {
    // When the manager refuses, the close is ignored and the window stays open with its changes.
    if (TFrmPersonManager* manager = personManagerWindow(); manager && !manager->AskToKeepChanges()) {
        event->ignore();
        return;
    }
    // Settings are saved once, even if close events repeat after a refusal elsewhere.
    if (!FSettingsSaved) {
        const QStringList unsaved = SaveSettings();
        FSettingsSaved = true;
        // Those databases open next time only with the password typed again: the user should know why.
        if (!unsaved.isEmpty())
            ShowWarningMsg(FormatText(
                GetLanStr(QStringLiteral("PasswordNotSaved"),
                          QStringLiteral("The password of %s was not saved: it holds characters that the system's "
                                         "code page cannot keep. Type it again when you open the database.")),
                {unsaved.join(QStringLiteral(", "))}));
    }
    event->accept();
}
