// Turning a pressed phrase into a paste in the chat program: the sender puts
// it on the clipboard and flashes the badge, and the panel's three timers
// drive the send sequence, so that no handler ever waits.
#include "panel/bl.h"

#include "screens/screens.h"

namespace rd {

using forms::TwipsPerPixel;

namespace {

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

void BlForm::SendPhrase(const QString& text, int badgeLeft, int badgeTop, const QString& counted) {
    Sender::Route route;
    route.wait = TimIF;
    route.paste = Tim1;
    route.mayClick = [this] { return !prog.windows.targetsOnCrosshairs(); };
    SendSequence::ClickRun& run = route.clicks;
    run.kind = SendSequence::Clicks::Phrase;
    run.tick = Tim2;
    run.moveMark = [this](QPoint p) { moveBadgeTo(prog.windows.load(WindowId::ok), p); };
    run.showMark = [this] { prog.windows.show(WindowId::ok); };
    run.hideMark = [this] {
        if (forms::Form* b = prog.windows.loaded(WindowId::ok)) b->hide();
    };
    prog.sender.send({text, counted, badgeLeft, badgeTop}, std::move(route));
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
