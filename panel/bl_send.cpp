// Turning a pressed phrase into a paste in the chat program: the clipboard,
// the badge, and the three timers that finish the send without ever waiting
// inside a handler.
#include "app/bl.h"

#include "app/notices.h"
#include "autotalk/tsz.h"
#include "screens/screens.h"

namespace rd {

using forms::TwipsPerPixel;

namespace {
constexpr std::int32_t ManualSend = 1; // wait for the agent's next left click
constexpr std::int32_t AutoSend = 2;   // click, paste and click at the stored points
constexpr std::int32_t TicksBeforeLooking = 5;
constexpr std::int32_t AutoSteps = 4;

// The badge over a point of the screen (in the pointer's pixels); the badge
// itself is placed in the desktop's logical pixels.
void moveBadgeTo(OkForm& badge, QPoint physical) {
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

    OkForm& badge = prog.ok();
    badge.Move(badgeLeft, badgeTop);
    prog.ok.Show();
    badge.Tim->SetEnabled(true);

    switch (prog.store.SendMode) {
    case ManualSend:
        prog.WaitTicks = 1;
        // Clicks from now on count, made anywhere but on our own windows;
        // this press itself counts only if it is still held when the buttons
        // are first looked at.
        prog.desk.watchButtons();
        TimIF->SetEnabled(true);
        break;
    case AutoSend: {
        // Both checks run: each shows its own warning in the settings window.
        const bool e1 = prog.Tsz().IF_Ero1();
        const bool e2 = prog.Tsz().IF_Ero2();
        if (!e1 && !e2) {
            // A chat window covered by another is brought up now, so that it
            // is in front by the first click.
            prog.follow.prepare();
            prog.SendStep = 1;
            Tim2->SetEnabled(true);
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
    ++prog.WaitTicks;
    if (prog.WaitTicks < TicksBeforeLooking) return;
    // A button counts when it is down now or was pressed since the previous
    // question, so a tap between two ticks is not missed.
    const AgentButtons b = prog.desk.agentButtons();
    if (b.left && b.right) {
        TimIF->SetEnabled(false);
    } else if (b.left) {
        TimIF->SetEnabled(false);
        Tim1->SetEnabled(true);
    } else if (b.right) {
        TimIF->SetEnabled(false);
    }
}

void BlForm::Tim1_Timer() {
    prog.desk.sendCtrlV();
    Tim1->SetEnabled(false);
}

void BlForm::Tim2_Timer() {
    Desktop& desk = prog.desk;
    // The points of this send: where the chat window stands now, found at
    // the first step and kept to the end.
    const QPoint& p1 = SendPoints.p1;
    const QPoint& p2 = SendPoints.p2;
    switch (prog.SendStep) {
    case 1:
        if (!prog.follow.start(&SendPoints)) {
            // Nothing is clicked; the phrase stays on the clipboard.
            Tim2->SetEnabled(false);
            return;
        }
        if (!automaticClickAllowed(1, p1)) return;
        prog.saveCursor();
        desk.setCursorPos(p1.x(), p1.y());
        desk.sync();
        desk.leftClick();
        break;
    case 2:
        desk.setCursorPos(p1.x(), p1.y());
        moveBadgeTo(prog.ok(), p1);
        prog.ok.Show();
        desk.sendCtrlV();
        break;
    case 3:
        if (!automaticClickAllowed(2, p2)) return;
        desk.setCursorPos(p2.x(), p2.y());
        moveBadgeTo(prog.ok(), p2);
        // The badge has just moved onto the point; it never takes a click,
        // but the move must reach the display before the click does.
        desk.sync();
        desk.leftClick();
        prog.ok.Show();
        break;
    default:
        break;
    }
    ++prog.SendStep;
    if (prog.SendStep > AutoSteps) {
        Tim2->SetEnabled(false);
        desk.setCursorPos(prog.SavedCursorX, prog.SavedCursorY);
        prog.ok().hide();
    }
}

bool BlForm::automaticClickAllowed(int point, QPoint at) {
    if (!prog.desk.ownWindowAt(at.x(), at.y())) return true;
    // Stopped as the settings window's checks stop it: no click, the phrase
    // stays on the clipboard, the pointer goes back where the agent left it.
    Tim2->SetEnabled(false);
    if (prog.SendStep > 1) prog.desk.setCursorPos(prog.SavedCursorX, prog.SavedCursorY);
    if (OkForm* badge = prog.ok.get()) badge->hide();
    prog.reportOwnWindowClick(point, at.x(), at.y(), false);
    return false;
}

} // namespace rd
