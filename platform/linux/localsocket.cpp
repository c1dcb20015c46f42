#include "platform/localsocket.h"

#include "platform/system.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace rd::sys {

namespace {

// Peers waiting to be taken; more are refused by the system.
constexpr int Backlog = 50;
// How long taking peers pauses when the process has no descriptor left.
constexpr int DescriptorPauseMs = 1000;
// Descriptors no peer may take: the rest of the program needs them (the
// window system's requests, a file the agent saves, the end signals), so
// that a flood of peers under a low limit can never freeze the copy.
constexpr int DescriptorReserve = 8;

// Descriptors the process may still open under its limit.
long descriptorsFree() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return LONG_MAX;
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds) return errno == EMFILE || errno == ENFILE ? 0 : LONG_MAX;
    long open = 0;
    while (::readdir(fds))
        ++open;
    ::closedir(fds);
    open -= 3; // ".", ".." and the listing's own descriptor
    return long(std::min<rlim_t>(limit.rlim_cur, LONG_MAX)) - open;
}

bool addressOf(const QString& path, sockaddr_un* addr) {
    const QByteArray name = QFile::encodeName(path);
    *addr = sockaddr_un{};
    addr->sun_family = AF_UNIX;
    if (name.isEmpty() || name.size() >= qsizetype(sizeof addr->sun_path)) return false;
    std::memcpy(addr->sun_path, name.constData(), size_t(name.size()));
    return true;
}

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

struct LocalConnection::Private {
    LocalConnection* q = nullptr;
    int fd = -1;
    QSocketNotifier* readable = nullptr;
    QSocketNotifier* writable = nullptr;
    QByteArray queued;
    bool closing = false;
    bool reading = true;
    bool ended = false; // the peer closed its end or the connection broke

