// Measures the backup library and the phrase editor: building the library
// window at start-up (200 labels, the grid, the file load), a save round
// trip (write, flush, read back, refresh), and the cost of hovering over the
// list. Prints the figures; exits non-zero when a target is missed.
#include "editor/ed.h"
#include "library/blb.h"
#include "panel/bl.h"
#include "support/harness.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace rd;
using rd::test::Harness;

namespace {

constexpr double BuildTargetMs = 30.0;
constexpr double HoverTargetPercent = 2.0;
// Pointer motion events reach a window at most this often while the agent
// sweeps across the list.
constexpr double MovesPerSecond = 100.0;

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct Stats {
    double median, worst;
};

Stats stats(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.back()};
}

// Unloads the library and loads it again, as start-up does.
double rebuildLibrary(Harness& h) {
    h.prog->blB.Unload();
    Harness::flush();
    QElapsedTimer t;
    t.start();
    h.prog->blB();
    QCoreApplication::processEvents(); // the coalesced shape rebuild
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    bool ok = true;

    Harness h;
    h.startToPanel();
    if (h.prog->ended) {
        std::fprintf(stderr, "start-up failed\n");
        return 1;
    }

    // Building, with "Data6.dat" present and, as at a first start, missing.
    std::vector<double> present, missing;
    for (int i = 0; i < 30; ++i)
        present.push_back(rebuildLibrary(h));
    const QString library = h.dir.file(QStringLiteral("Data6.dat"));
    for (int i = 0; i < 30; ++i) {
        QFile::remove(library);
        missing.push_back(rebuildLibrary(h));
    }
    const Stats p = stats(present), m = stats(missing);
    std::printf(
        "library window build, file present: median %.2f ms, worst %.2f ms (target < %.0f)\n",
        p.median, p.worst, BuildTargetMs);
    std::printf(
        "library window build, file seeded:  median %.2f ms, worst %.2f ms (target < %.0f)\n",
        m.median, m.worst, BuildTargetMs);
    ok = ok && p.median < BuildTargetMs && m.median < BuildTargetMs;

    // Save round trips: a library slot, and a panel slot with the relayout.
    BlForm& bl = h.prog->bl();
    bl.An_Down(1);
    std::vector<double> librarySaves, panelSaves;
    for (int i = 0; i < 50; ++i) {
        BlBForm& w = h.prog->blB();
        w.LB_MouseDown(1 + i % 100);
        h.prog->ED().Text2->SetText(QStringLiteral("备用语句 %1").arg(i));
        QElapsedTimer t;
        t.start();
        h.prog->ED().ImCun_MouseDown();
        librarySaves.push_back(double(t.nsecsElapsed()) / 1e6);
        Harness::flush();

        bl.L1_MouseMove(1 + i % 30);
        bl.ImHD_MouseDown();
        h.prog->ED().Text2->SetText(QStringLiteral("面板语句 %1").arg(i));
        t.restart();
        h.prog->ED().ImCun_MouseDown();
        panelSaves.push_back(double(t.nsecsElapsed()) / 1e6);
        Harness::flush();
    }
    const Stats ls = stats(librarySaves), ps = stats(panelSaves);
    std::printf("save round trip, library slot: median %.2f ms, worst %.2f ms\n", ls.median,
                ls.worst);
    std::printf("save round trip, panel slot:   median %.2f ms, worst %.2f ms\n", ps.median,
                ps.worst);
    if (!h.errors.isEmpty()) {
        std::fprintf(stderr, "saves reported: %s\n", qPrintable(h.errors.join(QLatin1Char('\n'))));
        ok = false;
    }

    // Hover: the pointer sweeps down the numbers and the phrases, each move
    // followed by the repaint and shape work it causes.
    BlBForm& w = h.prog->blB();
    h.prog->blB.Show();
    QCoreApplication::processEvents();
    constexpr int Moves = 3000;
    const double cpuStart = threadCpuMs();
    for (int i = 0; i < Moves; ++i) {
        const int row = 1 + (i / 3) % 29; // a few motion events per row
        if ((i / 90) % 2)
            w.LB_MouseMove(row);
        else
            w.L1_MouseMove(row);
        QCoreApplication::processEvents();
    }
    const double perMove = (threadCpuMs() - cpuStart) / Moves;
    const double percent = perMove * MovesPerSecond / 10.0; // ms per second -> % of a core
    std::printf("hover over the list: %.3f ms CPU per move, %.2f %% of a core at %.0f moves/s "
                "(target < %.0f %%)\n",
                perMove, percent, MovesPerSecond, HoverTargetPercent);
    ok = ok && percent < HoverTargetPercent;

    return ok ? 0 : 1;
}
