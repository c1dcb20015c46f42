#include "platform/x11desktop.h"

#include "platform/runtime.h"

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLockFile>
#include <QRegion>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

#include <unistd.h>

#include <xcb/xcb.h>

// X11 last: its macros (None, Bool, Status, KeyPress...) collide with Qt names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

namespace rd {

namespace {

// A notice for whoever started the program from a terminal.
void warn(const QString& text) {
    qWarning("%s", qPrintable(text));
}

// A paste must still work after the scratch key for V has been handed back,
// so the scratch mapping outlives the keystroke: toolkits that re-read the
// keymap from the server when they process the mapping change (Qt does) would
// otherwise see the key already unmapped and drop the V.
constexpr int scratchKeyHoldMs = 1000;

Display* qtDisplay() {
    if (!qGuiApp) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

// The server's current key map. Read afresh for every paste: Xlib's cached
// copy only updates when someone reads MappingNotify events, and another
// program may have changed the layout since.
class KeyboardMap {
public:
    explicit KeyboardMap(Display* d) {
        XDisplayKeycodes(d, &min_, &max_);
        if (max_ >= min_)
            syms_ = XGetKeyboardMapping(d, static_cast<KeyCode>(min_), max_ - min_ + 1, &per_);
    }
    ~KeyboardMap() {
        if (syms_) XFree(syms_);
    }
    KeyboardMap(const KeyboardMap&) = delete;
    KeyboardMap& operator=(const KeyboardMap&) = delete;

    bool valid() const { return syms_ && per_ > 0; }
    int perKeycode() const { return per_; }
    KeySym sym(int code, int index) const { return syms_[(code - min_) * per_ + index]; }
    std::vector<KeySym> row(int code) const {
        return {syms_ + (code - min_) * per_, syms_ + (code - min_ + 1) * per_};
    }

    // A key whose unshifted first-group symbol is `s`: pressing it alone gives `s`.
    int unshifted(KeySym s) const {
        for (int code = min_; code <= max_; ++code)
            if (sym(code, 0) == s) return code;
        return 0;
    }
    // A keycode with no symbols at all, free to borrow. Searched from the top
    // because low keycodes are the ones layouts fill first.
    int spare() const {
        for (int code = max_; code >= min_; --code) {
            bool empty = true;
            for (int i = 0; i < per_ && empty; ++i)
                empty = sym(code, i) == NoSymbol;
            if (empty) return code;
        }
        return 0;
    }

private:
    int min_ = 0;
    int max_ = -1;
    int per_ = 0;
    KeySym* syms_ = nullptr;
};

// Any key that sets the Control modifier; the modifier map is what decides
// whether a press counts as Ctrl, not the key's name.
KeyCode controlKeycode(Display* d) {
    XModifierKeymap* mods = XGetModifierMapping(d);
    if (!mods) return 0;
    KeyCode found = 0;
    for (int i = 0; i < mods->max_keypermod && !found; ++i)
        found = mods->modifiermap[ControlMapIndex * mods->max_keypermod + i];
    XFreeModifiermap(mods);
    return found;
}

// Keys pressed through XTest, released in reverse order when the scope ends,
// whichever way it ends. A Ctrl left down turns the agent's next keystrokes
// into shortcuts.
class HeldKeys {
public:
    explicit HeldKeys(Display* d) : d_(d) {}
    ~HeldKeys() {
        while (!held_.empty()) {
            XTestFakeKeyEvent(d_, held_.back(), False, CurrentTime);
            held_.pop_back();
        }
        XFlush(d_);
    }
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

    bool press(KeyCode k) {
        if (!XTestFakeKeyEvent(d_, k, True, CurrentTime)) return false;
        held_.push_back(k);
        return true;
    }

private:
    Display* d_;
    std::vector<KeyCode> held_;
};

struct Pointer {
    QPoint pos;
    unsigned int mask = 0;
};

std::optional<Pointer> queryPointer(Display* d) {
    Window root = 0;
    Window child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned int mask = 0;
    // A False result only means the pointer is on another X screen; the root
    // coordinates and the button mask are still filled in.
    XQueryPointer(d, XDefaultRootWindow(d), &root, &child, &rootX, &rootY, &winX, &winY, &mask);
    if (!root) return std::nullopt;
    return Pointer{QPoint(rootX, rootY), mask};
}

double twipsPerPixel(QScreen* screen, bool horizontal) {
    if (!screen) return 15.0;
    // Twips count physical pixels; Qt's logical dpi refers to scaled pixels.
    const double dpi =
        (horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY()) *
        screen->devicePixelRatio();
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

QScreen* primaryScreen() {
    return qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
}

// A field of an event as it lies on the wire. The first 32 bytes of an XInput
// 2 event keep their wire layout in xcb's copy (xcb inserts its full sequence
// number only after them), and every field read here lies in them.
template <class T> T wireField(const void* event, std::size_t offset) {
    T v;
    std::memcpy(&v, static_cast<const char*>(event) + offset, sizeof v);
    return v;
}
// XInput 2 events: time at 12 and detail (the button) at 16; a raw event has
// the source device at 20, a device event the event window at 24.
constexpr std::size_t XiTime = 12, XiDetail = 16, XiRawSource = 20;

// How long a click the program sent itself may take to come back as a press.
constexpr qint64 syntheticPressMs = 1000;

// A followed pointer that has not moved for this many calls is taken to rest:
// from then on only raw motion, or a look every restLookCalls calls (a warp
// by another program sends no raw motion), makes it read again.
constexpr int stillCallsBeforeRest = 5;
constexpr int restLookCalls = 25;

// The XTest pointer's device id, or -1.
int xtestPointer(Display* d) {
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(d, XIAllDevices, &count);
    int id = -1;
    for (int i = 0; i < count && id < 0; ++i)
        if (devices[i].use == XISlavePointer && devices[i].name &&
            std::strstr(devices[i].name, "XTEST"))
            id = devices[i].deviceid;
    if (devices) XIFreeDeviceInfo(devices);
    return id;
}

// Errors of requests whose failure is an answer (a grab another program
// holds, a window that went away), caught instead of ending the program
// through Xlib's default handler. Only for requests on the connection given
// to the constructor; the server is synchronised before and after.
class TrapErrors {
public:
    explicit TrapErrors(Display* d) : d_(d) {
        XSync(d_, False);
        failed_ = false;
        previous_ = XSetErrorHandler(&TrapErrors::handler);
    }
    ~TrapErrors() { XSetErrorHandler(previous_); }
    TrapErrors(const TrapErrors&) = delete;
    TrapErrors& operator=(const TrapErrors&) = delete;
    // Waits for the server's answers; true when one of them was an error.
    bool failed() {
        XSync(d_, False);
        return failed_;
    }
    int code() const { return code_; }

private:
    static int handler(Display*, XErrorEvent* e) {
        failed_ = true;
        code_ = e->error_code;
        return 0;
    }
    Display* d_;
    XErrorHandler previous_ = nullptr;
    static inline bool failed_ = false;
    static inline int code_ = 0;
};

// The X key symbol of a Qt key, or NoSymbol.
KeySym keysymOf(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return XK_a + (key - Qt::Key_A);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35) return XK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Space:
        return XK_space;
    case Qt::Key_Return:
        return XK_Return;
    case Qt::Key_Enter:
        return XK_KP_Enter;
    case Qt::Key_Tab:
        return XK_Tab;
    case Qt::Key_Escape:
        return XK_Escape;
    case Qt::Key_Backspace:
        return XK_BackSpace;
    case Qt::Key_Insert:
        return XK_Insert;
    case Qt::Key_Delete:
        return XK_Delete;
    case Qt::Key_Home:
        return XK_Home;
    case Qt::Key_End:
        return XK_End;
    case Qt::Key_PageUp:
        return XK_Prior;
    case Qt::Key_PageDown:
        return XK_Next;
    case Qt::Key_Left:
        return XK_Left;
    case Qt::Key_Up:
        return XK_Up;
    case Qt::Key_Right:
        return XK_Right;
    case Qt::Key_Down:
        return XK_Down;
    case Qt::Key_Pause:
        return XK_Pause;
    case Qt::Key_Print:
        return XK_Print;
    case Qt::Key_Menu:
        return XK_Menu;
    default:
        break;
    }
    // Printable Latin-1: the key symbol is the character's code.
    if (key > 0x20 && key <= 0xff) return KeySym(key);
    return NoSymbol;
}

// The modifier bit that Num Lock sets in this keyboard map (often Mod2).
unsigned int numLockMask(Display* d) {
    const KeyCode num = XKeysymToKeycode(d, XK_Num_Lock);
    XModifierKeymap* mods = XGetModifierMapping(d);
    if (!mods || !num) {
        if (mods) XFreeModifiermap(mods);
        return 0;
    }
    unsigned int mask = 0;
    for (int m = 0; m < 8 && !mask; ++m)
        for (int i = 0; i < mods->max_keypermod; ++i)
            if (mods->modifiermap[m * mods->max_keypermod + i] == num) mask = 1u << m;
    XFreeModifiermap(mods);
    return mask;
}

Atom atom(Display* d, const char* name) {
    return XInternAtom(d, name, False);
}

// The window a root property of type WINDOW names, or 0.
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

} // namespace

struct X11Desktop::Private {
    // Our own connection for XTest and pointer queries. Qt owns the event
    // queue of its connection, and fake input must not wait behind Qt's
    // buffered requests.
    Display* input = nullptr;
    bool inputTried = false;
    bool hasXTest = false;

