#include "platform/win/windesktop.h"

#include "platform/runtime.h"
#include "platform/win/winhotkey.h"
#include "platform/win/winwindows.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLockFile>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <optional>
#include <random>

#include <windows.h>

namespace rd {

namespace {

void warn(const QString& text) {
    qWarning("%s", qPrintable(text));
}

// Marks the input this program sends, so that the mouse hook knows its own
// clicks from other programs' injected ones (remote desktops, tablets).
const ULONG_PTR ourInput = 0x52447264; // "RDrd"

// How long a click the program sent itself may take to come back through the
// hook.
constexpr qint64 syntheticPressMs = 1000;

double twipsPerPixel(QScreen* screen, bool horizontal) {
    if (!screen) return 15.0;
    const double dpi =
        (horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY()) *
        screen->devicePixelRatio();
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

QScreen* primaryScreen() {
    return qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
}

INPUT key(WORD vk, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    in.ki.dwExtraInfo = ourInput;
    return in;
}

INPUT button(DWORD flag) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flag;
    in.mi.dwExtraInfo = ourInput;
    return in;
}

} // namespace

struct WinDesktop::Private {
    std::unique_ptr<QLockFile> lock;
    std::optional<bool> previous;
    std::mt19937_64 rng{
        static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count())};
    QTimer monitorsSettled;

    // Every press of the desktop, seen by a low-level mouse hook on this
    // thread. The hook knows at once whether the press goes to one of our
    // windows, so each press is reported with its owner right behind it.
    PressRecorder presses;
    HHOOK hook = nullptr;
    int syntheticPending = 0;
    std::chrono::steady_clock::time_point syntheticSince;

    win::Hotkey hotkey;

    // The hook procedure has no parameter of its own: it finds the one
    // desktop of the process here.
    static Private* hooked;

    static LRESULT CALLBACK mouseHook(int code, WPARAM message, LPARAM data) {
        if (code == HC_ACTION && hooked)
            hooked->press(UINT(message), *reinterpret_cast<const MSLLHOOKSTRUCT*>(data));
        return CallNextHookEx(nullptr, code, message, data);
    }

    void press(UINT message, const MSLLHOOKSTRUCT& m) {
        int which = 0;
        bool down = false;
        switch (message) {
        case WM_LBUTTONDOWN:
            which = PressRecorder::LeftButton;
            down = true;
            break;
        case WM_RBUTTONDOWN:
            which = PressRecorder::RightButton;
            down = true;
            break;
        case WM_LBUTTONUP:
            which = PressRecorder::LeftButton;
            break;
        case WM_RBUTTONUP:
            which = PressRecorder::RightButton;
            break;
        default:
            return;
        }
        if (!down) {
            presses.rawRelease(which);
            return;
        }
        bool synthetic = false;
        if ((m.flags & LLMHF_INJECTED) && which == PressRecorder::LeftButton &&
            syntheticPending > 0) {
            const auto age = std::chrono::steady_clock::now() - syntheticSince;
            synthetic =
                m.dwExtraInfo == ourInput || age < std::chrono::milliseconds(syntheticPressMs);
            --syntheticPending;
        }
        presses.rawPress(m.time, which, synthetic);
        if (win::ownWindowAt(m.pt.x, m.pt.y)) presses.ownPress(m.time, which);
    }

    bool watchPresses() {
        hook = SetWindowsHookExW(WH_MOUSE_LL, mouseHook, GetModuleHandleW(nullptr), 0);
        if (hook) hooked = this;
        return hook;
    }

    ~Private() {
        if (hook) UnhookWindowsHookEx(hook);
        if (hooked == this) hooked = nullptr;
    }
};

WinDesktop::Private* WinDesktop::Private::hooked = nullptr;

WinDesktop::WinDesktop() : d_(std::make_unique<Private>()) {
    if (qGuiApp && QGuiApplication::platformName() == QLatin1String("windows") &&
        !d_->watchPresses())
        warn(QCoreApplication::translate(
            "rd::WinDesktop", "Replydeck: cannot watch the mouse buttons; they are looked at only "
                              "every 100 ms, and a quick click into the chat program may be "
                              "missed."));
    watchMonitors();
}

WinDesktop::~WinDesktop() = default;

QPoint WinDesktop::cursorPos() {
    POINT p{};
    GetCursorPos(&p);
    return QPoint(p.x, p.y);
}

void WinDesktop::setCursorPos(int x, int y) {
    SetCursorPos(x, y);
}

QPoint WinDesktop::followPointer() {
    // Costs no round trip on Windows: the position is read from shared memory.
    return cursorPos();
}

