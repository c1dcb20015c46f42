// The windows of the X11 desktop. The window list: the window manager's
// client windows with their class, title, geometry and state, read on Qt's
// xcb connection with all requests for all windows sent before the first
// reply is awaited, so that a lookup costs about one round trip however many
// windows are open. Then the focus, a window's place, and which window a
// click would reach.
#include "platform/x11/x11desktop.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSet>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/x11/xlib.h"

namespace rd {

namespace {

using x11::qtConnection;

// A reply that frees itself.
template <class R> struct Reply {
    R* r = nullptr;
    explicit Reply(R* reply) : r(reply) {}
    ~Reply() { std::free(r); }
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    R* operator->() const { return r; }
    explicit operator bool() const { return r != nullptr; }
};

struct Atoms {
    xcb_atom_t stacking = 0, clientList = 0, active = 0, wmName = 0, utf8 = 0, frameExtents = 0,
               wmState = 0, hidden = 0, supportingCheck = 0;
    bool ready = false;
};

const Atoms& netAtoms(xcb_connection_t* c) {
    static Atoms a;
    if (a.ready) return a;
    const char* names[] = {"_NET_CLIENT_LIST_STACKING",
                           "_NET_CLIENT_LIST",
                           "_NET_ACTIVE_WINDOW",
                           "_NET_WM_NAME",
                           "UTF8_STRING",
                           "_NET_FRAME_EXTENTS",
                           "_NET_WM_STATE",
                           "_NET_WM_STATE_HIDDEN",
                           "_NET_SUPPORTING_WM_CHECK"};
    xcb_atom_t* fields[] = {&a.stacking,     &a.clientList, &a.active, &a.wmName,         &a.utf8,
                            &a.frameExtents, &a.wmState,    &a.hidden, &a.supportingCheck};
    constexpr int n = sizeof(names) / sizeof(names[0]);
    xcb_intern_atom_cookie_t cookies[n];
    for (int i = 0; i < n; ++i)
        cookies[i] = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(names[i])), names[i]);
    bool all = true;
    for (int i = 0; i < n; ++i) {
        Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c, cookies[i], nullptr));
        *fields[i] = r ? r->atom : 0;
        all = all && r;
    }
    a.ready = all;
    return a;
}

xcb_get_property_cookie_t getProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property,
                                      xcb_atom_t type, uint32_t longs = 1024) {
    return xcb_get_property(c, 0, w, property, type, 0, longs);
}

std::vector<xcb_window_t> windowsOf(xcb_get_property_reply_t* r) {
    if (!r || r->type != XCB_ATOM_WINDOW || r->format != 32) return {};
    const auto* w = static_cast<const xcb_window_t*>(xcb_get_property_value(r));
    return {w, w + xcb_get_property_value_length(r) / 4};
}

QByteArray bytesOf(xcb_get_property_reply_t* r) {
    if (!r || r->format != 8) return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(r)),
                      xcb_get_property_value_length(r));
}

xcb_window_t rootOf(xcb_connection_t* c) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    return screen ? screen->root : 0;
}

// The native ids of this program's windows that exist on the display.
QSet<quint64> ownWindows() {
    QSet<quint64> ids;
    for (QWindow* w : QGuiApplication::allWindows())
        if (w->handle()) ids.insert(w->winId());
    return ids;
}

struct Pending {
    xcb_window_t id;
    xcb_get_property_cookie_t wmClass, netName, name, extents, state;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t origin;
    xcb_get_window_attributes_cookie_t attributes;
};

} // namespace

