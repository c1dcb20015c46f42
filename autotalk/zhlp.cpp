#include "autotalk/zhlp.h"

#include "app/bl.h"

namespace rd {

ZHlpForm::ZHlpForm(Program& p)
    : Form(QStringLiteral("zHlp"), QStringLiteral("Replydeck settings")), prog(p) {
    SetPicture(forms::skin(QStringLiteral("zhlp.png"), {120, 87}));
}

void ZHlpForm::LoadGY() {
    SetTopmost();
    SetKeyColour();
}

void ZHlpForm::Form_Load() {
    LoadGY();
    BlForm& bl = prog.bl();
    Move(bl.Left() - 1800, bl.Top() + 5400, 1800, 1305);
}

} // namespace rd
