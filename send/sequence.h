#pragma once

#include "follow/follower.h"
#include "forms/forms.h"
#include "platform/desktop.h"
#include "send/pastecheck.h"
#include "send/target.h"

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>

namespace rd {

// The timer of a window that drives one phase of a send. The sequence starts
// and stops it; a phase lives only while its timer runs, so a window that is
// unloaded (which stops its timers) ends its phase with it.
class SendTick {
public:
    SendTick() = default;
    SendTick(forms::Timer* t) : form_(t) {}
    SendTick(QTimer* t) : plain_(t) {}
    void set(bool on) const;
    bool running() const;
    // Milliseconds between ticks (at least 1).
    int interval() const;
    void setInterval(int ms) const;
    bool operator==(const SendTick& o) const { return form_ == o.form_ && plain_ == o.plain_; }

private:
    QPointer<forms::Timer> form_;
    QPointer<QTimer> plain_;
};

// Everything that puts a text into the chat program after the clipboard holds
// it: the wait for the agent's click (send mode 1), the click-paste-click at
// the target points (the automatic send and the test send), and the find
// window's paste once the focus is back. One run at a time: a send started
// while another runs takes over from it, so two runs never click or paste
// into each other; the same kind started again begins anew at its next tick.
// The windows' timers drive it, one step a tick.
class SendSequence {
public:
    enum class State {
        Idle,
        WaitingForClick, // send mode 1: the buttons are watched (the panel's TimIF)
        Pasting,         // the agent's click was seen: one paste (Tim1)
        Clicking,        // click, paste, click and the pointer back (Tim2 or TimCs)
        PastingOnFocus,  // the find window's send: a paste once the focus is back
        CheckingPaste,   // a paste was sent: waiting, on its tick, for it to be read
    };
    // Whose click-paste-click runs: a phrase marked by the sent badge, or the
    // settings window's test with its arrow marker and its own text.
    enum class Clicks { Phrase, Test };

    // One click-paste-click run.
    struct ClickRun {
        Clicks kind = Clicks::Phrase;
        SendTick tick;
        // The badge or the arrow: put at a point, shown, hidden.
        std::function<void(QPoint)> moveMark;
        std::function<void()> showMark;
        std::function<void()> hideMark;
        // Put on the clipboard before the paste; empty: the clipboard already
        // holds the phrase.
        QString text;
        // After the pointer went back (the run ended or was stopped past
        // its first click).
        std::function<void()> done;
        // The paste is checked: the send button is clicked only once the
        // chat program has read the text from the clipboard.
        bool checked = false;
        // Right after the send button was clicked.
        std::function<void()> sent;
        // The fast pace (only for a checked paste): each step follows the
        // one it needs as soon as that is done, instead of one step a tick.
        bool fast = false;
    };

    // The steps of a click run, taken one at a time in this order. SendStep
    // counts them from 1.
    enum class ClickStep {
        FocusInput,  // locate the target, the pointer saved, the input box clicked
        Paste,       // Ctrl+V
        PressSend,   // the send button clicked (a checked paste once it was read)
        PointerBack, // the pointer back where the agent left it
    };
    static constexpr std::array<ClickStep, 4> ClickSteps = {
        ClickStep::FocusInput, ClickStep::Paste, ClickStep::PressSend, ClickStep::PointerBack};

    // How long a checked paste may take to be read after the Ctrl+V is
    // due (a slow workbench takes about a second).
    static constexpr int ReadLimitMs = 1500;
    // The fast pace. After the first click its run's timer ticks every
    // FastTickMs; the Ctrl+V waits for the chat window to have the keyboard
    // for at most FocusWaitMs (one tick at least, so the click is handled
    // first); the read is awaited as long as at the classic 500 ms steps,
    // where the send button's step comes 500 ms after the Ctrl+V; the send
    // button is clicked at the read.
    static constexpr int FastTickMs = 10;
    static constexpr int FocusWaitMs = 100;
    static constexpr int FastReadWaitMs = 500 + ReadLimitMs;
    // The pointer stays on the send button this long after its click: a
    // chat program still busy with the paste handles the click only
    // afterwards, and may take a pointer already gone for a click beside
    // the button (a Qt program does).
    static constexpr int SendSettleMs = 100;

