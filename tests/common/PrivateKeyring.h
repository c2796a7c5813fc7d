#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <optional>

// A Secret Service of the test's own: a private D-Bus session bus with gnome-keyring-daemon on it, its keyrings in
// a temporary folder, its login keyring unlocked with a password given on standard input. While the object lives
// the process's environment points at it, so it must be made before anything in the process talks to D-Bus; the
// user's own keyring is never reached. Both daemons end with the object.
class PrivateKeyring {
public:
    PrivateKeyring();
    ~PrivateKeyring();
    PrivateKeyring(const PrivateKeyring&) = delete;
    PrivateKeyring& operator=(const PrivateKeyring&) = delete;

    // Empty when the keyring runs; otherwise why it does not.
    const QString& failure() const { return FFailure; }
    // Locks the login keyring, as a user's session does when the screen locks.
    bool lock();
    // Stops the keyring daemon without ending it, as a keyring that hangs: requests get no answer until it is
    // resumed, which the end of the object also does.
    bool pause();
    bool resume();

private:
    QString startBus();
    QString startKeyring();
    bool nameHasOwner(const QString& name);

    QTemporaryDir FDir;
    QProcess FBus;
    QProcess FKeyring;
    QString FAddress;
    QString FFailure;
    QList<QPair<QByteArray, std::optional<QByteArray>>> FSavedEnv;
};

// The environment of a process without any D-Bus session: no bus address, no bus in the runtime folder, no display
// to start one on. Put back when the object goes.
class NoDBusSession {
public:
    NoDBusSession();
    ~NoDBusSession();
    NoDBusSession(const NoDBusSession&) = delete;
    NoDBusSession& operator=(const NoDBusSession&) = delete;

private:
    QTemporaryDir FRuntimeDir;
    QList<QPair<QByteArray, std::optional<QByteArray>>> FSavedEnv;
};
