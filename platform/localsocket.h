#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

namespace rd::sys {

// One peer of a LocalServer: bytes in and out without blocking the event
// loop. Delete it to close it.
class LocalConnection final : public QObject {
    Q_OBJECT
public:
    ~LocalConnection() override;

    // Whether the peer runs as the same user as this process.
    bool peerIsSameUser() const;
    // At most max bytes of what has arrived so far.
    QByteArray read(qint64 max);
    // Queued; sent as the peer takes it.
    void write(const QByteArray& bytes);
    // Sends what is queued, then closes; disconnected() follows.
    void closeWhenWritten();
    // Closes at once; what is queued is dropped and no signal follows.
    void abort();
    // Nothing more is read: what the peer sends stays in the system's buffer.
    void stopReading();

    struct Private;

signals:
    void readyRead();
    // The peer closed its end, or the connection broke, or closeWhenWritten
    // finished.
    void disconnected();

private:
    friend class LocalServer;
    LocalConnection(std::unique_ptr<Private> d, QObject* parent);
    std::unique_ptr<Private> d;
};

// A local socket that other processes reach by its path: a Unix domain socket
// only its user may open (a named pipe on Windows).
class LocalServer final : public QObject {
    Q_OBJECT
public:
    explicit LocalServer(QObject* parent = nullptr);
    ~LocalServer() override;

    enum class Failure { None, Access, Other };
    // Listens at path, replacing whatever socket was left there (call it only
    // while holding the one-copy lock).
    bool listen(const QString& path, Failure* failure = nullptr);
    void close();
    bool isListening() const;
    // While off, new peers wait in the system's queue, using no descriptor of
    // ours. When the process runs out of descriptors it stops taking peers
    // for a while by itself and then goes on; it never stops listening.
    void setAccepting(bool on);

    struct Private;

signals:
    // A new peer, a child of the server until the receiver reparents it.
    void newConnection(rd::sys::LocalConnection* connection);

private:
    std::unique_ptr<Private> d;
};

// One request to the server at path and its one-line answer, waiting at most
// timeoutMs in all.
struct LocalExchange {
    enum Outcome {
        NotReached, // no server there, or it refused us (error says why)
        OtherUser,  // the server runs as another user: nothing was sent
        NotSent,    // the request could not be sent in time (error says why)
        NoAnswer,   // sent, but no line came back in time
        TooLong,    // sent, and the answer grew past maxAnswer bytes
        Answered,   // line holds the answer, without its newline
    };
    Outcome outcome = NotReached;
    QByteArray line;
    QString error;
};
LocalExchange exchangeLine(const QString& path, const QByteArray& request, qint64 maxAnswer,
                           int timeoutMs);

} // namespace rd::sys