    // Clicks and pastes on desk, at the points follower gives; tell says
    // why a run was stopped.
    SendSequence(Desktop& desk, follow::Follower& follower, follow::Notify tell);
    SendSequence(const SendSequence&) = delete;
    SendSequence& operator=(const SendSequence&) = delete;

    State state() const;
    // Whether a send goes on: its steps come on timer ticks, which nothing
    // slow may hold up.
    bool busy() const { return state() != State::Idle; }

    // Send mode 1 after a press: waits on `wait` for the agent's next left
    // click, which `paste` then follows with Ctrl+V.
    void waitForClick(const SendTick& wait, const SendTick& paste);
    void waitTick();
    void pasteTick();

    // Starts the four steps at the next tick of run.tick; the same kind
    // running already starts over from its first step, unless it runs at the
    // fast pace: that one ends in moments and is left to end (begun again,
    // the chat program could take its text twice).
    void startClicks(ClickRun run);
    // A tick of the run of that kind: its next step (nothing when another
    // runs), and at the fast pace the steps after it that may follow.
    void clickTick(Clicks kind);
    // A run of that kind goes on at the fast pace.
    bool fastRun(Clicks kind) const;
    // Runs each time a click run has ended, whichever way.
    std::function<void()> clicksEnded;

    // Pastes once the focus is in `window`, polled on `tick`, for at most 2 s.
    void pasteOnFocus(quint64 window, const SendTick& tick);
    // Whether the paste of send mode 1 and of the find window is checked: a
    // paste nobody read in time, or another program read, gets a notice
    // beside the pointer. Given at each waitForClick and pasteOnFocus.
    void checkNextPaste(bool on) { checkPaste_ = on; }
    void focusTick();

    // Ends a paste that waits for the agent's click or for the focus: a
    // paste from elsewhere has made it pointless (it would paste twice).
    void endWaitingPaste();
    // Ends whatever runs; a click-paste-click run puts the pointer back.
    void stop();

    // The reads of the clipboard: this program's text was put there, and a
    // program read it.
    void textPut() { check_.newText(); }
    void clipboardRead(quint64 window);
    const PasteCheck& check() const { return check_; }

    // A short notice at a screen point (the agent's pointer).
    std::function<void(QPoint, const QString&)> hint;

    // The send state. SendStep is the next step of a click run (1..4).
    std::int32_t WaitTicks = 0;
    std::int32_t SendStep = 0;
    QPoint CursorPos;
    std::int32_t SavedCursorX = 0, SavedCursorY = 0;

private:
    // Ends the running phase before another starts.
    void leave();
    void enter(State s, const SendTick& tick);
    void saveCursor();
    // False (the run stopped, the agent told) when the click at that point
    // would land on a window of this program: on a phrase row it would start
    // the send again, for ever.
    bool clickAllowed(int point, QPoint at);
    void finishClicks();
    // The steps of the click run that may be taken now.
    void takeSteps();
    enum class Taken { Done, Waiting, Stopped };
    Taken takeStep(ClickStep step);
    bool readyToPaste();
    // The run's timer at the fast pace, and back at its own interval.
    void speedUp();
    void slowDown();
    Target& target() { return pointTarget_; }
    // The window a click at p reaches (0: none known).
    quint64 windowAt(QPoint p);
    // A program's name for the agent: the title of one of its windows.
    QString programName(quint64 window);
    // After a checked Ctrl+V of send mode 1 or the find window.
    void startChecking(quint64 target);
    void checkTick();
    void notRead();
    // Step 3 of a checked run found the text unread for too long.
    void stopUnread();

    Desktop& desk_;
    follow::Follower& follow_;
    follow::Notify tell_;
    mutable State state_ = State::Idle;
    SendTick tick_;      // drives the running phase
    SendTick pasteTick_; // follows a wait for a click
    ClickRun run_;
    // What a click run acts on: the recorded points, following the chat
    // window. Located at each run's first step.
    PointTarget pointTarget_;
    int stepTicks_ = 0;    // ticks since the last step of a click run
    int slowInterval_ = 0; // the run's timer's own interval while it ticks fast
    quint64 focusTarget_ = 0;
    int focusTicks_ = 0;
    PasteCheck check_;
    bool checkPaste_ = false;
    int checkTicks_ = 0; // ticks waited for the read
    quint64 runTarget_ = 0;
};

} // namespace rd
