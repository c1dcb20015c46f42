#pragma once

#include <QPoint>

#include <optional>

typedef struct _XDisplay Display;

namespace rd::x11 {

// Our own connection for XTest and pointer queries. Qt owns the event queue
// of its connection, and fake input must not wait behind Qt's buffered
// requests. Opened on first use, on the display Qt uses.
class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Null when Qt is not on X11 or the display cannot be opened again.
    Display* get();
    // The same, only when the server can fake input (XTest).
    Display* xtest();

    // Nothing on this connection selects events, but MappingNotify arrives
    // regardless; without reading them they would pile up for the whole run.
    void drainEvents();

    struct Pointer {
        QPoint pos;
        unsigned int mask = 0; // the core button and modifier state
    };
    std::optional<Pointer> pointer();

private:
    Display* d_ = nullptr;
    bool tried_ = false;
    bool hasXTest_ = false;
};

} // namespace rd::x11
