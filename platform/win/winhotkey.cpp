/*
 * Holds one system-wide key combination with RegisterHotKey on a hidden message-only window, which
 * the first successful pass of grab creates and keeps. The window's user data points back at the
 * Hotkey, so the window procedure can hand each WM_HOTKEY to received. received drops a repeat
 * with the same message time and queues the callback on the Qt event loop. grab always calls
 * release first, so at most one combination is registered; the destructor releases it and destroys
 * the window.
 */
#include "platform/win/winhotkey.h"

#include <QCoreApplication>
#include <QTimer>

#include <windows.h>

namespace rd::win {

namespace {

// RegisterHotKey and UnregisterHotKey share this id, and the window procedure ignores a WM_HOTKEY
// with any other id.
constexpr int hotkeyId = 1;

LRESULT CALLBACK hotkeyWindowProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_HOTKEY && wParam == hotkeyId) {
        if (auto* h = reinterpret_cast<Hotkey*>(GetWindowLongPtrW(w, GWLP_USERDATA)))
            h->received(GetMessageTime());
        return 0;
    }
    return DefWindowProcW(w, message, wParam, lParam);
}

const wchar_t* windowClass() {
    static const wchar_t* name = L"ReplydeckHotkey";
    // The class is registered once per process. A class of that name that already exists also
    // counts as success; on failure windowClass returns null, and grab reports that Windows
    // refused a window.
    static const bool registered = [] {
        WNDCLASSW c{};
        c.lpfnWndProc = hotkeyWindowProc;
        c.hInstance = GetModuleHandleW(nullptr);
        c.lpszClassName = name;
        return RegisterClassW(&c) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return registered ? name : nullptr;
}

QString tr(const char* text) {
    return QCoreApplication::translate("rd::WinDesktop", text);
}

} // namespace

Hotkey::~Hotkey() {
    release();
    if (window_) DestroyWindow(static_cast<HWND>(window_));
}

unsigned int Hotkey::virtualKey(int k) {
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9))
        return unsigned(k); // the same codes as the virtual keys
    // The F keys are consecutive in both sets: Qt::Key_F5 gives VK_F1 + 4, which is VK_F5.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return unsigned(VK_F1 + (k - Qt::Key_F1));
    switch (k) {
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_Return:
        return VK_RETURN;
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Tab:
        return VK_TAB;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Pause:
        return VK_PAUSE;
    case Qt::Key_Print:
        return VK_SNAPSHOT;
    default:
        break;
    }
    // Punctuation: whichever key types that character in the current layout.
    if (k > 0x20 && k < 0x7f) {
        const SHORT scan = VkKeyScanW(static_cast<wchar_t>(k));
        // VkKeyScanW returns -1 when no key types the character; otherwise its low byte is the
        // virtual key and bit 0x0100 means Shift. A character that needs Shift therefore yields 0.
        if (scan != -1 && !(scan & 0x0100)) return unsigned(scan & 0xff);
    }
    return 0;
}

bool Hotkey::grab(const QKeySequence& keys, std::function<void()> pressed, QString* reason) {
    // Releasing first means a failed grab leaves no combination registered and no callback kept.
    release();
    auto fail = [reason](const QString& why) {
        if (reason) *reason = why;
        return false;
    };
    if (keys.count() != 1) return fail(tr("it is not one key combination"));
    const QKeyCombination combo = keys[0];
    const unsigned int vk = virtualKey(combo.key());
    if (!vk) return fail(tr("this program cannot grab that key"));
    // MOD_NOREPEAT stops repeated WM_HOTKEY messages while the keys are held.
    UINT mods = MOD_NOREPEAT;
    const Qt::KeyboardModifiers m = combo.keyboardModifiers();
    if (m & Qt::ControlModifier) mods |= MOD_CONTROL;
    if (m & Qt::ShiftModifier) mods |= MOD_SHIFT;
    if (m & Qt::AltModifier) mods |= MOD_ALT;
    if (m & Qt::MetaModifier) mods |= MOD_WIN;

    if (!window_) {
        const wchar_t* cls = windowClass();
        HWND w = cls ? CreateWindowExW(0, cls, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                       GetModuleHandleW(nullptr), nullptr)
                     : nullptr;
        if (!w) return fail(tr("Windows refused a window for it"));
        // The pointer is stored before registering, so every WM_HOTKEY finds this object; the
        // class cannot be copied, which keeps the pointer valid.
        SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        window_ = w;
    }
    if (!RegisterHotKey(static_cast<HWND>(window_), hotkeyId, mods, vk)) {
        if (GetLastError() == ERROR_HOTKEY_ALREADY_REGISTERED)
            return fail(tr("another program holds it"));
        return fail(tr("Windows refused it"));
    }
    registered_ = true;
    // The callback is kept only after a successful registration.
    pressed_ = std::move(pressed);
    return true;
}

void Hotkey::release() {
    if (registered_) UnregisterHotKey(static_cast<HWND>(window_), hotkeyId);
    registered_ = false;
    pressed_ = nullptr;
}

void Hotkey::received(long time) {
    // A second message with the same time is dropped: two messages stamped 5000 run the callback
    // once.
    if (!registered_ || !pressed_ || time == lastTime_) return;
    lastTime_ = time;
    // Run from the event loop, not from inside the window procedure.
    auto run = pressed_;
    QTimer::singleShot(0, qApp, run);
}

} // namespace rd::win
