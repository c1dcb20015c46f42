#include "integration/control.h"

#include "integration/request.h"
#include "platform/system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace rd {

namespace {

// Room for an imported phrase file (at most 4 MB, sent as base64).
constexpr qint64 MaxRequest = ControlServer::MaxRequest;

void answer(sys::LocalConnection* peer, const QString& line) {
    peer->write(line.toUtf8() + '\n');
    peer->closeWhenWritten();
}

} // namespace

ControlServer::ControlServer(QObject* parent) : QObject(parent) {
    connect(&server_, &sys::LocalServer::newConnection, this, &ControlServer::serve);
}

ControlServer::~ControlServer() {
    // The peers go first, while this object can still count them.
    for (sys::LocalConnection* peer : server_.findChildren<sys::LocalConnection*>()) {
        peer->disconnect(this);
        delete peer;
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
    const QString path = socketPath();
    sys::LocalServer::Failure failure;
    if (server_.listen(path, &failure)) return true;
    if (error) *error = listenFailure(path, failure);
    return false;
}

QString ControlServer::listenFailure(const QString& path, sys::LocalServer::Failure failure) {
    if (path.isEmpty())
        return tr("no folder of this user's own can hold the socket ($XDG_RUNTIME_DIR is not "
                  "one, and the folders of the temporary and cache folders belong to another "
                  "user or are open to others)");
    // The system's own text for these says little ("Address already in use").
    const QFileInfo there(path);
    const QString shown = QDir::toNativeSeparators(path);
    if (there.isDir())
        return tr("a folder stands where the socket %1 belongs; remove it").arg(shown);
    if (QFile::encodeName(path).size() > MaxSocketPath)
        return tr("the path %1 is too long for a local socket (at most %2 bytes)")
            .arg(shown)
            .arg(MaxSocketPath);
    if (failure == sys::LocalServer::Failure::Access ||
        !QFileInfo(there.absolutePath()).isWritable())
        return tr("no permission to create the socket %1").arg(shown);
    return tr("the socket %1 cannot be created").arg(shown);
}

void ControlServer::serve(sys::LocalConnection* peer) {
    ++active_;
    // At the bound, the next peers wait in the system's queue.
    if (active_ >= MaxConnections) server_.setAccepting(false);
    connect(peer, &QObject::destroyed, this, [this] {
        --active_;
        // One leaves: the next waiting peer is served.
        if (active_ < MaxConnections) server_.setAccepting(true);
    });
    connect(peer, &sys::LocalConnection::disconnected, peer, &QObject::deleteLater);
    // The peer's user is checked on both ends (the command checks ours): the
    // runtime folder is private already, but a socket elsewhere (no
    // XDG_RUNTIME_DIR) may be reachable by others, or put there by them.
    if (!peer->peerIsSameUser()) {
        peer->abort();
        peer->deleteLater();
        return;
    }
    const auto drop = [peer] {
        peer->abort();
        peer->deleteLater();
    };
    auto* idle = new QTimer(peer);
    idle->setSingleShot(true);
    idle->start(IdleTimeoutMs);
    // Also bounds the time a peer may take to read its answer.
    auto* deadline = new QTimer(peer);
    deadline->setSingleShot(true);
    deadline->start(RequestTimeoutMs);
    connect(idle, &QTimer::timeout, peer, drop);
    connect(deadline, &QTimer::timeout, peer, drop);
    auto handled = std::make_shared<bool>(false);
    auto buffered = std::make_shared<QByteArray>();
    auto handle = [this, peer, idle, deadline, handled, buffered] {
        if (*handled) return;
        idle->start(IdleTimeoutMs);
        *buffered += peer->read(MaxRequest + 1 - buffered->size());
        const Request request = parseRequest(*buffered, MaxRequest + 1);
        if (request.state == Request::Incomplete) return;
        *handled = true;
        idle->stop();
        buffered->clear();
        // Nothing more is read from this peer.
        peer->stopReading();
        if (request.state == Request::TooLong) {
            answer(peer, QStringLiteral("error too long"));
            deadline->start(RequestTimeoutMs);
            return;
        }
        const auto it = commands_.constFind(request.name);
        if (it == commands_.constEnd()) {
            answer(peer, QStringLiteral("error ") + UnknownCommand);
            deadline->start(RequestTimeoutMs);
            return;
        }
        const QString argument = request.argument;
        // A handler may run the event loop (an import redraws the rows), where
        // a command that gave up and closed its end has its connection deleted.
        const QPointer<sys::LocalConnection> alive(peer);
        deadline->stop();
        const Reply reply = (*it)(argument);
        if (!alive) {
            if (reply.afterAnswer) QTimer::singleShot(0, this, reply.afterAnswer);
            return;
        }
        QString out = reply.ok ? QStringLiteral("ok") : QStringLiteral("error");
        if (!reply.text.isEmpty()) out += QLatin1Char(' ') + reply.text;
        answer(peer, out);
        // The peer is deleted once its answer is written or it is dropped.
        if (reply.afterAnswer) connect(peer, &QObject::destroyed, this, reply.afterAnswer);
        deadline->start(RequestTimeoutMs);
    };
    connect(peer, &sys::LocalConnection::readyRead, peer, handle);
    // The request may have arrived with the connection.
    QTimer::singleShot(0, peer, handle);
}

Answer sendRequest(const QString& line, int timeoutMs) {
    Answer a;
    const sys::LocalExchange x =
        sys::exchangeLine(ControlServer::socketPath(), line.toUtf8() + '\n', MaxAnswer, timeoutMs);
    switch (x.outcome) {
    case sys::LocalExchange::NotReached:
    case sys::LocalExchange::NotSent:
        a.text = x.error;
        return a;
    case sys::LocalExchange::OtherUser:
        // Not our copy: nothing went to it, as if none ran.
        a.text = QStringLiteral("the socket belongs to another user");
        return a;
    case sys::LocalExchange::NoAnswer:
        a.reached = true;
        a.text = NoAnswer;
        return a;
    case sys::LocalExchange::TooLong:
        a.reached = true;
        a.text = QStringLiteral("the answer is too long");
        return a;
    case sys::LocalExchange::Answered:
        break;
    }
    a.reached = true;
    const QString reply = QString::fromUtf8(x.line).trimmed();
    const qsizetype space = reply.indexOf(QLatin1Char(' '));
    const QString word = space < 0 ? reply : reply.left(space);
    a.ok = word == QLatin1String("ok");
    a.text = space < 0 ? QString() : reply.mid(space + 1);
    return a;
}

} // namespace rd
