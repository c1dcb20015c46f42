// The panel's edit icon opens the editor on the row beside it.
#include "app/bl.h"
#include "editor/ed.h"

namespace rd {

void BlForm::ImHD_MouseDown() {
    int shown = 0;
    for (int k = 1; k <= 5; ++k)
        if (SetOpen[std::size_t(k)] == 1) shown = k;
    // With no set shown there is no row to edit; a CurSet left at the library
    // must never turn a panel row into a library edit.
    if (shown == 0 || prog.CurSlot < 1 || prog.CurSlot > 30) return;
    prog.CurSet = std::int16_t(shown);
    // 20 pixels right of the panel's edge, 16 below the top of the icon.
    EdForm::Open(prog, Left() + 300, Top() + ImHD->Top() * 15 + 240, L1(prog.CurSlot).Caption());
}

} // namespace rd
