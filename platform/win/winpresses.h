#pragma once

#include "platform/common/pressrecorder.h"

namespace rd::win {

// Every press of the desktop's left and right buttons, seen by a low-level
// mouse hook (WH_MOUSE_LL) on the thread that creates it. The hook knows at
// once whether a press goes to one of our windows, and Windows marks input
// that a program sent (LLMHF_INJECTED), so our own clicks are told apart too.
class Presses {
public:
    Presses();
    ~Presses();
    Presses(const Presses&) = delete;
    Presses& operator=(const Presses&) = delete;

    // False when the hook could not be installed (then the buttons are only
    // looked at when asked).
    bool watching() const { return hook_ != nullptr; }
    void startWatch() { recorder_.startWatch(); }
    AgentButtons ask();
    // Called right after this program sent a click of its own.
    void clickSent();

    // The hook's work for one mouse message; public for the hook procedure.
    void seen(unsigned int message, long x, long y, unsigned long flags, unsigned long time,
              quintptr extraInfo);

private:
    PressRecorder recorder_;
    void* hook_ = nullptr; // HHOOK
    int syntheticPending_ = 0;
    qint64 syntheticSince_ = 0; // ms, steady clock
};

// The mark on the input this program sends (SendInput's dwExtraInfo).
constexpr quintptr OurInput = 0x52447264; // "RDrd"

} // namespace rd::win
