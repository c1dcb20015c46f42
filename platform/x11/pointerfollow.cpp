#include "platform/x11/pointerfollow.h"

#include "platform/x11/connection.h"
#include "platform/x11/presswatch.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>

#include <cstdint>
#include <utility>

#include "platform/x11/xlib.h"

#include <X11/Xlib-xcb.h>
#include <X11/extensions/XInput2.h>

namespace rd::x11 {

namespace {

// A followed pointer that has not moved for this many calls is taken to rest:
// from then on only raw motion, or a look every restLookMs (a warp by another
// program sends no raw motion), makes it read again.
constexpr int stillCallsBeforeRest = 5;
constexpr qint64 restLookMs = 250;

// Set on a window while Qt is not told of its moves: where they put it.
constexpr char Unheard[] = "rdMovesUnheard";

// Qt's selection of the window's structure events (moves, maps) on or off.
void hearMoves(Display* qt, Window w, bool on) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(qt, w, &a)) return;
    XSelectInput(qt, w,
                 on ? a.your_event_mask | StructureNotifyMask
                    : a.your_event_mask & ~StructureNotifyMask);
    XFlush(qt);
}

} // namespace

PointerFollow::PointerFollow(Connection& connection, PressWatch& watch,
                             std::function<QPoint()> read)
    : connection_(connection), watch_(watch), read_(std::move(read)) {
    watch_.onMotion = [this] {
        if (auto wake = std::exchange(wake_, {})) wake();
    };
}

bool PointerFollow::wakeOnMotion(std::function<void()> moved) {
    if (!resting_ || !watch_.motionWatched()) return false;
    wake_ = std::move(moved);
    return true;
}

QPoint PointerFollow::next() {
    if (!watch_.active()) return read_(); // no raw motion to wait for
    if (resting_) {
        if (!watch_.motionSeen() && sinceLook_.isValid() && sinceLook_.elapsed() < restLookMs)
            return followed_;
        sinceLook_.start();
        const QPoint p = read_();
        if (p == followed_ && !watch_.motionSeen()) return p;
        resting_ = false;
        wake_ = {};
        stillCalls_ = 0;
        if (watch_.motionWatched()) watch_.watchMotion(false);
        followed_ = p;
        return p;
    }
    const QPoint p = read_();
    if (p != followed_) {
        followed_ = p;
        stillCalls_ = 0;
    } else if (++stillCalls_ >= stillCallsBeforeRest) {
        resting_ = true;
        watch_.watchMotion(true);
        // The next call looks once more: a move made before the server took
        // the selection sends no raw motion.
        sinceLook_.invalidate();
    }
    return p;
}

void PointerFollow::ignoreMotion(QWidget* window) {
    Display* qt = qtDisplay();
    if (!qt || !window) return;
    // Qt's own selections on the window, XInput 2 and core alike, without
    // motion and crossing: the window moves under a still pointer, and every
    // move would bring a leave and an enter.
    const auto w = static_cast<Window>(window->winId());
    int count = 0;
    XIEventMask* masks = XIGetSelectedEvents(qt, w, &count);
    for (int i = 0; i < count; ++i) {
        XIEventMask& m = masks[i];
        for (const int type : {XI_Motion, XI_Enter, XI_Leave})
            if (m.mask_len > (type >> 3))
                m.mask[type >> 3] =
                    static_cast<unsigned char>(m.mask[type >> 3] & ~(1 << (type & 7)));
        XISelectEvents(qt, w, &m, 1);
    }
    if (masks) XFree(masks);
    XWindowAttributes a{};
    if (XGetWindowAttributes(qt, w, &a))
        XSelectInput(qt, w,
                     a.your_event_mask &
                         ~(PointerMotionMask | PointerMotionHintMask | ButtonMotionMask |
                           Button1MotionMask | EnterWindowMask | LeaveWindowMask));
    XFlush(qt);
}

void PointerFollow::moveWindow(QWidget* window, QPoint topLeft) {
    Display* qt = qtDisplay();
    Display* own = connection_.get();
    QScreen* screen = QGuiApplication::screenAt(topLeft);
    if (!qt || !own || !window->isVisible() || !screen || screen != window->screen()) {
        // Qt learns the place, and a new scale, from its own move.
        if (window->property(Unheard).isValid()) window->setProperty(Unheard, topLeft);
        window->move(topLeft);
        return;
    }
    const auto w = static_cast<Window>(window->winId());
    if (!window->property(Unheard).isValid()) {
        // Qt's requests for the window (its mapping, its shape) reach the
        // server before our moves do.
        XSync(qt, False);
        hearMoves(qt, w, false);
    }
    window->setProperty(Unheard, topLeft);
    // Qt's coordinates to the display's: a screen keeps its top-left corner
    // and scales from there.
    const QPoint origin = screen->geometry().topLeft();
    const QPoint native = origin + (topLeft - origin) * screen->devicePixelRatio();
    // Through xcb: Xlib's flush also reads for events.
    xcb_connection_t* c = XGetXCBConnection(own);
    const std::uint32_t at[] = {static_cast<std::uint32_t>(native.x()),
                                static_cast<std::uint32_t>(native.y())};
    xcb_configure_window(c, static_cast<xcb_window_t>(w), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y,
                         at);
    xcb_flush(c);
}

void PointerFollow::release(QWidget* window) {
    const QVariant placed = window->property(Unheard);
    Display* qt = qtDisplay();
    if (!qt || !placed.isValid()) return;
    window->setProperty(Unheard, QVariant());
    hearMoves(qt, static_cast<Window>(window->winId()), true);
    // Qt still believes the place its own last move gave; its move to where
    // ours put the window tells it, and changes nothing on the screen.
    window->move(placed.toPoint());
}

} // namespace rd::x11
