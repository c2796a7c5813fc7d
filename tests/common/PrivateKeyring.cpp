/*
 * Starts a private dbus-daemon and gnome-keyring-daemon under a temporary folder and points the
 * process's environment at them; NoDBusSession instead clears that environment and starts nothing.
 * The constructor starts the bus first and starts the keyring only if the bus came up, keeping the
 * first failure text. Every environment change goes through putEnv, which records the old value.
 * The destructor stops the keyring, then the bus, and then restoreEnv puts the variables back.
 * lock, pause and resume act on the running keyring through dbus-send or signals.
 */
#include "PrivateKeyring.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <csignal>
#include <sys/types.h>

namespace {

// Each wait for a start, an output, a written password, a reply or the secrets name lasts at most
// this long, passed as 10000 ms.
constexpr int StartSeconds = 10;

// Variables that would lead a keyring library to another bus or another keyring (KWallet on a KDE desktop).
const char* const SessionVariables[] = {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR",     "DISPLAY",
                                        "WAYLAND_DISPLAY",          "XDG_CURRENT_DESKTOP", "KDE_FULL_SESSION",
                                        "DESKTOP_SESSION"};

void putEnv(QList<QPair<QByteArray, std::optional<QByteArray>>>& saved, const char* name,
            const std::optional<QByteArray>& value) {
    // The old value is saved before the change, with nullopt meaning unset, so restoring can tell
    // an empty variable from an absent one.
    saved.append({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

void restoreEnv(QList<QPair<QByteArray, std::optional<QByteArray>>>& saved) {
    // Restores newest first. startBus first unsets DBUS_SESSION_BUS_ADDRESS and then sets it to
    // the address, and walking backward ends with the value from before the first change.
    for (auto it = saved.crbegin(); it != saved.crend(); ++it) {
        if (it->second)
            qputenv(it->first.constData(), *it->second);
        else
            qunsetenv(it->first.constData());
    }
    saved.clear();
}

bool signal(QProcess& process, int number) {
    // Only a running process is signalled, and success means kill returned 0.
    return process.state() == QProcess::Running && ::kill(pid_t(process.processId()), number) == 0;
}

void stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    signal(process, SIGCONT); // a paused process would not end on the request below
    process.terminate();
    // A process that does not end within 3 s of the request is killed and given 3 s more.
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

QString privateFolder(const QTemporaryDir& dir, const char* name) {
    const QString folder = dir.filePath(QLatin1String(name));
    QDir().mkpath(folder);
    // Owner-only access (0700), as an XDG runtime folder must have.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

} // namespace

PrivateKeyring::PrivateKeyring() {
    FFailure = startBus();
    if (FFailure.isEmpty())
        FFailure = startKeyring();
}

PrivateKeyring::~PrivateKeyring() {
    stop(FKeyring);
    stop(FBus);
    restoreEnv(FSavedEnv);
}

QString PrivateKeyring::startBus() {
    if (!FDir.isValid())
        return QStringLiteral("no temporary folder");
    // This first names a socket in the temporary folder; the address the daemon actually prints
    // replaces it below.
    FAddress = QStringLiteral("unix:path=") + FDir.filePath(QStringLiteral("bus"));
    // --print-address=1 makes the daemon write its address to standard output, and --nofork keeps
    // it a child of this QProcess so stop() can end it.
    FBus.start(QStringLiteral("dbus-daemon"),
               {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nosyslog"),
                QStringLiteral("--address=") + FAddress, QStringLiteral("--print-address=1")});
    if (!FBus.waitForStarted(StartSeconds * 1000))
        return QStringLiteral("dbus-daemon does not start: ") + FBus.errorString();
    // If no output arrives, standard error is returned as the reason.
    if (!FBus.waitForReadyRead(StartSeconds * 1000))
        return QStringLiteral("dbus-daemon gives no address: ") + QString::fromLocal8Bit(FBus.readAllStandardError());
    FAddress = QString::fromLocal8Bit(FBus.readLine()).trimmed();
    // Every session variable is cleared first, and then only the bus address and a private runtime
    // folder are set, so a library finds this bus and no other; each change is recorded for
    // restoreEnv.
    for (const char* name : SessionVariables)
        putEnv(FSavedEnv, name, std::nullopt);
    putEnv(FSavedEnv, "DBUS_SESSION_BUS_ADDRESS", FAddress.toLocal8Bit());
    putEnv(FSavedEnv, "XDG_RUNTIME_DIR", privateFolder(FDir, "run").toLocal8Bit());
    return {};
}

QString PrivateKeyring::startKeyring() {
    // The system environment read here already holds the private bus address set by startBus. The
    // home, data and config folders inside the temporary folder keep the daemon's keyring files
    // there.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), privateFolder(FDir, "home"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), privateFolder(FDir, "home/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), privateFolder(FDir, "home/config"));
    FKeyring.setProcessEnvironment(env);
    // --unlock makes the daemon read a password from standard input to unlock the login keyring;
    // the password is written just below.
    FKeyring.start(QStringLiteral("gnome-keyring-daemon"), {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                                                            QStringLiteral("--components=secrets")});
    if (!FKeyring.waitForStarted(StartSeconds * 1000))
        return QStringLiteral("gnome-keyring-daemon does not start: ") + FKeyring.errorString();
    // Without an event loop the password reaches the daemon only by waiting for it.
    FKeyring.write("private keyring password");
    FKeyring.waitForBytesWritten(StartSeconds * 1000);
    // Closing standard input marks the end of the password.
    FKeyring.closeWriteChannel();
    // Polls in 50 ms steps until the deadline. If the daemon exits early, that is a failure
    // carrying its error output. Success comes once the secrets name has an owner on the bus.
    for (QDeadlineTimer deadline(StartSeconds * 1000); !deadline.hasExpired();) {
        if (FKeyring.waitForFinished(50))
            return QStringLiteral("gnome-keyring-daemon ended: ") +
                   QString::fromLocal8Bit(FKeyring.readAllStandardError());
        if (nameHasOwner(QStringLiteral("org.freedesktop.secrets")))
            return {};
    }
    return QStringLiteral("gnome-keyring-daemon did not take the Secret Service's name within %1 s: ")
               .arg(StartSeconds) +
           QString::fromLocal8Bit(FKeyring.readAllStandardError());
}

bool PrivateKeyring::nameHasOwner(const QString& name) {
    QProcess ask;
    ask.start(QStringLiteral("dbus-send"),
              {QStringLiteral("--bus=") + FAddress, QStringLiteral("--print-reply"),
               QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
               QStringLiteral("org.freedesktop.DBus.NameHasOwner"), QStringLiteral("string:") + name});
    // A timeout or a reply without "boolean true" counts as no owner.
    return ask.waitForFinished(StartSeconds * 1000) && ask.readAllStandardOutput().contains("boolean true");
}

bool PrivateKeyring::lock() {
    QProcess ask;
    ask.start(QStringLiteral("dbus-send"),
              {QStringLiteral("--bus=") + FAddress, QStringLiteral("--print-reply"),
               QStringLiteral("--dest=org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
               QStringLiteral("org.freedesktop.Secret.Service.Lock"),
               QStringLiteral("array:objpath:/org/freedesktop/secrets/collection/login")});
    // Success is a dbus-send that finished with exit code 0; the reply itself is not read.
    return ask.waitForFinished(StartSeconds * 1000) && ask.exitCode() == 0;
}

// SIGSTOP freezes the daemon and resume sends SIGCONT; both return false when the daemon is not
// running.
bool PrivateKeyring::pause() { return signal(FKeyring, SIGSTOP); }

bool PrivateKeyring::resume() { return signal(FKeyring, SIGCONT); }

// Clears the same variables PrivateKeyring clears, but starts no bus.
NoDBusSession::NoDBusSession() {
    for (const char* name : SessionVariables)
        putEnv(FSavedEnv, name, std::nullopt);
    // An empty runtime folder: no bus socket for a library to find there.
    putEnv(FSavedEnv, "XDG_RUNTIME_DIR", FRuntimeDir.path().toLocal8Bit());
}

// Puts back every variable the constructor changed, newest change first.
NoDBusSession::~NoDBusSession() { restoreEnv(FSavedEnv); }
