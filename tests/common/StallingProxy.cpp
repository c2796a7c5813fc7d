#include "StallingProxy.h"

#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// One client's connection and the relay's own connection to the server, both owned by the listening server.
class TRelay : public QObject {
public:
    struct TFlags {
        std::atomic<bool>& stalled;
        std::atomic<bool>& heldBack;
        std::atomic<bool>& hungUp;
    };

    TRelay(QTcpServer* owner, QTcpSocket* client, const QString& host, int port, bool stallAfterLogin, TFlags flags)
        : QObject(owner), FClient(client), FServer(new QTcpSocket(this)), FStallAfterLogin(stallAfterLogin),
          FFlags(flags) {
        client->setParent(this);
        connect(FClient, &QTcpSocket::readyRead, this, &TRelay::fromClient);
        connect(FServer, &QTcpSocket::readyRead, this, &TRelay::fromServer);
        connect(FClient, &QTcpSocket::disconnected, this, &QObject::deleteLater);
        // A server that hangs up while the relay holds stays silent; before that the client learns of it.
        connect(FServer, &QTcpSocket::disconnected, this, [this] {
            if (!holding())
                FClient->disconnectFromHost();
        });
        FServer->connectToHost(host, quint16(port));
    }

private:
    bool holding() const { return FFlags.stalled || FOwnStall; }

    // The relay reads no more from the client, so that a client that sends much finds the connection full as well
    // as unanswered. The first bytes held back start the minute after which the relay hangs up.
    void holdBack() {
        FClient->setReadBufferSize(1);
        FFlags.heldBack = true;
        if (FHangUpStarted)
            return;
        FHangUpStarted = true;
        QTimer::singleShot(std::chrono::minutes(1), this, [this] {
            FFlags.hungUp = true;
            FClient->abort();
            FServer->abort();
        });
    }

    // Passes the client's bytes on packet by packet, so that the first command is recognised by its header.
    void fromClient() {
        if (holding()) {
            holdBack();
            return;
        }
        FInbox += FClient->readAll();
        while (!FInbox.isEmpty()) {
            if (holding()) {
                holdBack();
                return;
            }
            if (FPacketLeft == 0) {
                if (FInbox.size() < 4)
                    return;
                if (FStallAfterLogin && FInbox[3] == 0) {
                    FOwnStall = true;
                    continue;
                }
                FPacketLeft =
                    4 + (qint64(uchar(FInbox[0])) | qint64(uchar(FInbox[1])) << 8 | qint64(uchar(FInbox[2])) << 16);
            }
            const qsizetype n = qsizetype(qMin<qint64>(FPacketLeft, FInbox.size()));
            FServer->write(FInbox.left(n));
            FInbox.remove(0, n);
            FPacketLeft -= n;
        }
    }

    void fromServer() {
        const QByteArray bytes = FServer->readAll();
        if (!holding())
            FClient->write(bytes);
    }

    QTcpSocket* FClient;
    QTcpSocket* FServer;
    const bool FStallAfterLogin;
    TFlags FFlags;
    bool FOwnStall = false;
    bool FHangUpStarted = false;
    QByteArray FInbox;
    qint64 FPacketLeft = 0; // bytes of the current packet not passed on yet
};

} // namespace

TStallingProxy::TStallingProxy(const QString& host, int port, TWhen when) : FWhen(when) {
    std::promise<int> listening;
    std::future<int> ready = listening.get_future();
    FThread = std::thread([this, host, port, &listening] { run(host, port, &listening); });
    FPort = ready.get();
}

TStallingProxy::~TStallingProxy() {
    if (FLoop)
        QMetaObject::invokeMethod(FLoop, &QEventLoop::quit, Qt::QueuedConnection);
    FThread.join();
}

void TStallingProxy::run(const QString& host, int port, std::promise<int>* listening) {
    QEventLoop loop;
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        while (QTcpSocket* client = server.nextPendingConnection())
            new TRelay(&server, client, host, port, FWhen == AfterLogin, {FStalled, FHeldBack, FHungUp});
    });
    FLoop = &loop;
    listening->set_value(server.serverPort());
    loop.exec();
}
