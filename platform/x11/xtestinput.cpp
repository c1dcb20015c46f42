#include "platform/x11/xtestinput.h"

#include "platform/x11/connection.h"

#include <QCoreApplication>

#include "platform/x11/xlib.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace rd::x11 {

namespace {

// A paste must still work after the scratch key for V has been handed back,
// so the scratch mapping outlives the keystroke: toolkits that re-read the
// keymap from the server when they process the mapping change (Qt does) would
// otherwise see the key already unmapped and drop the V.
constexpr int scratchKeyHoldMs = 1000;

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

} // namespace

XTestInput::XTestInput(Connection& connection, std::function<void()> clickSent)
    : connection_(connection), clickSent_(std::move(clickSent)) {
    scratchRestore_.setSingleShot(true);
    scratchRestore_.setInterval(scratchKeyHoldMs);
    QObject::connect(&scratchRestore_, &QTimer::timeout, &scratchRestore_,
                     [this] { restoreScratchKey(); });
}

XTestInput::~XTestInput() {
    restoreScratchKey();
}

void XTestInput::leftClick() {
    Display* d = connection_.xtest();
    if (!d) return;
    if (XTestFakeButtonEvent(d, Button1, True, CurrentTime)) {
        // Comes back as a press from the XTest pointer: not the agent's click.
        if (clickSent_) clickSent_();
        XTestFakeButtonEvent(d, Button1, False, CurrentTime);
    }
    XFlush(d);
}

void XTestInput::sendCtrlV() {
    Display* d = connection_.xtest();
    if (!d) return;
    connection_.drainEvents();
    const KeyCode ctrl = controlKeycode(d);
    const KeyCode v = keycodeForV();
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
    if (scratchKey_ == v) scratchRestore_.start();
}

unsigned char XTestInput::keycodeForV() {
    Display* d = connection_.get();
    const KeyboardMap map(d);
    if (!map.valid()) return 0;
    if (const int code = map.unshifted(XK_v)) return static_cast<KeyCode>(code);
    // No key types a plain v in this layout (a non-Latin first group, an
    // odd keymap): lend one an empty keycode, as long as the paste needs it.
    scratchKey_ = 0;
    const int spare = map.spare();
    if (!spare) return 0;
    scratchSaved_ = map.row(spare);
    scratchPer_ = map.perKeycode();
    KeySym v[] = {XK_v, XK_V};
    XChangeKeyboardMapping(d, spare, 2, v, 1);
    scratchKey_ = spare;
    return static_cast<KeyCode>(spare);
}

void XTestInput::restoreScratchKey() {
    scratchRestore_.stop();
    if (!scratchKey_) return;
    Display* d = connection_.get();
    if (!d) return;
    XChangeKeyboardMapping(d, scratchKey_, scratchPer_, scratchSaved_.data(), 1);
    XFlush(d);
    scratchKey_ = 0;
}

} // namespace rd::x11
