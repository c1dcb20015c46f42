/*
 * Three small windows that go with the panel: the start-up splash, whose bar the panel's TimKs
 * advances one tick at a time; the notice that a second copy shows in place of the panel; and the
 * badge that flashes where a phrase was sent. Each one loads topmost with the key colour. Places
 * and sizes are in twips, and TwipsPerPixel converts them to pixels for the splash's child boxes.
 */
#include "panel/notices.h"

#include "panel/bl.h"

#include <cmath>

namespace rd {

using forms::TwipsPerPixel;

ZqdForm::ZqdForm(Run& p) : Form(QStringLiteral("zQD"), QStringLiteral("Replydeck")), prog(p) {
    SetPicture(forms::skin(QStringLiteral("zqd.png"), {100, 98}));
    JD_B = new forms::PictureBox(this);
    JD_B->SetPicture(forms::skin(QStringLiteral("zqd_bar.png"), {100, 5}));
    JD_Move = new forms::PictureBox(JD_B);
    JD_Move->SetPicture(forms::skin(QStringLiteral("zqd_move.png"), {100, 5}));
}

void ZqdForm::Form_Load() {
    forms::Form& bl = prog.windows.load(WindowId::bl);
    // The splash takes its place from the panel: 15 twips left of the panel's left edge and 5805
    // twips below its top.
    Move(bl.Left() - 15, bl.Top() + 5805, 1500, 1470);
    SetTopmost();
    SetKeyColour();
    const int w = Width() / TwipsPerPixel;
    const int h = Height() / TwipsPerPixel;
    JD_B->Move(0, h - 5, w, 5);
    // The moving strip starts one full width left of the bar, so it begins out of view inside
    // JD_B, and each step slides it right.
    JD_Move->Move(-w, 0, w, 5);
    SplashWidth = store::roundEven(Width() / double(TwipsPerPixel));
    SplashStep = 0;
}

bool ZqdForm::Advance() {
    ++SplashStep;
    // Only steps 1 to 10 move the strip. With SplashWidth 100, each step moves it 10, so after ten
    // steps it sits at 0 and covers the bar. Step 11 and every later call return true without
    // moving it.
    if (SplashStep >= 1 && SplashStep <= 10)
        JD_Move->Move(JD_Move->Left() + SplashWidth / 10, JD_Move->Top());
    return SplashStep >= 11;
}

ZStopForm::ZStopForm(Run& p) : Form(QStringLiteral("zStop"), QStringLiteral("Replydeck")), prog(p) {
    SetPicture(forms::skin(QStringLiteral("zstop.png"), {274, 55}));
}

void ZStopForm::Form_Load() {
    SetTopmost();
    SetKeyColour();
    const double r1 = prog.random();
    const double r2 = prog.random();
    // Each coordinate is 1500 twips plus the random value times 100 pixels' worth of twips,
    // rounded down.
    Move(int(std::floor(r1 * 100 * TwipsPerPixel + 1500)),
         int(std::floor(r2 * 100 * TwipsPerPixel + 1500)), 4110, 825);
}

void ZStopForm::Form_MouseDown() {
    // Any button ends the second copy at once; it never touched the data.
    prog.end(0);
}

OkForm::OkForm(Run& p) : Form(QStringLiteral("ok"), QStringLiteral("Replydeck")), prog(p) {
    SetPicture(forms::skin(QStringLiteral("ok.png"), {20, 16}));
    Tim = new forms::Timer(this, [this] { Tim_Timer(); });
}

void OkForm::Form_Load() {
    Move(0, 0, 0, 0);
    SetTopmost();
    // The badge sits exactly on a target point while the automatic send
    // clicks there, so it must never catch a click itself.
    setWindowFlag(Qt::WindowTransparentForInput);
    SetKeyColour();
    Tim->SetEnabled(false);
    // The badge stays visible until the first tick of this 500 ms timer, which hides it.
    Tim->SetInterval(500);
    Move(Left(), Top(), 300, 240);
}

void OkForm::Tim_Timer() {
    hide();
}

void OkForm::Flash(int leftTw, int topTw) {
    Move(leftTw, topTw);
    if (!prog.ended) show();
    Tim->SetEnabled(true);
}

} // namespace rd
