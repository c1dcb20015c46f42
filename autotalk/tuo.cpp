#include "autotalk/tuo.h"

namespace rd {

TuoForm::TuoForm(Program& p, int which)
    : Form(QStringLiteral("Tuo%1").arg(which), QStringLiteral("Replydeck crosshair")), prog(p),
      point(which) {
    SetPicture(forms::skin(QStringLiteral("tuo%1.png").arg(which), {135, 25}));
}

void TuoForm::LoadGY() {
    SetTopmost();
    SetKeyColour();
}

void TuoForm::Form_Load() { LoadGY(); }

} // namespace rd
