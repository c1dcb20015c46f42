#pragma once

#include <QPoint>

#include <functional>

class QWidget;

namespace rd::x11 {

class PressWatch;

// The pointer for a window that follows it (the crosshairs): read while it
// moves; once it rests, only raw motion or a look now and then reads it again.
class PointerFollow {
public:
    PointerFollow(PressWatch& watch, std::function<QPoint()> read);

    QPoint next();

    // Qt's own selections on the window without motion and crossing.
    static void ignoreMotion(QWidget* window);

private:
    PressWatch& watch_;
    std::function<QPoint()> read_;
    QPoint followed_;
    int stillCalls_ = 0;
    bool resting_ = false;
    int restCalls_ = 0;
};

} // namespace rd::x11
