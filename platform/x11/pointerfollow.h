#pragma once

#include <QElapsedTimer>
#include <QPoint>

#include <functional>

class QWidget;

namespace rd::x11 {

class Connection;
class PressWatch;

// The pointer for a window that follows it (the crosshairs): read while it
// moves; once it rests, only raw motion or a look now and then reads it again.
class PointerFollow {
public:
    PointerFollow(Connection& connection, PressWatch& watch, std::function<QPoint()> read);

    QPoint next();
    // While the pointer rests, `moved` is called once at its next raw motion;
    // false when it does not rest or raw motion cannot be seen.
    bool wakeOnMotion(std::function<void()> moved);

    // Qt's own selections on the window without motion and crossing.
    static void ignoreMotion(QWidget* window);
    // Moves the window by one request on our own connection. Qt is not told
    // of these moves until release(): Qt's own move writes the window's size
    // hints at every step, and each move it hears of costs it five round
    // trips to the server (the position it does not trust, the frame it looks
    // for). A step onto a screen of another scale goes through Qt.
    void moveWindow(QWidget* window, QPoint topLeft);
    // Qt hears of the window's moves again and learns where it is.
    void release(QWidget* window);

private:
    Connection& connection_;
    PressWatch& watch_;
    std::function<QPoint()> read_;
    QPoint followed_;
    int stillCalls_ = 0;
    bool resting_ = false;
    QElapsedTimer sinceLook_; // while resting: since the position was last read
    std::function<void()> wake_;
};

} // namespace rd::x11
