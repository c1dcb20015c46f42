// Turning a pressed phrase into a paste in the chat program: the clipboard,
// the badge, and the send sequence that the panel's three timers drive, so
// that no handler ever waits.
#include "panel/bl.h"

#include "screens/screens.h"

namespace rd {

using forms::TwipsPerPixel;

namespace {
constexpr std::int32_t ManualSend = 1; // wait for the agent's next left click
constexpr std::int32_t AutoSend = 2;   // click, paste and click at the stored points

// The badge over a point of the screen (in the pointer's pixels); the badge
// itself is placed in the desktop's logical pixels.
void moveBadgeTo(forms::Form& badge, QPoint physical) {
    const QPoint at = screens::toLogical(physical, screens::current());
    badge.Move(forms::pixelsToTwips(at.x()), forms::pixelsToTwips(at.y()));
}

} // namespace

void BlForm::L1_MouseDown(int k) {
    // The badge goes where the edit icon stands: beside the row just pressed.
    SendPhrase(L1(k).Caption(), Left() + ImHD->Left() * TwipsPerPixel,
               Top() + ImHD->Top() * TwipsPerPixel);
}

void BlForm::SendPhrase(const QString& text, int badgeLeft, int badgeTop) {
    if (text.isEmpty()) return;
    if (prog.phraseSent) prog.phraseSent(text);

    prog.desk.clipboardClear();
    prog.desk.clipboardSetText(text);
    prog.windows.flashBadge(badgeLeft, badgeTop);

    switch (prog.store.SendMode) {
    case ManualSend:
        prog.sending.waitForClick(TimIF, Tim1);
        break;
    case AutoSend: {
        if (!prog.windows.targetsOnCrosshairs()) {
            SendSequence::ClickRun run;
            run.kind = SendSequence::Clicks::Phrase;
            run.tick = Tim2;
            run.moveMark = [this](QPoint p) { moveBadgeTo(prog.windows.load(WindowId::ok), p); };
            run.showMark = [this] { prog.windows.show(WindowId::ok); };
            run.hideMark = [this] {
                if (forms::Form* b = prog.windows.loaded(WindowId::ok)) b->hide();
            };
            prog.sending.startClicks(std::move(run));
        }
        break;
    }
    default:
        // Only a damaged settings file gets here: the phrase is on the
        // clipboard for a paste by hand.
        break;
    }
}

void BlForm::TimIF_Timer() {
    prog.sending.waitTick();
}

void BlForm::Tim1_Timer() {
    prog.sending.pasteTick();
}

void BlForm::Tim2_Timer() {
    prog.sending.clickTick(SendSequence::Clicks::Phrase);
}

} // namespace rd
