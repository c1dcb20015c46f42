// The panel's picture buttons, the hover marks, the animation tick and the
// drag by the panel's face.
#include "panel/bl.h"

namespace rd {

namespace {
constexpr int RowCount = store::SetSlots;
constexpr int EditFrames = 5;
constexpr int EyeFrames = 10;
} // namespace

void BlForm::AnOff() {
    for (int k = 1; k <= AnCount; ++k)
        AnB(k).hide();
}

void BlForm::An_MouseMove(int k) {
    AnOff();
    AnB(k).show();
    if (k == 6) An(6).SetToolTipText(QStringLiteral("设置"));
    if (k == 7) An(7).SetToolTipText(QStringLiteral("退出"));
    if (k >= 1 && k <= 5) {
        HDWake();
        EyeOn = 1;
    }
}

void BlForm::An_MouseDown(int k) {
    An_Down(k);
}

void BlForm::Form_MouseMove() {
    AnOff();
    EyeOn = 0;
    if (!L1.Has(RowCount)) return; // rows not created yet
    for (int i = 1; i <= RowCount; ++i)
        L1(i).SetBackStyle(0);
    ImHD->hide();
}

void BlForm::Form_MouseDown() {
    // The list rolls up once the panel is let go, moved or not.
    Drag([this] { BlOff(); });
}

void BlForm::TimHD_Timer() {
    // The icon keeps turning while hidden, so it reappears mid-cycle.
    if (++HDFrame > EditFrames) HDFrame = 1;
    ImHD->SetPicture(PcHD(HDFrame).Picture());
    if (EyeOn == 1) {
        eyeB(0).SetPicture(eyeB(EyeFrame).Picture());
        if (++EyeFrame > EyeFrames) EyeFrame = 1;
    } else if (ImHD->isHidden()) {
        // Nothing on screen moves until one of them shows: the ticks until
        // then are counted when it does (HDWake), not run.
        TimHD->Doze();
    }
}

void BlForm::HDWake() {
    const int slept = TimHD->Wake() % EditFrames;
    if (slept == 0) return;
    HDFrame = (HDFrame - 1 + slept) % EditFrames + 1;
    ImHD->SetPicture(PcHD(HDFrame).Picture());
}

} // namespace rd
