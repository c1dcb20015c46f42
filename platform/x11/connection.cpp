#include "platform/x11/connection.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>

#include "platform/x11/xlib.h"

#include <X11/Xlib-xcb.h>
#include <X11/extensions/XTest.h>

namespace rd::x11 {

void warn(const QString& text) {
    qWarning("%s", qPrintable(text));
}

Display* qtDisplay() {
    if (!qGuiApp) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

xcb_connection_t* qtConnection() {
    if (!qGuiApp) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

Atom atom(Display* d, const char* name) {
    return XInternAtom(d, name, False);
}

Window rootWindowProperty(Display* d, const char* name) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window w = 0;
    if (XGetWindowProperty(d, XDefaultRootWindow(d), atom(d, name), 0, 1, False, XA_WINDOW, &type,
                           &format, &count, &after, &data) == Success &&
        data) {
        if (type == XA_WINDOW && format == 32 && count == 1)
            w = static_cast<Window>(*reinterpret_cast<const unsigned long*>(data));
        XFree(data);
    }
    return w;
}

TrapErrors::TrapErrors(Display* d) : d_(d) {
    XSync(d_, False);
    failed_ = false;
    previous_ = XSetErrorHandler(&TrapErrors::handler);
}

TrapErrors::~TrapErrors() {
    XSetErrorHandler(previous_);
}

bool TrapErrors::failed() {
    XSync(d_, False);
    return failed_;
}

int TrapErrors::handler(Display*, XErrorEvent* e) {
    failed_ = true;
    code_ = e->error_code;
    return 0;
}

Connection::~Connection() {
    if (d_) XCloseDisplay(d_);
}

Display* Connection::get() {
    if (tried_) return d_;
    tried_ = true;
    Display* qt = qtDisplay();
    if (!qt) return nullptr; // not on xcb: nothing to drive
    d_ = XOpenDisplay(XDisplayString(qt));
    if (!d_) {
        warn(QCoreApplication::translate(
                 "rd::X11Desktop", "Replydeck: cannot open a second connection to X display %1.")
                 .arg(QString::fromLocal8Bit(XDisplayString(qt))));
        return nullptr;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    hasXTest_ = XTestQueryExtension(d_, &event, &error, &major, &minor);
    if (!hasXTest_)
        warn(QCoreApplication::translate("rd::X11Desktop",
                                         "Replydeck: the X server has no XTest extension; "
                                         "clicks and pastes are not sent."));
    return d_;
}

Display* Connection::xtest() {
    Display* d = get();
    return d && hasXTest_ ? d : nullptr;
}

void Connection::drainEvents() {
    if (!d_) return;
    while (XPending(d_) > 0) {
        XEvent e;
        XNextEvent(d_, &e);
        if (e.type == MappingNotify) XRefreshKeyboardMapping(&e.xmapping);
    }
}

std::optional<Connection::Pointer> Connection::pointer() {
    Display* d = get();
    if (!d) return std::nullopt;
    // Through xcb: Xlib's own call also reads for events after the reply,
    // two system calls more, and a follower asks sixty times a second.
    // A pointer on another X screen still has root coordinates and a mask.
    xcb_connection_t* c = XGetXCBConnection(d);
    xcb_query_pointer_reply_t* r =
        xcb_query_pointer_reply(c, xcb_query_pointer(c, XDefaultRootWindow(d)), nullptr);
    if (!r) return std::nullopt;
    const Pointer p{QPoint(r->root_x, r->root_y), r->mask};
    std::free(r);
    return p;
}

} // namespace rd::x11
