#include "send/sequence.h"

#include "follow/chatwindow.h"
#include "forms/forms.h"

#include <QCoreApplication>
#include <QTimer>

namespace rd {

namespace {
constexpr std::int32_t TicksBeforeLooking = 5;
constexpr int FocusWaitTicks = 100; // 2 s at 20 ms
} // namespace

void SendTick::set(bool on) const {
    if (form_) form_->SetEnabled(on);
    if (plain_) {
        if (!on)
            plain_->stop();
        else if (!plain_->isActive())
            plain_->start();
    }
}

bool SendTick::running() const {
    return (form_ && form_->Enabled()) || (plain_ && plain_->isActive());
}

int SendTick::interval() const {
    const int ms = form_ ? form_->Interval() : plain_ ? plain_->interval() : 0;
    return ms > 0 ? ms : 1;
}

void SendTick::setInterval(int ms) const {
    if (form_) form_->SetInterval(ms);
    if (plain_) plain_->setInterval(ms);
}

SendSequence::SendSequence(Desktop& desk, follow::Follower& follower, follow::Notify tell)
    : desk_(desk), follow_(follower), tell_(std::move(tell)), pointTarget_(desk, follower),
      check_(desk) {}

SendSequence::State SendSequence::state() const {
    // Its timer stopped from outside (its window unloaded, or a test
    // standing in for the agent): the phase is over.
    if (state_ != State::Idle && !tick_.running()) state_ = State::Idle;
    return state_;
}

void SendSequence::leave() {
    switch (state()) {
    case State::Clicking:
        finishClicks();
        break;
    case State::Idle:
        break;
    default:
        tick_.set(false);
        break;
    }
    state_ = State::Idle;
}

void SendSequence::enter(State s, const SendTick& tick) {
    state_ = s;
    tick_ = tick;
    tick_.set(true);
}

void SendSequence::waitForClick(const SendTick& wait, const SendTick& paste) {
    // A wait under way starts its count again on its own timer.
    if (state() != State::WaitingForClick || !(tick_ == wait)) leave();
    WaitTicks = 1;
    pasteTick_ = paste;
    // Clicks from now on count, made anywhere but on our own windows; the
    // press that started this counts only if it is still held when the
    // buttons are first looked at.
    desk_.watchButtons();
    enter(State::WaitingForClick, wait);
}

void SendSequence::waitTick() {
    if (state() != State::WaitingForClick) return;
    ++WaitTicks;
    if (WaitTicks < TicksBeforeLooking) return;
    // A button counts when it is down now or was pressed since the previous
    // question, so a tap between two ticks is not missed.
    const AgentButtons b = desk_.agentButtons();
    if (b.left && !b.right) {
        tick_.set(false);
        enter(State::Pasting, pasteTick_);
    } else if (b.left || b.right) {
        // A right click, or both buttons, gives the paste up.
        leave();
    }
}

void SendSequence::pasteTick() {
    if (state() == State::CheckingPaste) {
        checkTick();
        return;
    }
    if (state() != State::Pasting) return;
    desk_.sendCtrlV();
    // The agent clicked where the phrase should go: the window there is the
    // one that should read it.
    if (checkPaste_)
        startChecking(windowAt(desk_.cursorPos()));
    else
        leave();
}

void SendSequence::startClicks(ClickRun run) {
    const bool again = state() == State::Clicking && run_.kind == run.kind && tick_ == run.tick;
    if (again && run_.fast) return;
    // A timer a run sped up and then stopped from outside ticks at its own
    // interval again.
    slowDown();
    // A chat window covered by another is brought up now, so that it is in
    // front by the first click.
    follow_.prepare();
    if (!again) leave();
    run_ = std::move(run);
    // Only the read of the paste can tell when the send button may follow.
    if (!run_.checked) run_.fast = false;
    SendStep = 1;
    stepTicks_ = 0;
    checkTicks_ = 0;
    runTarget_ = 0;
    enter(State::Clicking, run_.tick);
}

bool SendSequence::fastRun(Clicks kind) const {
    return state() == State::Clicking && run_.kind == kind && run_.fast;
}

void SendSequence::clickTick(Clicks kind) {
    if (state() != State::Clicking || run_.kind != kind) return;
    ++stepTicks_;
    takeSteps();
}

void SendSequence::takeSteps() {
    // The classic 500 ms steps take one step a tick; the fast pace goes on
    // for as long as the next step may follow.
    for (;;) {
        if (takeStep(ClickSteps.at(SendStep - 1)) != Taken::Done) return;
        ++SendStep;
        stepTicks_ = 0;
        if (SendStep > static_cast<std::int32_t>(ClickSteps.size())) {
            finishClicks();
            return;
        }
        if (!run_.fast) return;
    }
}

bool SendSequence::readyToPaste() {
    // Not in the handler of the click itself: the chat program handles the
    // click first. Then the paste goes as soon as the chat window has the
    // keyboard (the window manager gives it at the click), or after a short
    // wait when that is not seen.
    if (stepTicks_ < 1) return false;
    return desk_.focusIn(runTarget_) || stepTicks_ * FastTickMs >= FocusWaitMs;
}

SendSequence::Taken SendSequence::takeStep(ClickStep step) {
    Desktop& desk = desk_;
    Target& t = target();
    const bool test = run_.kind == Clicks::Test;
    switch (step) {
    case ClickStep::FocusInput:
        // Where the chat window stands now, found here and kept to the end.
        if (!t.locate()) {
            // Nothing is clicked; the text stays on the clipboard.
            tick_.set(false);
            state_ = State::Idle;
            if (clicksEnded) clicksEnded();
            return Taken::Stopped;
        }
        if (!clickAllowed(1, t.inputAt())) return Taken::Stopped;
        // That window is the one that must take the keyboard and read the
        // phrase.
        runTarget_ = t.window();
        saveCursor();
        t.focusInput();
        if (test) {
            // The arrow points at the click just made.
            run_.moveMark(t.inputAt());
            run_.showMark();
            desk.sync();
        }
        if (run_.fast) speedUp();
        return Taken::Done;
    case ClickStep::Paste:
        if (run_.fast && !readyToPaste()) return Taken::Waiting;
        t.beforePaste();
        if (!run_.text.isEmpty()) {
            desk.clipboardClear();
            desk.clipboardSetText(run_.text);
            check_.newText();
        } else {
            // The badge flashes where the phrase goes.
            run_.moveMark(t.inputAt());
            run_.showMark();
        }
        desk.sendCtrlV();
        if (run_.checked) check_.pasted(runTarget_);
        return Taken::Done;
    case ClickStep::PressSend:
        // Unread, the send would click on an empty or half-typed input box:
        // the read is waited for, up to the limit.
        if (run_.checked && !check_.confirmed()) {
            if (run_.fast) {
                if (stepTicks_ * FastTickMs < FastReadWaitMs) return Taken::Waiting;
            } else if (checkTicks_ * run_.tick.interval() < ReadLimitMs) {
                ++checkTicks_;
                return Taken::Waiting;
            }
            stopUnread();
            return Taken::Stopped;
        }
        if (!clickAllowed(2, t.sendAt())) return Taken::Stopped;
        // The marker is on the point before the click, the badge shows once
        // the phrase is sent. Neither ever takes a click, but the move must
        // reach the display before the click does.
        run_.moveMark(t.sendAt());
        if (test) run_.showMark();
        t.pressSend();
        if (!test) run_.showMark();
        if (run_.sent) run_.sent();
        return Taken::Done;
    case ClickStep::PointerBack:
        // The end of the run puts it back.
        if (run_.fast && stepTicks_ * FastTickMs < SendSettleMs) return Taken::Waiting;
        return Taken::Done;
    }
    return Taken::Stopped;
}

void SendSequence::speedUp() {
    if (!slowInterval_) slowInterval_ = tick_.interval();
    tick_.setInterval(FastTickMs);
}

void SendSequence::slowDown() {
    if (!slowInterval_) return;
    tick_.setInterval(slowInterval_);
    slowInterval_ = 0;
}

void SendSequence::finishClicks() {
    slowDown();
    tick_.set(false);
    state_ = State::Idle;
    // The pointer was saved at the first click: it goes back where the agent
    // left it.
    const bool clicked = SendStep > 1;
    if (clicked) desk_.setCursorPos(SavedCursorX, SavedCursorY);
    if (run_.hideMark) run_.hideMark();
    if (clicked && run_.done) run_.done();
    if (clicksEnded) clicksEnded();
}

bool SendSequence::clickAllowed(int point, QPoint at) {
    if (!desk_.ownWindowAt(at.x(), at.y())) return true;
    // Stopped as the settings window's checks stop it: no click, the text
    // stays on the clipboard, the pointer goes back where the agent left it.
    finishClicks();
    const QString where =
        point == 1 ? QCoreApplication::translate("rd::Program", "The input-box point (%1, %2)")
                   : QCoreApplication::translate("rd::Program", "The send-button point (%1, %2)");
    const QString what =
        run_.kind == Clicks::Test
            ? QCoreApplication::translate("rd::Program", "The test send was stopped.")
            : QCoreApplication::translate(
                  "rd::Program", "Automatic talk was stopped; the phrase is on the clipboard.");
    if (tell_)
        tell_(QCoreApplication::translate(
                  "rd::Program", "%1 lies on a Replydeck window, and clicking there would press "
                                 "Replydeck itself. %2 Move that window, or record the point "
                                 "again on the chat program.")
                  .arg(where.arg(at.x()).arg(at.y()), what));
    return false;
}

void SendSequence::saveCursor() {
    CursorPos = desk_.cursorPos();
    SavedCursorX = CursorPos.x();
    SavedCursorY = CursorPos.y();
}

void SendSequence::pasteOnFocus(quint64 window, const SendTick& tick) {
    leave();
    focusTarget_ = window;
    focusTicks_ = 0;
    if (window) enter(State::PastingOnFocus, tick);
}

void SendSequence::focusTick() {
    if (state() == State::CheckingPaste) {
        checkTick();
        return;
    }
    if (state() != State::PastingOnFocus) return;
    if (desk_.focusIn(focusTarget_)) {
        if (checkPaste_) {
            desk_.sendCtrlV();
            startChecking(focusTarget_);
            return;
        }
        leave();
        desk_.sendCtrlV();
        return;
    }
    // The window went away or never took the focus back: the text stays on
    // the clipboard for a paste by hand.
    if (++focusTicks_ >= FocusWaitTicks) leave();
}

void SendSequence::endWaitingPaste() {
    const State s = state();
    if (s == State::WaitingForClick || s == State::PastingOnFocus || s == State::CheckingPaste)
        leave();
}

void SendSequence::stop() {
    leave();
}

quint64 SendSequence::windowAt(QPoint p) {
    const WindowList list = desk_.windowList();
    const int i = follow::windowAt(p, list);
    return i < 0 ? 0 : list.windows.at(i).id;
}

QString SendSequence::programName(quint64 window) {
    const WindowList list = desk_.windowList();
    for (const TopWindow& w : list.windows) {
        if (w.own || !desk_.sameProgram(window, w.id)) continue;
        if (!w.title.isEmpty()) return QStringLiteral("\"%1\"").arg(w.title);
        if (!w.windowClass.isEmpty()) return QStringLiteral("\"%1\"").arg(w.windowClass);
    }
    return QCoreApplication::translate("rd::Program", "Another program");
}

void SendSequence::clipboardRead(quint64 window) {
    check_.read(window);
    if (!check_.confirmed()) return;
    // Read as it should be: nothing is left to tell.
    if (state() == State::CheckingPaste) leave();
    // At the fast pace the send button is pressed as soon as the phrase was
    // read, and the pointer goes back at once.
    else if (state() == State::Clicking && run_.fast &&
             ClickSteps.at(SendStep - 1) == ClickStep::PressSend)
        takeSteps();
}

void SendSequence::startChecking(quint64 target) {
    check_.pasted(target);
    checkTicks_ = 0;
    // The paste's tick goes on running, now for the check.
    state_ = State::CheckingPaste;
}

void SendSequence::checkTick() {
    if (check_.confirmed()) {
        leave();
        return;
    }
    if (++checkTicks_ * tick_.interval() < ReadLimitMs) return;
    notRead();
    leave();
}

void SendSequence::notRead() {
    if (!hint) return;
    const quint64 other = check_.otherReader();
    const QString text =
        other ? QCoreApplication::translate("rd::Program",
                                            "%1 took the phrase, not the window it was pasted "
                                            "into. The phrase is on the clipboard.")
                    .arg(programName(other))
              : QCoreApplication::translate("rd::Program",
                                            "Nothing took the phrase: the paste did not reach an "
                                            "input box. The phrase is on the clipboard; paste it "
                                            "with Ctrl+V.");
    hint(desk_.cursorPos(), text);
}

void SendSequence::stopUnread() {
    const quint64 other = check_.otherReader();
    const bool test = run_.kind == Clicks::Test;
    // Nothing more is clicked; the pointer goes back where the agent left it.
    finishClicks();
    QString message =
        test ? QCoreApplication::translate(
                   "rd::Program", "The test send was stopped: the chat window did not take the "
                                  "text, so the send button was not clicked.")
             : QCoreApplication::translate(
                   "rd::Program", "The chat window did not take the phrase, and nothing was "
                                  "sent: the send button was not clicked. The phrase is on the "
                                  "clipboard.");
    if (other)
        message +=
            QLatin1Char(' ') + QCoreApplication::translate("rd::Program", "%1 read it instead.")
                                   .arg(programName(other));
    message += QLatin1Char(' ') +
               QCoreApplication::translate("rd::Program", "Check that the input-box point lies on "
                                                          "the chat program's input box.");
    if (tell_) tell_(message);
}

} // namespace rd
