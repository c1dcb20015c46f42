#include "send/target.h"

#include "follow/chatwindow.h"

namespace rd {

bool PointTarget::locate() {
    window_ = 0;
    if (!follow_.start(&points_)) return false;
    // The chat window followed, else whatever window the input-box click
    // reaches.
    window_ = points_.window;
    if (!window_) {
        const WindowList list = desk_.windowList();
        const int i = follow::windowAt(points_.p1, list);
        if (i >= 0) window_ = list.windows.at(i).id;
    }
    return true;
}

void PointTarget::clickAt(QPoint p) {
    desk_.setCursorPos(p.x(), p.y());
    // Windows hidden or moved just before (a mark) must be out of the way
    // when the click reaches the display.
    desk_.sync();
    desk_.leftClick();
}

void PointTarget::focusInput() {
    clickAt(points_.p1);
}

void PointTarget::beforePaste() {
    // The pointer stays over the input box, where the agent may have moved
    // it away from meanwhile.
    desk_.setCursorPos(points_.p1.x(), points_.p1.y());
}

void PointTarget::pressSend() {
    clickAt(points_.p2);
}

} // namespace rd
