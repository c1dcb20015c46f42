#include "platform/win/windesktop.h"

#include "platform/win/winwindows.h"

#include <QCoreApplication>
#include <QWidget>

#include <windows.h>

namespace rd {

namespace {

INPUT key(WORD vk, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    in.ki.dwExtraInfo = win::OurInput;
    return in;
}

INPUT button(DWORD flag) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flag;
    in.mi.dwExtraInfo = win::OurInput;
    return in;
}

} // namespace

std::unique_ptr<Desktop> makeDesktop() {
    return std::make_unique<WinDesktop>();
}

QString desktopProblem() {
    // Windows always has its desktop; Qt's own platform choice is respected.
    return QString();
}

WinDesktop::WinDesktop() {
    if (QCoreApplication::instance() && !presses_.watching())
        qWarning("%s",
                 qPrintable(QCoreApplication::translate(
                     "rd::WinDesktop",
                     "Replydeck: cannot watch the mouse buttons; they are looked at only "
                     "every 100 ms, and a quick click into the chat program may be missed.")));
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
    // No round trip on Windows: the position is read from shared memory.
    return cursorPos();
}

void WinDesktop::ignorePointerMotion(QWidget*) {
    // Windows sends a window's motion only to that window, and none while the
    // pointer rests: nothing to turn off.
}

bool WinDesktop::wakeOnPointerMotion(std::function<void()>) {
    // Reading the position costs no round trip here: the follower polls.
    return false;
}

void WinDesktop::moveFollower(QWidget* window, QPoint topLeft) {
    // Qt moves it with one SetWindowPos; there are no hints to write here.
    window->move(topLeft);
}

void WinDesktop::releaseFollower(QWidget*) {}

void WinDesktop::leftClick() {
    INPUT in[] = {button(MOUSEEVENTF_LEFTDOWN), button(MOUSEEVENTF_LEFTUP)};
    if (SendInput(2, in, sizeof(INPUT)) == 2) presses_.clickSent();
}

void WinDesktop::sendCtrlV() {
    // Virtual keys, not characters: Ctrl+V is the same key in every layout.
    // One SendInput call, so that no other input falls between the four.
    INPUT in[] = {key(VK_CONTROL, false), key('V', false), key('V', true), key(VK_CONTROL, true)};
    if (SendInput(4, in, sizeof(INPUT)) != 4)
        qWarning("%s", qPrintable(QCoreApplication::translate(
                           "rd::WinDesktop", "Replydeck: Windows refused the paste keystroke (a "
                                             "program with higher rights has the keyboard).")));
}

void WinDesktop::sync() {
    // Window changes take effect inside the user32 calls that make them.
}

void WinDesktop::watchButtons() {
    presses_.startWatch();
}

AgentButtons WinDesktop::agentButtons() {
    return presses_.ask();
}

WindowList WinDesktop::windowList() {
    return win::windowList();
}

void WinDesktop::activateWindow(quint64 id) {
    win::activate(id);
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

bool WinDesktop::ownWindowAt(int x, int y) {
    return win::ownWindowAt(x, y);
}

void WinDesktop::prepareFloatingWindow(QWidget* window) {
    win::prepareFloating(window);
}

bool WinDesktop::setWindowShape(QWidget* window, const QRegion& devicePixels) {
    return win::setShape(window, devicePixels);
}

bool WinDesktop::grabHotkey(const QKeySequence& keys, std::function<void()> pressed,
                            QString* reason) {
    return hotkey_.grab(keys, std::move(pressed), reason);
}

void WinDesktop::ungrabHotkey() {
    hotkey_.release();
}

} // namespace rd