void WinDesktop::ignorePointerMotion(QWidget*) {
    // Windows sends a window's motion only to that window, and none while
    // the pointer rests: nothing to turn off.
}

void WinDesktop::leftClick() {
    INPUT in[] = {button(MOUSEEVENTF_LEFTDOWN), button(MOUSEEVENTF_LEFTUP)};
    if (SendInput(2, in, sizeof(INPUT)) == 2 && d_->hook) {
        ++d_->syntheticPending;
        d_->syntheticSince = std::chrono::steady_clock::now();
    }
}

bool WinDesktop::leftButtonDown() {
    const int vk = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    return GetAsyncKeyState(vk) & 0x8000;
}

bool WinDesktop::rightButtonDown() {
    const int vk = GetSystemMetrics(SM_SWAPBUTTON) ? VK_LBUTTON : VK_RBUTTON;
    return GetAsyncKeyState(vk) & 0x8000;
}

void WinDesktop::watchButtons() {
    d_->presses.startWatch();
}

AgentButtons WinDesktop::agentButtons() {
    if (d_->hook) return d_->presses.ask();
    return {leftButtonDown(), rightButtonDown()};
}

void WinDesktop::sendCtrlV() {
    // Virtual keys, not characters: Ctrl+V is the same key in every layout.
    // One SendInput call, so no other input falls between the four events.
    INPUT in[] = {key(VK_CONTROL, false), key('V', false), key('V', true), key(VK_CONTROL, true)};
    if (SendInput(4, in, sizeof(INPUT)) != 4)
        warn(QCoreApplication::translate("rd::WinDesktop",
                                         "Replydeck: Windows refused the paste keystroke (another "
                                         "program with higher rights has the keyboard)."));
}

void WinDesktop::clipboardClear() {
    if (qGuiApp) QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
}

void WinDesktop::clipboardSetText(const QString& text) {
    if (qGuiApp) QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

bool WinDesktop::ownWindowAt(int x, int y) {
    return win::ownWindowAt(x, y);
}

void WinDesktop::sync() {
    // Window changes take effect inside the user32 calls that make them.
}

bool WinDesktop::previousInstance() {
    if (d_->previous) return *d_->previous;
    auto lock = std::make_unique<QLockFile>(instanceLockFile());
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        d_->lock = std::move(lock);
        d_->previous = false;
    } else if (lock->error() == QLockFile::LockFailedError) {
        d_->previous = true;
    } else {
        warn(QCoreApplication::translate("rd::WinDesktop",
                                         "Replydeck: cannot create the lock file in %1.")
                 .arg(QFileInfo(lock->fileName()).path()));
        d_->previous = false;
    }
    return *d_->previous;
}

double WinDesktop::screenWidthTwips() {
    QScreen* s = primaryScreen();
    return s ? s->geometry().width() * s->devicePixelRatio() * twipsPerPixel(s, true) : 0.0;
}

double WinDesktop::screenHeightTwips() {
    QScreen* s = primaryScreen();
    return s ? s->geometry().height() * s->devicePixelRatio() * twipsPerPixel(s, false) : 0.0;
}

double WinDesktop::twipsPerPixelX() {
    return twipsPerPixel(primaryScreen(), true);
}

double WinDesktop::twipsPerPixelY() {
    return twipsPerPixel(primaryScreen(), false);
}

double WinDesktop::random() {
    return static_cast<double>(d_->rng() >> 11) * 0x1.0p-53;
}

void WinDesktop::prepareFloatingWindow(QWidget* window) {
    win::prepareFloating(window);
}

WindowList WinDesktop::windowList() {
    return win::windowList();
}

void WinDesktop::activateWindow(quint64 id) {
    win::activate(id);
}

QList<QRect> WinDesktop::monitors() {
    QList<QRect> list;
    if (!qGuiApp) return list;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary) list.append(primary->geometry());
    for (QScreen* s : QGuiApplication::screens())
        if (s != primary) list.append(s->geometry());
    return list;
}

void WinDesktop::watchMonitors() {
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

bool WinDesktop::setWindowShape(QWidget* window, const QRegion& devicePixels) {
    return win::setShape(window, devicePixels);
}

quint64 WinDesktop::focusedWindow() {
    return win::foreground();
}

bool WinDesktop::focusIn(quint64 id) {
    return win::focusIn(id);
}

QRect WinDesktop::windowRect(quint64 id) {
    return win::windowRect(id);
}

bool WinDesktop::grabHotkey(const QKeySequence& keys, std::function<void()> pressed,
                            QString* reason) {
    return d_->hotkey.grab(keys, std::move(pressed), reason);
}

void WinDesktop::ungrabHotkey() {
    d_->hotkey.release();
}

} // namespace rd
