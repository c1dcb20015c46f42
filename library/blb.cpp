#include "library/blb.h"

#include "app/bl.h"

namespace rd {

BlBForm::BlBForm(Program& p)
    : Form(QStringLiteral("blB"), QStringLiteral("Replydeck library")), prog(p) {
    SetPicture(forms::skin(QStringLiteral("blb.png"), {192, 430}));
}

void BlBForm::LoadGY() {
    Move(0, 0, 0, 0);
    SetTopmost();
    SetKeyColour();
}

void BlBForm::Form_Load() {
    LoadGY();
    BlForm& bl = prog.bl();
    Move(bl.Left() + 3750, bl.Top() + 750, 3660, 7500);
    prog.store.loadBackup();
}

} // namespace rd