WindowList X11Desktop::windowList() {
    WindowList list;
    if (!qGuiApp) return list;
    for (QScreen* s : QGuiApplication::screens()) {
        // Screen pixels are device pixels, the unit of the pointer.
        const QRect g = s->geometry();
        const qreal ratio = s->devicePixelRatio();
        list.screens.append(QRect(qRound(g.x() * ratio), qRound(g.y() * ratio),
                                  qRound(g.width() * ratio), qRound(g.height() * ratio)));
    }
    xcb_connection_t* c = qtConnection();
    if (!c) return list;
    const Atoms& a = netAtoms(c);
    const xcb_window_t root = rootOf(c);
    if (!a.ready || !root) return list;

    auto stackingCookie = getProperty(c, root, a.stacking, XCB_ATOM_WINDOW, 4096);
    auto activeCookie = getProperty(c, root, a.active, XCB_ATOM_WINDOW, 1);
    Reply<xcb_get_property_reply_t> stackingReply(
        xcb_get_property_reply(c, stackingCookie, nullptr));
    Reply<xcb_get_property_reply_t> activeReply(xcb_get_property_reply(c, activeCookie, nullptr));
    std::vector<xcb_window_t> stack = windowsOf(stackingReply.r);
    if (const auto active = windowsOf(activeReply.r); !active.empty()) list.active = active[0];
    const bool managed = !stack.empty();
    if (!managed) {
        // No window manager keeps the list: the root's children, bottom first.
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
        if (tree) {
            const xcb_window_t* kids = xcb_query_tree_children(tree.r);
            stack.assign(kids, kids + xcb_query_tree_children_length(tree.r));
        }
    }

    std::vector<Pending> pending;
    pending.reserve(stack.size());
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        const xcb_window_t w = *it;
        pending.push_back(
            Pending{w, getProperty(c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 256),
                    getProperty(c, w, a.wmName, a.utf8, 256),
                    getProperty(c, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 256),
                    getProperty(c, w, a.frameExtents, XCB_ATOM_CARDINAL, 4),
                    getProperty(c, w, a.wmState, XCB_ATOM_ATOM, 64), xcb_get_geometry(c, w),
                    xcb_translate_coordinates(c, w, root, 0, 0), xcb_get_window_attributes(c, w)});
    }
    const QSet<quint64> own = ownWindows();
    for (const Pending& p : pending) {
        // Every reply is taken, even of a window that turns out to be gone,
        // so that none is left waiting on the connection.
        Reply<xcb_get_property_reply_t> wmClass(xcb_get_property_reply(c, p.wmClass, nullptr));
        Reply<xcb_get_property_reply_t> netName(xcb_get_property_reply(c, p.netName, nullptr));
        Reply<xcb_get_property_reply_t> name(xcb_get_property_reply(c, p.name, nullptr));
        Reply<xcb_get_property_reply_t> extents(xcb_get_property_reply(c, p.extents, nullptr));
        Reply<xcb_get_property_reply_t> state(xcb_get_property_reply(c, p.state, nullptr));
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, p.geometry, nullptr));
        Reply<xcb_translate_coordinates_reply_t> origin(
            xcb_translate_coordinates_reply(c, p.origin, nullptr));
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, p.attributes, nullptr));
        if (!geometry || !origin || !attributes) continue; // closed meanwhile
        const QByteArray cls = bytesOf(wmClass.r);
        // Without a window manager, only windows with a class are programs'
        // windows; menus and tooltips are override-redirect.
        if (!managed && (cls.isEmpty() || attributes->override_redirect)) continue;

        TopWindow t;
        t.id = p.id;
        const QList<QByteArray> parts = cls.split('\0');
        t.windowClass = QString::fromLocal8Bit(parts.value(0)) + QLatin1Char('.') +
                        QString::fromLocal8Bit(parts.value(1));
        const QByteArray utf8 = bytesOf(netName.r);
        t.title =
            utf8.isEmpty() ? QString::fromLocal8Bit(bytesOf(name.r)) : QString::fromUtf8(utf8);
        t.client = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        t.frame = t.client;
        if (extents && extents->format == 32 && xcb_get_property_value_length(extents.r) == 16) {
            const auto* e = static_cast<const uint32_t*>(xcb_get_property_value(extents.r));
            t.frame.adjust(-int(e[0]), -int(e[2]), int(e[1]), int(e[3]));
        }
        bool hidden = attributes->map_state != XCB_MAP_STATE_VIEWABLE;
        if (state && state->format == 32) {
            const auto* s = static_cast<const xcb_atom_t*>(xcb_get_property_value(state.r));
            for (int i = 0; i < xcb_get_property_value_length(state.r) / 4; ++i)
                hidden = hidden || s[i] == a.hidden;
        }
        t.minimised = hidden;
        t.own = own.contains(t.id);
        list.windows.append(t);
    }
    return list;
}

void X11Desktop::activateWindow(quint64 id) {
    xcb_connection_t* c = qtConnection();
    const xcb_window_t root = c ? rootOf(c) : 0;
    if (!root) return;
    const Atoms& a = netAtoms(c);
    const auto w = static_cast<xcb_window_t>(id);
    if (a.ready) {
        // As a pager asks: window managers honour it without their guard
        // against programs that steal the focus.
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = w;
        e.type = a.active;
        e.data.data32[0] = 2; // source: pager
        e.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&e));
    }
    // Without a window manager nobody answers that message: raise it directly.
    Reply<xcb_get_property_reply_t> wm(xcb_get_property_reply(
        c, getProperty(c, root, a.supportingCheck, XCB_ATOM_WINDOW, 1), nullptr));
    if (windowsOf(wm.r).empty()) {
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c, w, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, w, XCB_CURRENT_TIME);
    }
    xcb_flush(c);
}

quint64 X11Desktop::focusedWindow() {
    Display* d = connection_.get();
    if (!d) return 0;
    if (const Window active = x11::rootWindowProperty(d, "_NET_ACTIVE_WINDOW")) return active;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    return focus == PointerRoot ? 0 : focus;
}

bool X11Desktop::focusIn(quint64 id) {
    Display* d = connection_.get();
    if (!d || !id) return false;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    const Window root = XDefaultRootWindow(d);
    x11::TrapErrors trap(d); // a window may go away while we walk up
    for (Window w = focus; w && w != PointerRoot && w != root;) {
        if (w == id) return true;
        Window r = 0, parent = 0;
        Window* children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(d, w, &r, &parent, &children, &n)) break;
        if (children) XFree(children);
        w = parent;
    }
    return false;
}

QRect X11Desktop::windowRect(quint64 id) {
    Display* d = connection_.get();
    if (!d || !id) return {};
    x11::TrapErrors trap(d);
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, static_cast<Window>(id), &a)) return {};
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(d, static_cast<Window>(id), XDefaultRootWindow(d), 0, 0, &x, &y, &child);
    if (trap.failed()) return {};
    return QRect(x, y, a.width, a.height);
}

bool X11Desktop::ownWindowAt(int x, int y) {
    Display* d = x11::qtDisplay();
    if (!d) return false;
    std::vector<Window> ours;
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->handle()) ours.push_back(static_cast<Window>(w->winId()));
    // Down the stack of windows that take input at that pixel, as the server
    // picks the window a click goes to: the topmost mapped child whose shape
    // and input region hold the point, then its own children. A window that
    // lets clicks through has an empty input region and is passed over.
    const Window root = XDefaultRootWindow(d);
    Window parent = root;
    for (int depth = 0; depth < 64; ++depth) {
        int localX = 0, localY = 0;
        Window child = 0;
        if (!XTranslateCoordinates(d, root, parent, x, y, &localX, &localY, &child) || !child)
            return false;
        if (std::find(ours.begin(), ours.end(), child) != ours.end()) return true;
        parent = child;
    }
    return false;
}

} // namespace rd
