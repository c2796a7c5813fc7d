#pragma once

#include <QString>

#include <atomic>
#include <future>
#include <thread>

class QEventLoop;

// A relay on 127.0.0.1 in front of a MariaDB server that turns into a server that stops answering: it passes the
// login through, then holds every connection open, reads nothing more from the client and passes nothing more in
// either direction. It holds from the client's first command on (a command starts a new sequence of packets,
// numbered from 0, while the login continues the sequence of the server's greeting), or from the moment it is told
// to. A connection that it has held for a minute it hangs up, so that a client that would wait for ever still
// returns and the test can tell.
class TStallingProxy {
public:
    enum TWhen { AfterLogin, WhenTold };

    TStallingProxy(const QString& host, int port, TWhen when);
    ~TStallingProxy();
    TStallingProxy(const TStallingProxy&) = delete;
    TStallingProxy& operator=(const TStallingProxy&) = delete;

    int port() const { return FPort; }
    // From now on nothing more is passed on.
    void stall() { FStalled = true; }
    // Something the client sent was held back.
    bool heldBack() const { return FHeldBack; }
    // A client waited a whole minute and was hung up on.
    bool hungUp() const { return FHungUp; }

private:
    void run(const QString& host, int port, std::promise<int>* listening);

    std::thread FThread;
    QEventLoop* FLoop = nullptr;
    int FPort = 0;
    const TWhen FWhen;
    std::atomic<bool> FStalled = false;
    std::atomic<bool> FHeldBack = false;
    std::atomic<bool> FHungUp = false;
};
