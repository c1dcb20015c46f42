// Panel behaviour not built yet; these keep the program linking.
#include "app/bl.h"

namespace rd {
// Each body here is empty, so any press, move or timer tick routed to one returns at once and
// changes nothing.
void BlForm::AnKs(int) {}
void BlForm::BlOff() {}
void BlForm::An_Down(int) {}
void BlForm::L1_MouseMove(int) {}
void BlForm::ImB_MouseMove(int) {}
void BlForm::ImHD_MouseMove() {}
void BlForm::L1_MouseDown(int) {}
void BlForm::ImHD_MouseDown() {}
void BlForm::SendPhrase(const QString&, int, int) {}
void BlForm::TimIF_Timer() {}
void BlForm::Tim1_Timer() {}
void BlForm::Tim2_Timer() {}
void BlForm::AnOff() {}
void BlForm::An_MouseMove(int) {}
void BlForm::An_MouseDown(int) {}
void BlForm::Form_MouseMove() {}
void BlForm::Form_MouseDown() {}
// TimHD is enabled in Form_Load at 200 ms, so this tick runs five times a second and does nothing.
void BlForm::TimHD_Timer() {}
void BlForm::rowHover(int) {}
} // namespace rd
