// Hints to the window manager and shapes of this program's own windows.
#include "platform/x11/wmhints.h"

#include <QGuiApplication>
#include <QRegion>

#include <algorithm>
#include <vector>

#include "platform/x11/x11desktop.h"
#include "platform/x11/xlib.h"

#include <X11/extensions/shape.h>

namespace rd {

namespace x11 {

namespace {

struct StateAtoms {
    Atom state;
    Atom wanted[2];
};

StateAtoms stateAtoms(Display* d) {
    return {atom(d, "_NET_WM_STATE"),
            {atom(d, "_NET_WM_STATE_SKIP_TASKBAR"), atom(d, "_NET_WM_STATE_SKIP_PAGER")}};
}

// Once mapped, the window manager owns the property; it is asked instead.
void askWindowManager(Display* d, Window id) {
    const StateAtoms a = stateAtoms(d);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = id;
    e.xclient.message_type = a.state;
    e.xclient.format = 32;
    e.xclient.data.l[0] = 1; // _NET_WM_STATE_ADD
    e.xclient.data.l[1] = static_cast<long>(a.wanted[0]);
    e.xclient.data.l[2] = static_cast<long>(a.wanted[1]);
    e.xclient.data.l[3] = 1; // from a normal application
    XSendEvent(d, XDefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &e);
    XFlush(d);
}

// Keeps whatever is already there; Qt merges its own states (above, modal)
// into the property when it maps the window.
void writeState(Display* d, Window id) {
    const StateAtoms a = stateAtoms(d);
    std::vector<Atom> atoms;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, id, a.state, 0, 1024, False, XA_ATOM, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (type == XA_ATOM && format == 32) {
            const auto* existing = reinterpret_cast<const Atom*>(data);
            atoms.assign(existing, existing + count);
        }
        XFree(data);
    }
    for (const Atom w : a.wanted)
        if (std::find(atoms.begin(), atoms.end(), w) == atoms.end()) atoms.push_back(w);
    XChangeProperty(d, id, a.state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()),
                    static_cast<int>(atoms.size()));
    XFlush(d);
}

} // namespace

TaskListHints::~TaskListHints() {
    if (filtering_ && qGuiApp) qGuiApp->removeNativeEventFilter(this);
}

void TaskListHints::keepOut(QWidget* window) {
    Display* d = qtDisplay();
    if (!d || !window) return;
    const auto id = static_cast<Window>(window->winId());
    std::erase_if(windows_, [](const QPointer<QWidget>& w) { return w.isNull(); });
    if (std::find(windows_.begin(), windows_.end(), window) == windows_.end())
        windows_.emplace_back(window);
    if (!filtering_) {
        qGuiApp->installNativeEventFilter(this);
        filtering_ = true;
    }
    // Asked of the server: a widget counts as visible already in its show
    // event, before Qt has mapped its window.
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(d, id, &attributes) && attributes.map_state != IsUnmapped)
        askWindowManager(d, id);
    else
        writeState(d, id);
}

bool TaskListHints::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (type != "xcb_generic_event_t") return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    if ((e->response_type & 0x7f) != XCB_MAP_NOTIFY) return false;
    const auto* map = static_cast<const xcb_map_notify_event_t*>(message);
    for (const QPointer<QWidget>& w : windows_) {
        if (w && w->internalWinId() == WId(map->window)) {
            if (Display* d = qtDisplay()) askWindowManager(d, map->window);
            break;
        }
    }
    return false; // Qt still handles every event
}

} // namespace x11

void X11Desktop::prepareFloatingWindow(QWidget* window) {
    hints_.keepOut(window);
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