    void shut() {
        // Possibly from inside one of their own signals: they go later.
        for (QSocketNotifier* n : {readable, writable}) {
            if (!n) continue;
            n->setEnabled(false);
            n->deleteLater();
        }
        readable = writable = nullptr;
        if (fd >= 0) ::close(fd);
        fd = -1;
        queued.clear();
    }
    // Closes and tells, once, after the current handler has returned.
    void end() {
        if (ended) return;
        ended = true;
        shut();
        QTimer::singleShot(0, q, [c = q] { emit c->disconnected(); });
    }
    void flush() {
        while (fd >= 0 && !queued.isEmpty()) {
            const ssize_t n = ::send(fd, queued.constData(), size_t(queued.size()), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            if (n <= 0) return end();
            queued.remove(0, n);
        }
        if (fd < 0) return;
        writable->setEnabled(!queued.isEmpty());
        if (queued.isEmpty() && closing) end();
    }
};

LocalConnection::LocalConnection(std::unique_ptr<Private> p, QObject* parent)
    : QObject(parent), d(std::move(p)) {
    d->q = this;
    d->readable = new QSocketNotifier(qintptr(d->fd), QSocketNotifier::Read, this);
    d->writable = new QSocketNotifier(qintptr(d->fd), QSocketNotifier::Write, this);
    d->writable->setEnabled(false);
    connect(d->readable, &QSocketNotifier::activated, this, [this] {
        // Level-triggered: a peer whose bytes are not all read is told again.
        d->readable->setEnabled(false);
        char probe;
        const ssize_t n = ::recv(d->fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            d->end();
            return;
        }
        const QPointer<LocalConnection> alive(this);
        emit readyRead();
        if (alive && d->readable && d->reading && !d->closing) d->readable->setEnabled(true);
    });
    connect(d->writable, &QSocketNotifier::activated, this, [this] { d->flush(); });
}

LocalConnection::~LocalConnection() {
    d->shut();
}

bool LocalConnection::peerIsSameUser() const {
    return sys::peerIsSameUser(d->fd);
}

QByteArray LocalConnection::read(qint64 max) {
    QByteArray out;
    while (d->fd >= 0 && out.size() < max) {
        char buf[16 * 1024];
        const size_t want = size_t(std::min<qint64>(qint64(sizeof buf), max - out.size()));
        const ssize_t n = ::recv(d->fd, buf, want, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break; // nothing more now; an end is seen by the notifier
        out.append(buf, n);
    }
    return out;
}

void LocalConnection::write(const QByteArray& bytes) {
    if (d->fd < 0 || d->closing) return;
    d->queued += bytes;
    d->flush();
}

void LocalConnection::closeWhenWritten() {
    if (d->fd < 0) return;
    d->closing = true;
    d->readable->setEnabled(false);
    d->flush();
}

void LocalConnection::abort() {
    d->ended = true;
    d->shut();
}

void LocalConnection::stopReading() {
    d->reading = false;
    if (d->readable) d->readable->setEnabled(false);
}

struct LocalServer::Private {
    LocalServer* q = nullptr;
    int fd = -1;
    QSocketNotifier* incoming = nullptr;
    QTimer* pause = nullptr;
    bool accepting = true;

    void update() {
        if (incoming) incoming->setEnabled(accepting && !pause->isActive());
    }
    void take() {
        while (fd >= 0 && accepting && !pause->isActive()) {
            if (descriptorsFree() <= DescriptorReserve) {
                pause->start(); // the peer waits in the queue meanwhile
                break;
            }
            const int peer = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (peer < 0) {
                if (errno == EINTR || errno == ECONNABORTED) continue;
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                    pause->start(); // the peer waits in the queue meanwhile
                break;
            }
            auto p = std::make_unique<LocalConnection::Private>();
            p->fd = peer;
            emit q->newConnection(new LocalConnection(std::move(p), q));
        }
        update();
    }
};

LocalServer::LocalServer(QObject* parent) : QObject(parent), d(std::make_unique<Private>()) {
    d->q = this;
    d->pause = new QTimer(this);
    d->pause->setSingleShot(true);
    d->pause->setInterval(DescriptorPauseMs);
    connect(d->pause, &QTimer::timeout, this, [this] { d->take(); });
}

LocalServer::~LocalServer() {
    close();
}

bool LocalServer::listen(const QString& path, Failure* failure) {
    close();
    const auto fail = [&](int error) {
        if (failure)
            *failure = error == EACCES || error == EPERM ? Failure::Access : Failure::Other;
        if (d->fd >= 0) ::close(d->fd);
        d->fd = -1;
        return false;
    };
    sockaddr_un addr;
    if (!addressOf(path, &addr)) return fail(ENAMETOOLONG);
    d->fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (d->fd < 0) return fail(errno);
    // The socket file takes the socket's mode when it is bound: only its
    // user may connect, with no moment in between.
    if (::fchmod(d->fd, S_IRUSR | S_IWUSR) != 0) return fail(errno);
    const auto bind = [&] {
        return ::bind(d->fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    };
    if (bind() != 0) {
        if (errno != EADDRINUSE) return fail(errno);
        // What lies there belongs to no one (the lock is ours); a folder stays.
        struct stat there {};
        if (::lstat(addr.sun_path, &there) != 0 || S_ISDIR(there.st_mode) ||
            ::unlink(addr.sun_path) != 0 || bind() != 0)
            return fail(errno == 0 ? EADDRINUSE : errno);
    }
    if (::listen(d->fd, Backlog) != 0) return fail(errno);
    d->incoming = new QSocketNotifier(qintptr(d->fd), QSocketNotifier::Read, this);
    connect(d->incoming, &QSocketNotifier::activated, this, [this] { d->take(); });
    d->update();
    if (failure) *failure = Failure::None;
    return true;
}

void LocalServer::close() {
    delete d->incoming;
    d->incoming = nullptr;
    d->pause->stop();
    if (d->fd >= 0) ::close(d->fd);
    d->fd = -1;
}

bool LocalServer::isListening() const {
    return d->fd >= 0;
}

void LocalServer::setAccepting(bool on) {
    d->accepting = on;
    if (on && d->fd >= 0)
        QTimer::singleShot(0, this, [this] { d->take(); });
    else
        d->update();
}

LocalExchange exchangeLine(const QString& path, const QByteArray& request, qint64 maxAnswer,
                           int timeoutMs) {
    LocalExchange x;
    QElapsedTimer clock;
    clock.start();
    const auto left = [&] { return std::max(0, timeoutMs - int(clock.elapsed())); };
    sockaddr_un addr;
    if (!addressOf(path, &addr)) {
        x.error = systemError(ENAMETOOLONG);
        return x;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        x.error = systemError(errno);
        return x;
    }
    const auto done = [&](LocalExchange::Outcome outcome, int error = 0) {
        ::close(fd);
        x.outcome = outcome;
        if (error) x.error = systemError(error);
        return x;
    };
    // A full queue says "try again" at once: a copy that is busy for a moment.
    while (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (errno == EINTR) continue;
        if (errno != EAGAIN || left() == 0) return done(LocalExchange::NotReached, errno);
        QThread::msleep(10);
    }
    // Not our copy: nothing goes to it, as if none ran.
    if (!sys::peerIsSameUser(fd)) return done(LocalExchange::OtherUser);
    // Waits for fd to become ready for events; false when the time is up.
    const auto wait = [&](short events) {
        for (;;) {
            pollfd p{fd, events, 0};
            const int n = ::poll(&p, 1, left());
            if (n < 0 && errno == EINTR) continue;
            return n > 0;
        }
    };
    for (qsizetype sent = 0; sent < request.size();) {
        const ssize_t n =
            ::send(fd, request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!wait(POLLOUT)) return done(LocalExchange::NotSent, ETIMEDOUT);
        } else {
            return done(LocalExchange::NotSent, n < 0 ? errno : EPIPE);
        }
    }
    QByteArray got;
    for (;;) {
        const qsizetype newline = got.indexOf('\n');
        if (newline >= 0 && newline < maxAnswer) {
            x.line = got.left(newline);
            return done(LocalExchange::Answered);
        }
        if (got.size() >= maxAnswer) return done(LocalExchange::TooLong);
        char buf[16 * 1024];
        const size_t want = size_t(std::min<qint64>(qint64(sizeof buf), maxAnswer - got.size()));
        const ssize_t n = ::recv(fd, buf, want, 0);
        if (n > 0) {
            got.append(buf, n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!wait(POLLIN)) return done(LocalExchange::NoAnswer);
        } else {
            return done(LocalExchange::NoAnswer); // it closed without a line
        }
    }
}

} // namespace rd::sys
