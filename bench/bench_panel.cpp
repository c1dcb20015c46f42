// Main panel costs: showing a set (AnKs, the 30 rows laid out and filled,
// the window shape rebuilt) and the processor time the panel takes while it
// animates with the pointer resting on a set button.
#include "panel/bl.h"
#include "support/harness.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace rd;
using rd::test::Harness;

namespace {

constexpr double SwitchTargetMs = 3.0;
constexpr double IdleCpuTargetPercent = 1.0;

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[i];
}

double processCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Milliseconds per AnKs plus the shape rebuild it causes: elapsed, and the
// processor time of the GUI thread, which a busy machine disturbs less.
struct Timings {
    std::vector<double> wall, cpu;
};

Timings timeSwitches(BlForm& bl, bool sameSet, int rounds) {
    Timings t;
    for (int i = 0; i < rounds; ++i) {
        const int n = sameSet ? 2 : 1 + i % 5;
        QElapsedTimer clock;
        clock.start();
        const double cpu0 = threadCpuMs();
        bl.AnKs(n);
        bl.rebuildShape();
        t.cpu.push_back(threadCpuMs() - cpu0);
        t.wall.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        // The rebuild AnKs queued is already done; drop it outside the timing.
        QCoreApplication::processEvents();
    }
    return t;
}

// Processor time, in percent of one core, while the event loop runs freely.
double idleCpuPercent(BlForm& bl, const char* what) {
    const int idleMs = 5000;
    QEventLoop loop;
    QTimer::singleShot(idleMs, &loop, &QEventLoop::quit);
    const int rebuilds0 = bl.shapeRebuilds();
    const double cpu0 = processCpuMs();
    loop.exec();
    const double percent = (processCpuMs() - cpu0) * 100.0 / idleMs;
    std::printf("%-34s %.2f %% of one core over %d s (%d panel shape rebuilds)\n", what, percent,
                idleMs / 1000, bl.shapeRebuilds() - rebuilds0);
    return percent;
}

void report(const char* what, const std::vector<double>& ms) {
    std::printf("%-34s median %.3f ms  p90 %.3f ms  max %.3f ms  (%zu runs)\n", what,
                percentile(ms, 0.5), percentile(ms, 0.9), percentile(ms, 1.0), ms.size());
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Harness h;
    h.startToPanel();
    BlForm& bl = h.prog->bl();
    // Long phrases in set 5 make the widest rows and the largest shape.
    for (int k = 1; k <= store::SetSlots; ++k)
        h.prog->store.PhraseSet5[k] = store::field(QString(40 + k, QChar(0x8BDD)));

    // Idle cost: the list open, the pointer on set button 3, so both the edit
    // icon and the eye animate; the event loop runs as in real use. Measured
    // with every window loaded, then with the panel's hidden companions
    // unloaded, which tells the panel's own share from theirs (on the
    // offscreen platform the hidden windows keep rebuilding their shapes, which
    // a real X server does not make them do).
    bl.An_Down(3);
    bl.An_MouseMove(3);
    const double wholeCpu = idleCpuPercent(bl, "animating, all windows loaded");
    h.prog->blB.Unload();
    h.prog->zHlp.Unload();
    Harness::flush();
    const double panelCpu = idleCpuPercent(bl, "animating, panel and badge only");

    bl.TimHD->SetEnabled(false); // keep ticks out of the timings
    timeSwitches(bl, false, 20); // warm caches (fonts, glyphs)
    const auto switching = timeSwitches(bl, false, 300);
    const auto refilling = timeSwitches(bl, true, 300);
    report("AnKs + shape, switching sets", switching.wall);
    report("  processor time", switching.cpu);
    report("AnKs + shape, same set again", refilling.wall);
    report("  processor time", refilling.cpu);

    bool ok = true;
    if (percentile(switching.cpu, 0.5) > SwitchTargetMs) {
        std::printf("over target: switching sets should take below %.1f ms\n", SwitchTargetMs);
        ok = false;
    }
    std::printf("(all windows loaded: %.2f %%)\n", wholeCpu);
    if (panelCpu > IdleCpuTargetPercent) {
        std::printf("over target: animating should take below %.1f %% of a core\n",
                    IdleCpuTargetPercent);
        ok = false;
    }
    return ok ? 0 : 1;
}
