#pragma once

#include <QHash>
#include <QLocalServer>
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

private:
    void serve(class QLocalSocket* socket);
    QLocalServer server_;
    QHash<QString, Handler> commands_;
};

// What became of a request to the running copy.
struct Answer {
    bool reached = false; // a copy took the request (it may still have failed)
    bool ok = false;      // it answered "ok"
    QString text;         // the rest of its answer, or why there is none
};

// Sends one request to the running copy and waits up to timeoutMs for its
// answer.
Answer sendRequest(const QString& line, int timeoutMs = 3000);

} // namespace rd
