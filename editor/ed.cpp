#include "editor/ed.h"

namespace rd {

EdForm::EdForm(Program& p) : Form(QStringLiteral("ED"), QStringLiteral("Replydeck editor")), prog(p) {
    SetPicture(forms::skin(QStringLiteral("ed.png"), {186, 140}));
    Text2 = new forms::TextBox(this);
    ImCun = new forms::Image(this);
}

void EdForm::Form_Load() {
    SetTopmost(true);
    Move(0, 0, 0, 0);
}

} // namespace rd
