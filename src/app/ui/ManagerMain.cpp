// The console's program entry: load-time state, settings, the main window, and an orderly shut-down also when
// the window manager closes the window or the session ends (SIGTERM, SIGHUP).
#include "AppLanguage.h"
#include "MainForm.h"
#include "i18n/MsgBox.h"
#include "i18n/ui/MessageBoxPresenter.h"
#include "runtime/Settings.h"
#include "runtime/Startup.h"
#include "security/keyring/KeyringStore.h"
#include "support/ProductInfo.h"
#include "support/ui/QtPrinterLayer.h"

#include <QApplication>
#include <QFileInfo>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onTerminate(int) {
    const char byte = 1;
    // Only async-signal-safe work here: the event loop reads the byte and closes the window.
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// SIGTERM and SIGHUP close the main window like its Close command, so that the settings are saved.
void closeOnTerminationSignals(Tmainform& window) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window, notifier] {
        char byte;
        [[maybe_unused]] const auto read = ::read(signalPipe[0], &byte, 1);
        notifier->setEnabled(false);
        window.close();
        qApp->quit();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppRegName);
    InitEdition();
    InstallQtPrinterLayer();
    InitializeAtLoad();
    SetDesktopKeyring(std::make_unique<KeyringStore>());
    // The presenter of the windows is not in place yet: what the language files could not give goes to standard error.
    for (const QString& problem : LoadSettings())
        ShowErrorMsg(problem);
    // No display name: the platform would append it to every window's title, and the windows that should name the
    // product carry the name in their own titles.
    InstallMessageBoxPresenter();
    UseOptionsForForms();

    int result = 0;
    {
        Tmainform window;
        const QStringList args = app.arguments();
        if (args.size() > 1)
            window.setStartFile(QFileInfo(args.at(1)).absoluteFilePath());
        closeOnTerminationSignals(window);
        // The session may end without closing the window: the settings are saved all the same.
        QObject::connect(&app, &QGuiApplication::commitDataRequest, &window, [&window] { window.close(); });
        window.show();
        result = app.exec();
        window.close(); // saves the settings once, if the window did not
    }
    FinalizeAtExit();
    return result;
}
