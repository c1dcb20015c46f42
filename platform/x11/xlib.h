#pragma once

// Xlib and the helpers every part of the X11 desktop shares. Include it after
// every Qt header: X11's macros (None, Bool, Status, KeyPress...) collide
// with Qt names.

#include <QString>

#include <xcb/xcb.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace rd::x11 {

// A notice for whoever started the program from a terminal.
void warn(const QString& text);

// Qt's own connection; null when Qt is not on xcb (offscreen tests).
Display* qtDisplay();
xcb_connection_t* qtConnection();

Atom atom(Display* d, const char* name);

// The window a root property of type WINDOW names, or 0.
Window rootWindowProperty(Display* d, const char* name);

// Errors of requests whose failure is an answer (a grab another program
// holds, a window that went away), caught instead of ending the program
// through Xlib's default handler. Only for requests on the connection given
// to the constructor; the server is synchronised before and after.
class TrapErrors {
public:
    explicit TrapErrors(Display* d);
    ~TrapErrors();
    TrapErrors(const TrapErrors&) = delete;
    TrapErrors& operator=(const TrapErrors&) = delete;
    // Waits for the server's answers; true when one of them was an error.
    bool failed();
    int code() const { return code_; }

private:
    static int handler(Display*, XErrorEvent* e);
    Display* d_;
    XErrorHandler previous_ = nullptr;
    static inline bool failed_ = false;
    static inline int code_ = 0;
};

} // namespace rd::x11
