#include "app/control.h"

#include "platform/system.h"

#include <QElapsedTimer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

namespace rd {

namespace {

// Room for an imported phrase file (at most 4 MB, sent as base64).
constexpr qint64 MaxRequest = 8 * 1024 * 1024;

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
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = server_.nextPendingConnection())
            serve(s);
    });
}

ControlServer::~ControlServer() {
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
    if (server_.listen(path)) return true;
    // We hold the one-copy lock, so whatever lies there belongs to no one.
    QLocalServer::removeServer(path);
    if (server_.listen(path)) return true;
    if (error) *error = server_.errorString();
    return false;
}

void ControlServer::serve(QLocalSocket* socket) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!sameUser(socket)) {
        socket->abort();
        return;
    }
    auto handle = [this, socket] {
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > MaxRequest)
                answer(socket, QStringLiteral("error too long"));
            return;
        }
        const QString line = QString::fromUtf8(socket->readLine(MaxRequest)).trimmed();
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        const QString name = space < 0 ? line : line.left(space);
        const QString argument = space < 0 ? QString() : line.mid(space + 1);
        const auto it = commands_.constFind(name);
        if (it == commands_.constEnd()) {
            answer(socket, QStringLiteral("error ") + UnknownCommand);
            return;
        }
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
    while (!socket.canReadLine()) {
        const int left = timeoutMs - int(clock.elapsed());
        if (left <= 0 || !socket.waitForReadyRead(left)) {
            a.text = QStringLiteral("no answer");
            return a;
        }
    }
    const QString reply = QString::fromUtf8(socket.readLine(MaxRequest)).trimmed();
    const qsizetype space = reply.indexOf(QLatin1Char(' '));
    const QString word = space < 0 ? reply : reply.left(space);
    a.ok = word == QLatin1String("ok");
    a.text = space < 0 ? QString() : reply.mid(space + 1);
    return a;
}

} // namespace rd
