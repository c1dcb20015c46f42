#pragma once

#include <QHash>
#include <QLocalServer>
#include <QString>

#include <functional>
#include <memory>

namespace rd {

// Requests from other commands (`replydeck --find`, ...) to the running copy,
// over a local socket in the user's runtime folder. A request is one line of
// UTF-8, "<command>" or "<command> <argument>"; the answer is one line, "ok"
// or "error <reason>". Only processes of the same user are served.
class ControlServer final : public QObject {
    Q_OBJECT
public:
    // A handler returns an empty string on success, else the reason.
    using Handler = std::function<QString(const QString& argument)>;

    explicit ControlServer(QObject* parent = nullptr);
    ~ControlServer() override;

    // $XDG_RUNTIME_DIR/replydeck.sock (Qt's runtime folder when unset).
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

// Sends one request to the running copy and waits for its answer. False when
// no copy answers; `answer` then says why.
bool sendRequest(const QString& line, QString* answer = nullptr, int timeoutMs = 3000);

} // namespace rd