    int scratchKey = 0;
    std::vector<KeySym> scratchSaved;
    int scratchPer = 0;
    QTimer scratchRestore;
    // Coalesces the screen signals of one change into one call.
    QTimer monitorsSettled;

    std::unique_ptr<QLockFile> lock;
    std::optional<bool> previous;

    std::mt19937_64 rng{
        static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count())};

    // Every press of the desktop, read from Qt's own connection: raw button
    // events on the root window, and the presses Qt's windows receive, in
    // the order the server sent them. Nothing arrives while no button moves.
    class PressWatch final : public QAbstractNativeEventFilter {
    public:
        explicit PressWatch(Private& d) : d_(d) {}
        bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
            if (type != "xcb_generic_event_t") return false;
            const auto* e = static_cast<const xcb_generic_event_t*>(message);
            const int kind = e->response_type & 0x7f;
            if (kind == XCB_BUTTON_PRESS) {
                // A core press can only reach Qt's connection on its own windows.
                const auto* b = static_cast<const xcb_button_press_event_t*>(message);
                d_.presses.ownPress(b->time, b->detail);
            } else if (kind == XCB_GE_GENERIC) {
                const auto* ge = static_cast<const xcb_ge_generic_event_t*>(message);
                if (ge->extension == d_.xiOpcode) d_.xiEvent(message, ge->event_type);
            }
            return false; // Qt still handles every event
        }

