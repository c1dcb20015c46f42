/*
 * Wraps Qt's local sockets, which are named pipes on Windows, into a listening server, the
 * connections it hands out, and a one-shot client request. LocalServer listens on a path and,
 * while still wanted, listens again each second if Qt has closed it. It turns Qt's pending sockets
 * into LocalConnection objects only while accepting is on; otherwise they wait in Qt's queue, up
 * to MaxPending, and then in the system. exchangeLine connects, checks the peer's account, sends a
 * request and waits for one newline-ended answer, all within one time budget.
 */
#include "platform/localsocket.h"

#include "platform/system.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

namespace rd::sys {

// A named pipe, through Qt Network: its server's access list admits only this
// user, and each end checks the other's account (peerIsSameUser).

namespace {

// How often a server that Qt closed (it does when it runs out of handles)
// tries to listen again.
constexpr int RelistenMs = 1000;
// Peers Qt takes while we take none; the rest wait in the system.
constexpr int MaxPending = 8;

} // namespace

struct LocalConnection::Private {
    QLocalSocket* socket = nullptr;
    bool reading = true;
};

LocalConnection::LocalConnection(std::unique_ptr<Private> p, QObject* parent)
    : QObject(parent), d(std::move(p)) {
    // Parenting ties the socket's lifetime to this connection.
    d->socket->setParent(this);
    // Caps what Qt buffers at 64 KiB, so a peer sending faster than read() drains it waits in the
    // pipe.
    d->socket->setReadBufferSize(64 * 1024);
    connect(d->socket, &QLocalSocket::readyRead, this, [this] {
        if (d->reading) emit readyRead();
    });
    connect(d->socket, &QLocalSocket::disconnected, this, &LocalConnection::disconnected);
}

LocalConnection::~LocalConnection() = default;

bool LocalConnection::peerIsSameUser() const {
    return sys::peerIsSameUser(d->socket->socketDescriptor());
}

QByteArray LocalConnection::read(qint64 max) {
    return d->socket->read(max);
}

void LocalConnection::write(const QByteArray& bytes) {
    d->socket->write(bytes);
    d->socket->flush();
}

void LocalConnection::closeWhenWritten() {
    d->socket->disconnectFromServer();
}

// Cutting the socket's signals to this object first keeps the disconnected signal that abort() may
// raise from reaching this connection's listeners.
void LocalConnection::abort() {
    d->socket->disconnect(this);
    d->socket->abort();
}

void LocalConnection::stopReading() {
    d->reading = false;
    // Zero would mean unlimited in Qt, so 1 is the smallest cap: further input stays in the pipe.
    d->socket->setReadBufferSize(1);
}

struct LocalServer::Private {
    QLocalServer server;
    QString path;
    QTimer relisten;
    bool wanted = false;
    bool accepting = true;
};

LocalServer::LocalServer(QObject* parent) : QObject(parent), d(std::make_unique<Private>()) {
    d->server.setSocketOptions(QLocalServer::UserAccessOption);
    d->server.setMaxPendingConnections(MaxPending);
    // Pending sockets are taken only while accepting is on; otherwise they stay queued until
    // setAccepting(true).
    connect(&d->server, &QLocalServer::newConnection, this, [this] { setAccepting(d->accepting); });
    d->relisten.setInterval(RelistenMs);
    connect(&d->relisten, &QTimer::timeout, this, [this] {
        if (d->wanted && !d->server.isListening()) d->server.listen(d->path);
    });
}

LocalServer::~LocalServer() {
    close();
}

bool LocalServer::listen(const QString& path, Failure* failure) {
    close();
    d->path = path;
    bool ok = d->server.listen(path);
    if (!ok) {
        // A first failure removes any leftover server of that name, and listening is tried exactly
        // once more.
        QLocalServer::removeServer(path);
        ok = d->server.listen(path);
    }
    if (failure)
        *failure = ok                                                              ? Failure::None
                   : d->server.serverError() == QAbstractSocket::SocketAccessError ? Failure::Access
                                                                                   : Failure::Other;
    // The relisten timer retries only a path that once listened successfully.
    d->wanted = ok;
    if (ok) d->relisten.start();
    return ok;
}

void LocalServer::close() {
    d->wanted = false;
    d->relisten.stop();
    d->server.close();
}

bool LocalServer::isListening() const {
    return d->server.isListening();
}

void LocalServer::setAccepting(bool on) {
    d->accepting = on;
    while (d->accepting) {
        QLocalSocket* s = d->server.nextPendingConnection();
        if (!s) return;
        auto p = std::make_unique<LocalConnection::Private>();
        p->socket = s;
        emit newConnection(new LocalConnection(std::move(p), this));
    }
}

LocalExchange exchangeLine(const QString& path, const QByteArray& request, qint64 maxAnswer,
                           int timeoutMs) {
    LocalExchange x;
    QLocalSocket socket;
    QElapsedTimer clock;
    clock.start();
    // The clock starts before connecting, so the connect, write and read phases share a single
    // timeoutMs budget that never goes below zero.
    const auto left = [&] { return std::max(0, timeoutMs - int(clock.elapsed())); };
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs)) {
        x.error = socket.errorString();
        return x;
    }
    // The account is checked before anything is written, so the request never reaches another
    // user's server.
    if (!sys::peerIsSameUser(socket.socketDescriptor())) {
        x.outcome = LocalExchange::OtherUser;
        return x;
    }
    socket.write(request);
    while (socket.bytesToWrite() > 0) {
        if (left() == 0 || !socket.waitForBytesWritten(left())) {
            x.outcome = LocalExchange::NotSent;
            x.error = socket.errorString();
            return x;
        }
    }
    socket.setReadBufferSize(maxAnswer);
    while (!socket.canReadLine()) {
        // With the read buffer capped at maxAnswer, a full buffer holding no newline means the
        // answer is too long; for example, with maxAnswer 4, "abcd" without a newline yields
        // TooLong.
        if (socket.bytesAvailable() >= maxAnswer) {
            x.outcome = LocalExchange::TooLong;
            return x;
        }
        if (left() == 0 || !socket.waitForReadyRead(left())) {
            x.outcome = LocalExchange::NoAnswer;
            return x;
        }
    }
    x.line = socket.readLine(maxAnswer);
    if (x.line.endsWith('\n')) x.line.chop(1);
    x.outcome = LocalExchange::Answered;
    return x;
}

} // namespace rd::sys
