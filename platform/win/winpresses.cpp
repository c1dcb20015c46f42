#include "platform/win/winpresses.h"

#include "platform/win/winwindows.h"

#include <QCoreApplication>

#include <chrono>

#include <windows.h>

namespace rd::win {

namespace {

// How long a click the program sent itself may take to come back through
// the hook.
constexpr qint64 syntheticPressMs = 1000;

qint64 nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The hook procedure has no parameter of its own: it finds the one watcher
// of the process here (the desktop exists once per run).
Presses* hooked = nullptr;

LRESULT CALLBACK mouseHook(int code, WPARAM message, LPARAM data) {
    if (code == HC_ACTION && hooked) {
        const auto* m = reinterpret_cast<const MSLLHOOKSTRUCT*>(data);
        hooked->seen(UINT(message), m->pt.x, m->pt.y, m->flags, m->time, m->dwExtraInfo);
    }
    return CallNextHookEx(nullptr, code, message, data);
}

} // namespace

Presses::Presses() {
    // Only in a program with a Windows event loop: the hook runs inside it.
    if (!QCoreApplication::instance() || hooked) return;
    hook_ = SetWindowsHookExW(WH_MOUSE_LL, mouseHook, GetModuleHandleW(nullptr), 0);
    if (hook_) hooked = this;
}

Presses::~Presses() {
    if (hook_) UnhookWindowsHookEx(static_cast<HHOOK>(hook_));
    if (hooked == this) hooked = nullptr;
}

AgentButtons Presses::ask() {
    if (hook_) return recorder_.ask();
    const bool swapped = GetSystemMetrics(SM_SWAPBUTTON);
    return {(GetAsyncKeyState(swapped ? VK_RBUTTON : VK_LBUTTON) & 0x8000) != 0,
            (GetAsyncKeyState(swapped ? VK_LBUTTON : VK_RBUTTON) & 0x8000) != 0};
}

void Presses::clickSent() {
    if (!hook_) return;
    ++syntheticPending_;
    syntheticSince_ = nowMs();
}

void Presses::seen(unsigned int message, long x, long y, unsigned long flags, unsigned long time,
                   quintptr extraInfo) {
    int button = 0;
    bool down = false;
    switch (message) {
    case WM_LBUTTONDOWN:
        button = PressRecorder::LeftButton;
        down = true;
        break;
    case WM_RBUTTONDOWN:
        button = PressRecorder::RightButton;
        down = true;
        break;
    case WM_LBUTTONUP:
        button = PressRecorder::LeftButton;
        break;
    case WM_RBUTTONUP:
        button = PressRecorder::RightButton;
        break;
    default:
        return;
    }
    if (!down) {
        recorder_.rawRelease(button);
        return;
    }
    // Windows flags every press a program sent; ours carry our mark as well.
    // An injected press from elsewhere (a remote desktop) is the agent's.
    bool synthetic = false;
    if ((flags & LLMHF_INJECTED) && button == PressRecorder::LeftButton && syntheticPending_ > 0) {
        synthetic = extraInfo == OurInput || nowMs() - syntheticSince_ < syntheticPressMs;
        --syntheticPending_;
    }
    const auto t = static_cast<quint32>(time);
    recorder_.rawPress(t, button, synthetic);
    // The hook runs before the press is delivered: where it goes is known now.
    if (ownWindowAt(int(x), int(y))) recorder_.ownPress(t, button);
}

} // namespace rd::win
