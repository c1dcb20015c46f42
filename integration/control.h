#pragma once

#include "platform/localsocket.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

namespace rd {

// Requests from other commands (`replydeck --find`, `--import`) to the
// running copy, over a local socket in the user's runtime folder. A request
// is one line of UTF-8, "<command>" or "<command> <argument>"; the answer is
// one line, "ok", "ok <text>" or "error <reason>". Only processes of the same
// user are served.
class ControlServer final : public QObject {
    Q_OBJECT
public:
    struct Reply {
        bool ok = true;
        QString text; // the reason when !ok; optional otherwise
        // Runs once the answer has gone out, or its peer has gone (a request
        // that ends the program must not end it before its answer leaves).
        std::function<void()> afterAnswer = {};
    };
    using Handler = std::function<Reply(const QString& argument)>;
    // The reason of the answer to a command no handler was added for.
    static inline const QString UnknownCommand = QStringLiteral("unknown command");

    explicit ControlServer(QObject* parent = nullptr);
    ~ControlServer() override;

    // $XDG_RUNTIME_DIR/replydeck-<uid>.sock (the temporary folder when Qt
    // finds no runtime folder).
    static QString socketPath();

    void addCommand(const QString& name, Handler handler);
    // Starts listening; a socket left behind by a copy that crashed is
    // replaced. Call only while holding the one-copy lock.
    bool listen(QString* error = nullptr);

    // Bounds on what peers may hold: connections served at once (the rest
    // wait in the system's queue, using no descriptor of ours), bytes of one
    // request, and the time a connection may take to send it.
    static constexpr int MaxConnections = 8;
    static constexpr qint64 MaxRequest = 8 * 1024 * 1024;
    static constexpr int IdleTimeoutMs = 5000;
    static constexpr int RequestTimeoutMs = 30000;
    // Why listening at path failed, in the program's own words.
    static QString listenFailure(const QString& path, sys::LocalServer::Failure failure);
    // The longest socket path the system takes (sun_path less its end).
    static constexpr int MaxSocketPath = 107;

    int connections() const { return active_; }
    bool isListening() const { return server_.isListening(); }

private:
    void serve(sys::LocalConnection* peer);
    sys::LocalServer server_;
    QHash<QString, Handler> commands_;
    int active_ = 0;
};

// The longest answer a command reads: a report of at most 100 problems and a
// few lines more, each naming a file of at most 4096 bytes, stays far below.
constexpr qint64 MaxAnswer = 2 * 1024 * 1024;

// What became of a request to the running copy.
struct Answer {
    bool reached = false; // a copy took the request (it may still have failed)
    bool ok = false;      // it answered "ok"
    QString text;         // the rest of its answer, or why there is none
};

// The text of an Answer whose request was sent but not answered in time.
inline const QString NoAnswer = QStringLiteral("no answer");

// Sends one request to the running copy and waits up to timeoutMs for its
// answer.
Answer sendRequest(const QString& line, int timeoutMs = 3000);

} // namespace rd