    private:
        Private& d_;
    };

    PressRecorder presses;
    std::unique_ptr<PressWatch> pressWatch;

    // Following the pointer (the crosshairs).
    QPoint followed;
    int stillCalls = 0;
    bool resting = false;
    bool rawMotionSelected = false;
    bool motionSeen = false;
    int restCalls = 0;
    int xiOpcode = -1;
    int xtestDevice = -1;
    int syntheticPending = 0; // clicks sent and not yet seen as presses
    QElapsedTimer syntheticSince;

    // The hotkey lives on a connection of its own, read by the event loop.
    Display* hotkey = nullptr;
    std::unique_ptr<QSocketNotifier> hotkeyReader;
    KeyCode hotkeyCode = 0;
    unsigned int hotkeyMods = 0;
    unsigned int hotkeyIgnored = 0; // Caps Lock and Num Lock
    std::function<void()> hotkeyPressed;

    ~Private() {
        if (pressWatch && qGuiApp) qGuiApp->removeNativeEventFilter(pressWatch.get());
        restoreScratchKey();
        releaseHotkey();
        hotkeyReader.reset();
        if (hotkey) XCloseDisplay(hotkey);
        if (input) XCloseDisplay(input);
    }

    void xiEvent(const void* e, int type) {
        const auto time = wireField<std::uint32_t>(e, XiTime);
        const auto button = static_cast<int>(wireField<std::uint32_t>(e, XiDetail));
        switch (type) {
        case XI_RawButtonPress: {
            const int source = wireField<std::uint16_t>(e, XiRawSource);
            bool synthetic = false;
            if (button == PressRecorder::LeftButton && source == xtestDevice &&
                syntheticPending > 0) {
                synthetic = syntheticSince.elapsed() < syntheticPressMs;
                --syntheticPending;
            }
            presses.rawPress(time, button, synthetic);
            break;
        }
        case XI_ButtonPress: // Qt's own selection on its windows
            presses.ownPress(time, button);
            break;
        case XI_RawButtonRelease:
            presses.rawRelease(button);
            break;
        case XI_RawMotion:
            // One event is enough to know; the rest of the move is polled.
            motionSeen = true;
            if (rawMotionSelected) selectRoot(false);
            break;
        default:
            break;
        }
    }

    // Starts watching every press; false when the server cannot report them.
    bool watchPresses() {
        Display* qt = qtDisplay();
        Display* own = connection();
        if (!qt || !own) return false;
        int opcode = 0, event = 0, error = 0;
        int major = 2, minor = 2;
        // The version is asked on our own connection: Qt has announced its
        // own on its connection, and asking there again could contradict it.
        if (!XQueryExtension(own, "XInputExtension", &opcode, &event, &error) ||
            XIQueryVersion(own, &major, &minor) != Success || major < 2)
            return false;
        xiOpcode = opcode;
        xtestDevice = xtestPointer(own);
        pressWatch = std::make_unique<PressWatch>(*this);
        qGuiApp->installNativeEventFilter(pressWatch.get());
        selectRoot(false);
        return true;
    }

    // Raw events of the master pointer on the root: each press once, from
    // whatever device, even while another program holds a grab; raw motion
    // only while a followed pointer rests. Never XIAllDevices here: that mask
    // would replace the one Qt keeps on the root for device changes.
    void selectRoot(bool motion) {
        Display* qt = qtDisplay();
        if (!qt) return;
        std::vector<int> types{XI_RawButtonPress, XI_RawButtonRelease};
        if (motion) types.push_back(XI_RawMotion);
        selectXi(qt, XDefaultRootWindow(qt), types);
        rawMotionSelected = motion;
    }

    static void selectXi(Display* d, Window w, const std::vector<int>& types) {
        unsigned char bits[(XI_LASTEVENT >> 3) + 1] = {};
        for (const int type : types)
            bits[type >> 3] = static_cast<unsigned char>(bits[type >> 3] | 1 << (type & 7));
        XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
        XISelectEvents(d, w, &mask, 1);
        XFlush(d);
    }

    // The four states of Caps Lock and Num Lock that a grab must cover.
    std::vector<unsigned int> lockStates() const {
        std::vector<unsigned int> out{0, LockMask};
        if (hotkeyIgnored & ~LockMask) {
            const unsigned int num = hotkeyIgnored & ~LockMask;
            out.push_back(num);
            out.push_back(num | LockMask);
        }
        return out;
    }

    void releaseHotkey() {
        if (!hotkey || !hotkeyCode) return;
        const Window root = XDefaultRootWindow(hotkey);
        for (const unsigned int extra : lockStates())
            XUngrabKey(hotkey, hotkeyCode, hotkeyMods | extra, root);
        XFlush(hotkey);
        hotkeyCode = 0;
        hotkeyPressed = nullptr;
    }

    void readHotkeyEvents() {
        bool pressed = false;
        while (XPending(hotkey) > 0) {
            XEvent e;
            XNextEvent(hotkey, &e);
            if (e.type == MappingNotify) XRefreshKeyboardMapping(&e.xmapping);
            if (e.type == KeyPress && e.xkey.keycode == hotkeyCode &&
                (e.xkey.state & ~hotkeyIgnored & 0xff) == hotkeyMods)
                pressed = true;
        }
        // Key repeat while the combination is held gives one open, not many.
        if (pressed && hotkeyPressed) {
            auto run = hotkeyPressed;
            QTimer::singleShot(0, qApp, run);
        }
    }

    Display* connection() {
        if (inputTried) return input;
        inputTried = true;
        Display* qt = qtDisplay();
        if (!qt) return nullptr; // not on xcb: nothing to drive
        input = XOpenDisplay(XDisplayString(qt));
        if (!input) {
            warn(
                QCoreApplication::translate(
                    "rd::X11Desktop", "Replydeck: cannot open a second connection to X display %1.")
                    .arg(QString::fromLocal8Bit(XDisplayString(qt))));
            return nullptr;
        }
        int event = 0, error = 0, major = 0, minor = 0;
        hasXTest = XTestQueryExtension(input, &event, &error, &major, &minor);
        if (!hasXTest)
            warn(QCoreApplication::translate("rd::X11Desktop",
                                             "Replydeck: the X server has no XTest extension; "
                                             "clicks and pastes are not sent."));
        return input;
    }

    Display* xtest() {
        Display* d = connection();
        return d && hasXTest ? d : nullptr;
    }

    // Nothing on this connection selects events, but MappingNotify arrives
    // regardless; without reading them they would pile up for the whole run.
    void drainEvents() {
        while (XPending(input) > 0) {
            XEvent e;
            XNextEvent(input, &e);
            if (e.type == MappingNotify) XRefreshKeyboardMapping(&e.xmapping);
        }
    }

    KeyCode keycodeForV() {
        const KeyboardMap map(input);
        if (!map.valid()) return 0;
        if (const int code = map.unshifted(XK_v)) return static_cast<KeyCode>(code);
        // No key types a plain v in this layout (a non-Latin first group, an
        // odd keymap): lend one an empty keycode, as long as the paste needs it.
        scratchKey = 0;
        const int spare = map.spare();
        if (!spare) return 0;
        scratchSaved = map.row(spare);
        scratchPer = map.perKeycode();
        KeySym v[] = {XK_v, XK_V};
        XChangeKeyboardMapping(input, spare, 2, v, 1);
        scratchKey = spare;
        return static_cast<KeyCode>(spare);
    }

    void restoreScratchKey() {
        scratchRestore.stop();
        if (!scratchKey || !input) return;
        XChangeKeyboardMapping(input, scratchKey, scratchPer, scratchSaved.data(), 1);
        XFlush(input);
        scratchKey = 0;
    }
};

