#include "integration/control.h"

#include "integration/request.h"
#include "platform/system.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace rd {

namespace {

// Room for an imported phrase file (at most 4 MB, sent as base64).
constexpr qint64 MaxRequest = ControlServer::MaxRequest;

// The peer's user, checked on both ends: the runtime folder is private
// already, but a socket elsewhere (no XDG_RUNTIME_DIR) may be reachable by
// others, or put there by them.
bool sameUser(const QLocalSocket* socket) {
    return sys::peerIsSameUser(socket->socketDescriptor());
}

void answer(QLocalSocket* socket, const QString& line) {
    socket->write(line.toUtf8() + '\n');
    socket->flush();
    socket->disconnectFromServer();
}

} // namespace

ControlServer::ControlServer(QObject* parent) : QObject(parent) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    // Qt stops accepting while this many wait, so that a flood of peers
    // queues in the system instead of taking every descriptor.
    server_.setMaxPendingConnections(MaxConnections);
    connect(&server_, &QLocalServer::newConnection, this, &ControlServer::takePending);
    watch_ = new QTimer(this);
    watch_->setInterval(RelistenMs);
    connect(watch_, &QTimer::timeout, this, &ControlServer::relisten);
}

void ControlServer::takePending() {
    while (active_ < MaxConnections) {
        QLocalSocket* s = server_.nextPendingConnection();
        if (!s) return;
        serve(s);
    }
}

void ControlServer::relisten() {
    if (!wanted_ || server_.isListening()) return;
    QString error;
    if (listen(&error)) qWarning("Replydeck: listening again on %s", qPrintable(socketPath()));
}

ControlServer::~ControlServer() {
    wanted_ = false;
    // The peers' sockets go first, while this object can still count them.
    for (QLocalSocket* s : server_.findChildren<QLocalSocket*>()) {
        s->disconnect(this);
        delete s;
    }
    server_.close();
}

QString ControlServer::socketPath() {
    return sys::runtimeFile(QStringLiteral("replydeck-%1.sock").arg(sys::userId()));
}

void ControlServer::addCommand(const QString& name, Handler handler) {
    commands_.insert(name, std::move(handler));
}

bool ControlServer::listen(QString* error) {
    wanted_ = true;
    watch_->start();
    const QString path = socketPath();
    if (server_.listen(path)) return true;
    // We hold the one-copy lock, so whatever lies there belongs to no one.
    QLocalServer::removeServer(path);
    if (server_.listen(path)) return true;
    if (error) *error = listenFailure(path, server_.serverError());
    return false;
}

QString ControlServer::listenFailure(const QString& path, QAbstractSocket::SocketError error) {
    // Qt's own text for these is the system's number ("Unknown error 21").
    const QFileInfo there(path);
    if (there.isDir())
        return tr("a folder stands where the socket %1 belongs; remove it").arg(path);
    if (QFile::encodeName(path).size() > MaxSocketPath)
        return tr("the path %1 is too long for a local socket (at most %2 bytes)")
            .arg(path)
            .arg(MaxSocketPath);
    if (error == QAbstractSocket::SocketAccessError ||
        !QFileInfo(there.absolutePath()).isWritable())
        return tr("no permission to create the socket %1").arg(path);
    return tr("the socket %1 cannot be created").arg(path);
}

void ControlServer::serve(QLocalSocket* socket) {
    ++active_;
    connect(socket, &QObject::destroyed, this, [this] {
        --active_;
        // One leaves: the next waiting peer is served.
        QTimer::singleShot(0, this, &ControlServer::takePending);
    });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!sameUser(socket)) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    // The request is gathered below, up to its room; Qt's own buffer stays
    // small, and stops reading from a peer that sends more.
    socket->setReadBufferSize(64 * 1024);
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    idle->start(IdleTimeoutMs);
    auto* deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    deadline->start(RequestTimeoutMs);
    const auto drop = [socket] {
        socket->abort();
        socket->deleteLater();
    };
    connect(idle, &QTimer::timeout, socket, drop);
    connect(deadline, &QTimer::timeout, socket, drop);
    auto handled = std::make_shared<bool>(false);
    auto buffered = std::make_shared<QByteArray>();
    auto handle = [this, socket, idle, deadline, handled, buffered] {
        if (*handled) return;
        idle->start(IdleTimeoutMs);
        *buffered += socket->read(MaxRequest + 1 - buffered->size());
        const Request request = parseRequest(*buffered, MaxRequest + 1);
        if (request.state == Request::Incomplete) return;
        *handled = true;
        idle->stop();
        deadline->stop();
        buffered->clear();
        // Nothing more is read from this peer.
        socket->setReadBufferSize(1);
        if (request.state == Request::TooLong) {
            answer(socket, QStringLiteral("error too long"));
            socket->abort();
            socket->deleteLater();
            return;
        }
        const auto it = commands_.constFind(request.name);
        if (it == commands_.constEnd()) {
            answer(socket, QStringLiteral("error ") + UnknownCommand);
            return;
        }
        const QString argument = request.argument;
        // A handler may run the event loop (an import redraws the rows), where
        // a command that gave up and closed its end has its socket deleted.
        const QPointer<QLocalSocket> alive(socket);
        const Reply reply = (*it)(argument);
        if (!alive) return;
        QString out = reply.ok ? QStringLiteral("ok") : QStringLiteral("error");
        if (!reply.text.isEmpty()) out += QLatin1Char(' ') + reply.text;
        answer(socket, out);
    };
    connect(socket, &QLocalSocket::readyRead, socket, handle);
    // The request may have arrived with the connection.
    QTimer::singleShot(0, socket, handle);
}

Answer sendRequest(const QString& line, int timeoutMs) {
    Answer a;
    QLocalSocket socket;
    QElapsedTimer clock;
    clock.start();
    socket.connectToServer(ControlServer::socketPath());
    if (!socket.waitForConnected(timeoutMs)) {
        a.text = socket.errorString();
        return a;
    }
    if (!sameUser(&socket)) {
        // Not our copy: nothing goes to it, as if none ran.
        a.text = QStringLiteral("the socket belongs to another user");
        return a;
    }
    socket.write(line.toUtf8() + '\n');
    while (socket.bytesToWrite() > 0) {
        const int left = timeoutMs - int(clock.elapsed());
        if (left <= 0 || !socket.waitForBytesWritten(left)) {
            a.text = socket.errorString();
            return a;
        }
    }
    a.reached = true;
    socket.setReadBufferSize(MaxAnswer);
    while (!socket.canReadLine()) {
        if (socket.bytesAvailable() >= MaxAnswer) {
            a.text = QStringLiteral("the answer is too long");
            return a;
        }
        const int left = timeoutMs - int(clock.elapsed());
        if (left <= 0 || !socket.waitForReadyRead(left)) {
            a.text = NoAnswer;
            return a;
        }
    }
    const QString reply = QString::fromUtf8(socket.readLine(MaxAnswer)).trimmed();
    const qsizetype space = reply.indexOf(QLatin1Char(' '));
    const QString word = space < 0 ? reply : reply.left(space);
    a.ok = word == QLatin1String("ok");
    a.text = space < 0 ? QString() : reply.mid(space + 1);
    return a;
}

} // namespace rd
