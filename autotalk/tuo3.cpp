#include "autotalk/tuo3.h"

namespace rd {

Tuo3Form::Tuo3Form(Program& p)
    : Form(QStringLiteral("Tuo3"), QStringLiteral("Replydeck marker")), prog(p) {
    SetPicture(forms::skin(QStringLiteral("tuo3.png"), {25, 25}));
}

void Tuo3Form::LoadGY() {
    SetTopmost();
    SetKeyColour();
}

void Tuo3Form::Form_Load() {
    LoadGY();
    Move(0, 0, 375, 375);
}

} // namespace rd
