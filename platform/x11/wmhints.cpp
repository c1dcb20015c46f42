// Hints to the window manager and shapes of this program's own windows.
#include "platform/x11/x11desktop.h"

#include <QRegion>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "platform/x11/xlib.h"

#include <X11/extensions/shape.h>

namespace rd {

void X11Desktop::prepareFloatingWindow(QWidget* window) {
    Display* d = x11::qtDisplay();
    if (!d || !window) return;
    const auto id = static_cast<Window>(window->winId());
    const Atom state = XInternAtom(d, "_NET_WM_STATE", False);
    const Atom wanted[] = {XInternAtom(d, "_NET_WM_STATE_SKIP_TASKBAR", False),
                           XInternAtom(d, "_NET_WM_STATE_SKIP_PAGER", False)};

    if (window->isVisible()) {
        // Once mapped, the window manager owns the property; ask it instead.
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = id;
        e.xclient.message_type = state;
        e.xclient.format = 32;
        e.xclient.data.l[0] = 1; // _NET_WM_STATE_ADD
        e.xclient.data.l[1] = static_cast<long>(wanted[0]);
        e.xclient.data.l[2] = static_cast<long>(wanted[1]);
        e.xclient.data.l[3] = 1; // from a normal application
        XSendEvent(d, XDefaultRootWindow(d), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &e);
        XFlush(d);
        return;
    }

    // Keep whatever is already there; Qt merges its own states (above, modal)
    // into the property when it maps the window.
    std::vector<Atom> atoms;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, id, state, 0, 1024, False, XA_ATOM, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (type == XA_ATOM && format == 32) {
            const auto* existing = reinterpret_cast<const Atom*>(data);
            atoms.assign(existing, existing + count);
        }
        XFree(data);
    }
    for (const Atom a : wanted)
        if (std::find(atoms.begin(), atoms.end(), a) == atoms.end()) atoms.push_back(a);
    XChangeProperty(d, id, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()),
                    static_cast<int>(atoms.size()));
    XFlush(d);
}

bool X11Desktop::setWindowShape(QWidget* window, const QRegion& devicePixels) {
    Display* d = x11::qtDisplay();
    if (!d || !window) return false;
    // Qt's own setMask would scale a region by the device pixel ratio once
    // more and round every rectangle; the shape must follow the drawn pixels
    // exactly, so it goes to the X window as it is, on Qt's connection so it
    // stays ordered with Qt's own map and configure requests.
    std::vector<XRectangle> rects;
    rects.reserve(size_t(devicePixels.rectCount()));
    for (const QRect& r : devicePixels)
        rects.push_back({static_cast<short>(r.x()), static_cast<short>(r.y()),
                         static_cast<unsigned short>(r.width()),
                         static_cast<unsigned short>(r.height())});
    const auto id = static_cast<Window>(window->winId());
    XShapeCombineRectangles(d, id, ShapeBounding, 0, 0, rects.data(), int(rects.size()), ShapeSet,
                            Unsorted);
    XFlush(d);
    return true;
}

} // namespace rd
