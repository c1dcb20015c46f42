#include "platform/x11/x11desktop.h"

#include <QCoreApplication>
#include <QCursor>

#include "platform/x11/xlib.h"

namespace rd {

std::unique_ptr<Desktop> makeDesktop() {
    return std::make_unique<X11Desktop>();
}

QString desktopProblem() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb")) return QString();
    const QByteArray name = qgetenv("DISPLAY");
    if (name.isEmpty())
        return QCoreApplication::translate("X11Desktop",
                                           "Replydeck needs an X11 display, and the DISPLAY "
                                           "variable is not set.");
    Display* d = XOpenDisplay(name.constData());
    if (!d)
        return QCoreApplication::translate("X11Desktop",
                                           "Replydeck needs an X11 display, and the display "
                                           "\"%1\" named by the DISPLAY variable cannot be "
                                           "opened.")
            .arg(QString::fromLocal8Bit(name));
    XCloseDisplay(d);
    return QString();
}

X11Desktop::X11Desktop() {
    if (x11::qtDisplay() && !watch_.start())
        x11::warn(QCoreApplication::translate(
            "rd::X11Desktop", "Replydeck: the X server has no XInput 2; the buttons are looked at "
                              "only every 100 ms, and a quick click into the chat program may be "
                              "missed."));
    clipboard_.start([this](quint64 window) {
        if (clipboardRead) clipboardRead(window);
    });
}

X11Desktop::~X11Desktop() = default;

QPoint X11Desktop::cursorPos() {
    if (const auto p = connection_.pointer()) return p->pos;
    return QCursor::pos();
}

void X11Desktop::setCursorPos(int x, int y) {
    Display* d = connection_.get();
    if (!d) {
        QCursor::setPos(x, y);
        return;
    }
    XWarpPointer(d, 0, XDefaultRootWindow(d), 0, 0, 0, 0, x, y);
    XFlush(d);
}

QPoint X11Desktop::followPointer() {
    return follow_.next();
}

void X11Desktop::ignorePointerMotion(QWidget* window) {
    x11::PointerFollow::ignoreMotion(window);
}

bool X11Desktop::wakeOnPointerMotion(std::function<void()> moved) {
    return follow_.wakeOnMotion(std::move(moved));
}

void X11Desktop::moveFollower(QWidget* window, QPoint topLeft) {
    follow_.moveWindow(window, topLeft);
}

void X11Desktop::releaseFollower(QWidget* window) {
    follow_.release(window);
}

void X11Desktop::leftClick() {
    input_.leftClick();
}

void X11Desktop::sendCtrlV() {
    input_.sendCtrlV();
}

void X11Desktop::sync() {
    if (Display* qt = x11::qtDisplay()) XSync(qt, False);
    if (Display* d = connection_.get()) {
        XSync(d, False);
        connection_.drainEvents();
    }
}

void X11Desktop::watchButtons() {
    watch_.presses().startWatch();
}

AgentButtons X11Desktop::agentButtons() {
    if (watch_.active()) return watch_.presses().ask();
    // Without XInput 2: the buttons down at this moment.
    const auto p = connection_.pointer();
    const unsigned int mask = p ? p->mask : 0;
    return {(mask & Button1Mask) != 0, (mask & Button3Mask) != 0};
}

bool X11Desktop::grabHotkey(const QKeySequence& keys, std::function<void()> pressed,
                            QString* reason) {
    return hotkey_.grab(keys, std::move(pressed), reason);
}

void X11Desktop::ungrabHotkey() {
    hotkey_.release();
}

bool X11Desktop::sameProgram(quint64 a, quint64 b) {
    if (clipboard_.active()) return clipboard_.sameClient(a, b);
    return a != 0 && a == b;
}

} // namespace rd
