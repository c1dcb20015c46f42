// Cost of rebuilding the panel's shape from what it shows.
#include "panel/bl.h"
#include "support/harness.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    rd::test::Harness h;
    h.startToPanel();
    rd::BlForm& bl = h.prog->bl();
    bl.An_Down(2); // the list open: the shape has 30 rows of text
    std::vector<double> ms;
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer t;
        t.start();
        bl.rebuildShape();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("panel shape rebuild (349 x 484, list open): median %.3f ms, p90 %.3f ms\n",
                ms[ms.size() / 2], ms[ms.size() * 9 / 10]);
    return 0;
}
