#include "autotalk/tuo3.h"

namespace rd {

Tuo3Form::Tuo3Form(Run& p)
    : Form(QStringLiteral("Tuo3"), QStringLiteral("Replydeck marker")), prog(p) {
    SetPicture(forms::skin(QStringLiteral("tuo3.png"), {25, 25}));
}

void Tuo3Form::LoadGY() {
    SetTopmost();
    // The key colour alone would let the click at the corner through only once
    // the shape is rebuilt, which happens after the window is shown; the
    // test's click comes right after showing it.
    setWindowFlag(Qt::WindowTransparentForInput);
    SetKeyColour();
}

void Tuo3Form::Form_Load() {
    LoadGY();
    Move(0, 0, 375, 375);
}

} // namespace rd
