#include "platform/x11/hotkey.h"

#include <QCoreApplication>
#include <QTimer>

#include "platform/x11/xlib.h"

#include <X11/keysym.h>

namespace rd::x11 {

namespace {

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

} // namespace

Hotkey::~Hotkey() {
    release();
    reader_.reset();
    if (display_) XCloseDisplay(display_);
}

bool Hotkey::grab(const QKeySequence& keys, std::function<void()> pressed, QString* reason) {
    release();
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

    if (!display_) {
        Display* qt = qtDisplay();
        if (!qt)
            return fail(QCoreApplication::translate("rd::X11Desktop", "there is no X display"));
        display_ = XOpenDisplay(XDisplayString(qt));
        if (!display_)
            return fail(
                QCoreApplication::translate("rd::X11Desktop", "the X display cannot be opened"));
        reader_ =
            std::make_unique<QSocketNotifier>(ConnectionNumber(display_), QSocketNotifier::Read);
        QObject::connect(reader_.get(), &QSocketNotifier::activated, reader_.get(),
                         [this] { readEvents(); });
    }
    Display* d = display_;
    const KeyCode code = XKeysymToKeycode(d, sym);
    if (!code)
        return fail(QCoreApplication::translate("rd::X11Desktop", "the keyboard has no such key"));

    unsigned int mods = 0;
    const Qt::KeyboardModifiers m = combo.keyboardModifiers();
    if (m & Qt::ControlModifier) mods |= ControlMask;
    if (m & Qt::ShiftModifier) mods |= ShiftMask;
    if (m & Qt::AltModifier) mods |= Mod1Mask;
    if (m & Qt::MetaModifier) mods |= Mod4Mask;

    code_ = code;
    mods_ = mods;
    ignored_ = LockMask | numLockMask(d);
    const Window root = XDefaultRootWindow(d);
    bool taken = false;
    {
        TrapErrors trap(d);
        for (const unsigned int extra : lockStates())
            XGrabKey(d, code, mods | extra, root, False, GrabModeAsync, GrabModeAsync);
        taken = trap.failed();
    }
    if (taken) {
        release(); // the combinations that did succeed
        return fail(QCoreApplication::translate("rd::X11Desktop", "another program holds it"));
    }
    pressed_ = std::move(pressed);
    XFlush(d);
    return true;
}

// The four states of Caps Lock and Num Lock that a grab must cover.
std::vector<unsigned int> Hotkey::lockStates() const {
    std::vector<unsigned int> out{0, LockMask};
    if (ignored_ & ~LockMask) {
        const unsigned int num = ignored_ & ~LockMask;
        out.push_back(num);
        out.push_back(num | LockMask);
    }
    return out;
}

void Hotkey::release() {
    if (!display_ || !code_) return;
    const Window root = XDefaultRootWindow(display_);
    for (const unsigned int extra : lockStates())
        XUngrabKey(display_, code_, mods_ | extra, root);
    XFlush(display_);
    code_ = 0;
    pressed_ = nullptr;
}

void Hotkey::readEvents() {
    bool pressed = false;
    while (XPending(display_) > 0) {
        XEvent e;
        XNextEvent(display_, &e);
        if (e.type == MappingNotify) XRefreshKeyboardMapping(&e.xmapping);
        if (e.type == KeyPress && e.xkey.keycode == code_ &&
            (e.xkey.state & ~ignored_ & 0xff) == mods_)
            pressed = true;
    }
    // Key repeat while the combination is held gives one open, not many.
    if (pressed && pressed_) {
        auto run = pressed_;
        QTimer::singleShot(0, qApp, run);
    }
}

} // namespace rd::x11