QString X11Desktop::displayProblem() {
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

X11Desktop::X11Desktop() : d_(std::make_unique<Private>()) {
    if (qtDisplay() && !d_->watchPresses())
        warn(QCoreApplication::translate(
            "rd::X11Desktop", "Replydeck: the X server has no XInput 2; the buttons are looked at "
                              "only every 100 ms, and a quick click into the chat program may be "
                              "missed."));
    watchMonitors();
    d_->scratchRestore.setSingleShot(true);
    d_->scratchRestore.setInterval(scratchKeyHoldMs);
    Private* d = d_.get();
    QObject::connect(&d_->scratchRestore, &QTimer::timeout, &d_->scratchRestore,
                     [d] { d->restoreScratchKey(); });
}

X11Desktop::~X11Desktop() = default;

QPoint X11Desktop::cursorPos() {
    if (Display* d = d_->connection())
        if (const auto p = queryPointer(d)) return p->pos;
    return QCursor::pos();
}

QPoint X11Desktop::followPointer() {
    Private& d = *d_;
    if (!d.pressWatch) return cursorPos(); // no raw motion to wait for
    if (d.resting) {
        if (!d.motionSeen && ++d.restCalls < restLookCalls) return d.followed;
        d.restCalls = 0;
        const QPoint p = cursorPos();
        if (p == d.followed && !d.motionSeen) return p;
        d.resting = false;
        d.stillCalls = 0;
        if (d.rawMotionSelected) d.selectRoot(false);
        d.followed = p;
        return p;
    }
    const QPoint p = cursorPos();
    if (p != d.followed) {
        d.followed = p;
        d.stillCalls = 0;
    } else if (++d.stillCalls >= stillCallsBeforeRest) {
        d.resting = true;
        d.motionSeen = false;
        d.selectRoot(true);
        // The next call looks once more: a move made before the server took
        // the selection sends no raw motion.
        d.restCalls = restLookCalls - 1;
    }
    return p;
}

void X11Desktop::ignorePointerMotion(QWidget* window) {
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

void X11Desktop::setCursorPos(int x, int y) {
    Display* d = d_->connection();
    if (!d) {
        QCursor::setPos(x, y);
        return;
    }
    XWarpPointer(d, 0, XDefaultRootWindow(d), 0, 0, 0, 0, x, y);
    XFlush(d);
}

void X11Desktop::leftClick() {
    Display* d = d_->xtest();
    if (!d) return;
    if (XTestFakeButtonEvent(d, Button1, True, CurrentTime)) {
        // Comes back as a press from the XTest pointer: not the agent's click.
        ++d_->syntheticPending;
        d_->syntheticSince.start();
        XTestFakeButtonEvent(d, Button1, False, CurrentTime);
    }
    XFlush(d);
}

bool X11Desktop::leftButtonDown() {
    Display* d = d_->connection();
    const auto p = d ? queryPointer(d) : std::nullopt;
    return p && (p->mask & Button1Mask);
}

bool X11Desktop::rightButtonDown() {
    Display* d = d_->connection();
    const auto p = d ? queryPointer(d) : std::nullopt;
    return p && (p->mask & Button3Mask);
}

void X11Desktop::watchButtons() {
    d_->presses.startWatch();
}

AgentButtons X11Desktop::agentButtons() {
    if (d_->pressWatch) return d_->presses.ask();
    return {leftButtonDown(), rightButtonDown()};
}

void X11Desktop::sendCtrlV() {
    Display* d = d_->xtest();
    if (!d) return;
    d_->drainEvents();
    const KeyCode ctrl = controlKeycode(d);
    const KeyCode v = d_->keycodeForV();
    if (!ctrl || !v) {
        warn(QCoreApplication::translate("rd::X11Desktop",
                                         "Replydeck: the keyboard map has no %1 key; the paste "
                                         "is not sent.")
                 .arg(ctrl ? QStringLiteral("V") : QStringLiteral("Ctrl")));
        return;
    }
    {
        HeldKeys keys(d);
        if (keys.press(ctrl)) keys.press(v);
    }
    if (d_->scratchKey == v) d_->scratchRestore.start();
}

void X11Desktop::clipboardClear() {
    if (qGuiApp) QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
}

void X11Desktop::clipboardSetText(const QString& text) {
    if (qGuiApp) QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

bool X11Desktop::ownWindowAt(int x, int y) {
    Display* d = qtDisplay();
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

void X11Desktop::sync() {
    if (Display* qt = qtDisplay()) XSync(qt, False);
    if (Display* d = d_->connection()) {
        XSync(d, False);
        d_->drainEvents();
    }
}

bool X11Desktop::previousInstance() {
    if (d_->previous) return *d_->previous;
    auto lock = std::make_unique<QLockFile>(instanceLockFile());
    // Staleness is decided by the holder's pid alone, never by the lock's age:
    // a copy that has run for a week still holds it.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        d_->lock = std::move(lock);
        d_->previous = false;
    } else if (lock->error() == QLockFile::LockFailedError) {
        d_->previous = true;
    } else {
        // An unwritable runtime folder must not keep the agent from working.
        warn(QCoreApplication::translate("rd::X11Desktop",
                                         "Replydeck: cannot create the lock file in %1.")
                 .arg(QFileInfo(lock->fileName()).path()));
        d_->previous = false;
    }
    return *d_->previous;
}

double X11Desktop::screenWidthTwips() {
    QScreen* s = primaryScreen();
    return s ? s->geometry().width() * s->devicePixelRatio() * twipsPerPixel(s, true) : 0.0;
}

double X11Desktop::screenHeightTwips() {
    QScreen* s = primaryScreen();
    return s ? s->geometry().height() * s->devicePixelRatio() * twipsPerPixel(s, false) : 0.0;
}

double X11Desktop::twipsPerPixelX() {
    return twipsPerPixel(primaryScreen(), true);
}

double X11Desktop::twipsPerPixelY() {
    return twipsPerPixel(primaryScreen(), false);
}

double X11Desktop::random() {
    // The top 53 bits as a fraction: exactly representable, never 1.0
    // (uniform_real_distribution can round up to 1.0 in libstdc++).
    return static_cast<double>(d_->rng() >> 11) * 0x1.0p-53;
}

void X11Desktop::prepareFloatingWindow(QWidget* window) {
    Display* d = qtDisplay();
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

QList<QRect> X11Desktop::monitors() {
    QList<QRect> list;
    if (!qGuiApp) return list;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary) list.append(primary->geometry());
    for (QScreen* s : QGuiApplication::screens())
        if (s != primary) list.append(s->geometry());
    return list;
}

void X11Desktop::watchMonitors() {
    if (!qGuiApp) return;
    d_->monitorsSettled.setSingleShot(true);
    d_->monitorsSettled.setInterval(0);
    QObject::connect(&d_->monitorsSettled, &QTimer::timeout, &d_->monitorsSettled, [this] {
        if (monitorsChanged) monitorsChanged();
    });
    QTimer* settled = &d_->monitorsSettled;
    const auto watch = [settled](QScreen* s) {
        QObject::connect(s, &QScreen::geometryChanged, settled, [settled] { settled->start(); });
    };
    for (QScreen* s : QGuiApplication::screens())
        watch(s);
    QObject::connect(qGuiApp, &QGuiApplication::screenAdded, settled, [settled, watch](QScreen* s) {
        watch(s);
        settled->start();
    });
    QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, settled,
                     [settled] { settled->start(); });
    QObject::connect(qGuiApp, &QGuiApplication::primaryScreenChanged, settled,
                     [settled] { settled->start(); });
}

bool X11Desktop::setWindowShape(QWidget* window, const QRegion& devicePixels) {
    Display* d = qtDisplay();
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

quint64 X11Desktop::focusedWindow() {
    Display* d = d_->connection();
    if (!d) return 0;
    if (const Window active = rootWindowProperty(d, "_NET_ACTIVE_WINDOW")) return active;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    return focus == PointerRoot ? 0 : focus;
}

bool X11Desktop::focusIn(quint64 id) {
    Display* d = d_->connection();
    if (!d || !id) return false;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    const Window root = XDefaultRootWindow(d);
    TrapErrors trap(d); // a window may go away while we walk up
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
    Display* d = d_->connection();
    if (!d || !id) return {};
    TrapErrors trap(d);
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, static_cast<Window>(id), &a)) return {};
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(d, static_cast<Window>(id), XDefaultRootWindow(d), 0, 0, &x, &y, &child);
    if (trap.failed()) return {};
    return QRect(x, y, a.width, a.height);
}

bool X11Desktop::grabHotkey(const QKeySequence& keys, std::function<void()> pressed,
                            QString* reason) {
    ungrabHotkey();
    auto fail = [reason](const QString& why) {
        if (reason) *reason = why;
        return false;
    };
    if (keys.count() != 1)
        return fail(QCoreApplication::translate("rd::X11Desktop", "it is not one key combination"));
    const QKeyCombination combo = keys[0];
    const KeySym sym = keysymOf(combo.key());
    if (sym == NoSymbol)
        return fail(
            QCoreApplication::translate("rd::X11Desktop", "this program cannot grab that key"));

    if (!d_->hotkey) {
        Display* qt = qtDisplay();
        if (!qt)
            return fail(QCoreApplication::translate("rd::X11Desktop", "there is no X display"));
        d_->hotkey = XOpenDisplay(XDisplayString(qt));
        if (!d_->hotkey)
            return fail(
                QCoreApplication::translate("rd::X11Desktop", "the X display cannot be opened"));
        Private* p = d_.get();
        d_->hotkeyReader =
            std::make_unique<QSocketNotifier>(ConnectionNumber(d_->hotkey), QSocketNotifier::Read);
        QObject::connect(d_->hotkeyReader.get(), &QSocketNotifier::activated,
                         d_->hotkeyReader.get(), [p] { p->readHotkeyEvents(); });
    }
    Display* d = d_->hotkey;
    const KeyCode code = XKeysymToKeycode(d, sym);
    if (!code)
        return fail(QCoreApplication::translate("rd::X11Desktop", "the keyboard has no such key"));

    unsigned int mods = 0;
    const Qt::KeyboardModifiers m = combo.keyboardModifiers();
    if (m & Qt::ControlModifier) mods |= ControlMask;
    if (m & Qt::ShiftModifier) mods |= ShiftMask;
    if (m & Qt::AltModifier) mods |= Mod1Mask;
    if (m & Qt::MetaModifier) mods |= Mod4Mask;

    d_->hotkeyCode = code;
    d_->hotkeyMods = mods;
    d_->hotkeyIgnored = LockMask | numLockMask(d);
    const Window root = XDefaultRootWindow(d);
    bool taken = false;
    {
        TrapErrors trap(d);
        for (const unsigned int extra : d_->lockStates())
            XGrabKey(d, code, mods | extra, root, False, GrabModeAsync, GrabModeAsync);
        taken = trap.failed();
    }
    if (taken) {
        d_->releaseHotkey(); // the combinations that did succeed
        return fail(QCoreApplication::translate("rd::X11Desktop", "another program holds it"));
    }
    d_->hotkeyPressed = std::move(pressed);
    XFlush(d);
    return true;
}

void X11Desktop::ungrabHotkey() {
    d_->releaseHotkey();
}

} // namespace rd
