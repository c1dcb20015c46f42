/*
 * Brings a harness's program from start-up to its shown panel.
 */
#include "harness.h"

#include "panel/bl.h"

namespace rd::test {

void Harness::startToPanel() {
    prog->start();
    // A run that ended at start has no splash to tick.
    if (prog->ended) return;
    BlForm& bl = prog->bl();
    for (int i = 0; i < 11; ++i)
        bl.TimKs_Timer();
}

} // namespace rd::test
