#pragma once

#include <QtGlobal>

#include <array>

namespace rd {

// The agent's left and right buttons as a waiting send sees them.
struct AgentButtons {
    bool left = false;
    bool right = false;
    bool operator==(const AgentButtons&) const = default;
};

// Remembers every press of the left and right mouse buttons on the desktop,
// so that a question asked every 100 ms sees a tap that was pressed and
// released between two questions, and tells presses on this program's own
// windows from presses elsewhere.
//
// It is fed the press stream of one X connection in order: every press
// anywhere (rawPress), the same press once more if it went to one of our
// windows (ownPress), and every release (rawRelease). A press whose owner is
// still open when its release, the next press or a question comes is taken as
// a press elsewhere: a press on our window reaches us right behind the raw
// one. Buttons other than left (1) and right (3) are ignored, wheel steps
// included.
class PressRecorder {
public:
    static constexpr int LeftButton = 1;
    static constexpr int RightButton = 3;

    // synthetic: a click this program sent itself (the automatic send's
    // clicks); it is never the agent's and its release is ignored too.
    void rawPress(quint32 time, int button, bool synthetic = false);
    void ownPress(quint32 time, int button);
    void rawRelease(int button);

    // A new wait: presses before now are forgotten. A press of ours still
    // held (the press on the phrase that started the wait) counts while it
    // stays held.
    void startWatch();
    // Each button: pressed elsewhere since the previous question (or
    // startWatch), or held now by such a press or by the press that started
    // the wait. Presses on our windows never count otherwise.
    AgentButtons ask();

    // For the probe and for tests: whether a button is down now.
    bool down(int button) const;

private:
    struct State {
        bool down = false;
        bool own = false;       // the press that holds it went to our window
        bool starter = false;   // ...and it is the one that started the wait
        bool pending = false;   // pressed, owner not known yet
        bool synthetic = false; // pressed by this program itself
        quint32 time = 0;
        bool pressedSince = false; // pressed elsewhere since the last question
    };
    static int index(int button);
    void settle(State& s, bool own);
    bool counts(const State& s) const;
    std::array<State, 2> buttons_{};
};

} // namespace rd
