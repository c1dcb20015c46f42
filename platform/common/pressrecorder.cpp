/*
 * Tracks the left and right buttons in two State records, fed in order by the raw press stream. A
 * raw press marks its button pending. An ownPress with the same time settles it as ours, and any
 * other later event settles it as elsewhere, which sets pressedSince unless the press was
 * synthetic. startWatch forgets earlier presses and marks a held own press as the starter. ask
 * settles what is still pending, reports which buttons count, and clears pressedSince.
 */
#include "platform/common/pressrecorder.h"

namespace rd {

int PressRecorder::index(int button) {
    if (button == LeftButton) return 0;
    if (button == RightButton) return 1;
    return -1;
}

// Only a pending press is decided. A press already settled keeps its owner, so settling it a
// second time does nothing.
void PressRecorder::settle(State& s, bool own) {
    if (!s.pending) return;
    s.pending = false;
    s.own = own;
    s.starter = false;
    if (!own && !s.synthetic) s.pressedSince = true;
}

void PressRecorder::rawPress(quint32 time, int button, bool synthetic) {
    const int i = index(button);
    if (i < 0) return;
    // Another press cannot be ours any more: the one of ours follows its raw
    // press directly.
    for (State& s : buttons_)
        settle(s, false);
    State& s = buttons_[size_t(i)];
    s.down = true;
    s.pending = true;
    s.synthetic = synthetic;
    s.own = false;
    s.starter = false;
    s.time = time;
}

void PressRecorder::ownPress(quint32 time, int button) {
    const int i = index(button);
    if (i < 0) return;
    State& s = buttons_[size_t(i)];
    // The times must match. An ownPress that carries a different time leaves the press pending, so
    // it is later settled as a press elsewhere.
    if (s.pending && s.time == time) settle(s, true);
}

void PressRecorder::rawRelease(int button) {
    const int i = index(button);
    if (i < 0) return;
    State& s = buttons_[size_t(i)];
    settle(s, false);
    s.down = false;
    s.starter = false;
    s.synthetic = false;
}

void PressRecorder::startWatch() {
    for (State& s : buttons_) {
        // Called from the press handler of our window: a press still open is
        // the one being handled.
        settle(s, true);
        s.pressedSince = false;
        s.starter = s.down && s.own;
    }
}

bool PressRecorder::counts(const State& s) const {
    if (s.pressedSince) return true;
    if (!s.down || s.synthetic) return false;
    // For example, after startWatch a held press that was not ours still counts. An own press that
    // did not start the wait does not count.
    return !s.own || s.starter;
}

AgentButtons PressRecorder::ask() {
    for (State& s : buttons_)
        settle(s, false);
    const AgentButtons result{counts(buttons_[0]), counts(buttons_[1])};
    for (State& s : buttons_)
        s.pressedSince = false;
    return result;
}

bool PressRecorder::down(int button) const {
    const int i = index(button);
    return i >= 0 && buttons_[size_t(i)].down;
}

} // namespace rd
