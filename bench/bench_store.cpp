// Start-up cost of the store: a first start that seeds every file, and a
// later start that only loads the five phrase sets and "Mouse.dat". Also the
// cost of saving one phrase, flush included.
#include "store/store.h"
#include "support/testsupport.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using rd::store::Store;
using rd::test::TempDataDir;

namespace {

// An even count, so the median is the mean of the two middle values once sorted.
constexpr int Runs = 50;

struct Figures {
    double median;
    double fastest;
    double slowest;
};

Figures summarise(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    const std::size_t n = ms.size();
    // For 50 runs: (ms[24] + ms[25]) / 2; for an odd count the single middle value.
    const double median = n % 2 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2;
    return {median, ms.front(), ms.back()};
}

void report(const char* what, const Figures& f) {
    std::printf("%-44s median %8.3f ms  (fastest %.3f, slowest %.3f, %d runs)\n", what, f.median,
                f.fastest, f.slowest, Runs);
}

// Times body once per run; prepare runs untimed before each.
Figures measure(const std::function<void(int)>& prepare, const std::function<void(int)>& body) {
    std::vector<double> ms;
    ms.reserve(Runs);
    for (int run = 0; run < Runs; ++run) {
        // Runs before the timer starts, so setup such as making a fresh folder costs nothing in
        // the figures.
        prepare(run);
        QElapsedTimer timer;
        timer.start();
        body(run);
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return summarise(ms);
}

} // namespace

int main() {
    try {
        // Each first-start run needs an empty folder of its own; prepare pushes it, so dirs[run]
        // exists when body runs.
        std::vector<std::unique_ptr<TempDataDir>> dirs;
        const Figures first =
            measure([&](int) { dirs.push_back(std::make_unique<TempDataDir>()); },
                    [&](int run) {
                        Store store(dirs[std::size_t(run)]->path());
                        store.ShuTop();     // Data1..5.dat, Mouse.dat
                        store.loadBackup(); // Data6.dat
                        store.JiYiKs(9000, 1500, [](QPoint) { return true; }); // Top.dat
                    });

        TempDataDir seeded;
        // Seeding once here means every timed later start finds all files and only loads them.
        Store(seeded.path()).ShuTop();
        const Figures later = measure([](int) {}, [&](int) { Store(seeded.path()).ShuTop(); });

        Store editor(seeded.path());
        editor.ShuTop();
        const Figures save = measure([](int) {},
                                     [&](int run) {
                                         // Cycles through sets 1 to 5 and slots 1 to 30; run 37
                                         // saves set 3, slot 8.
                                         editor.saveSlot(1 + run % 5, 1 + run % 30,
                                                         QStringLiteral("稍等下哦。%1").arg(run));
                                     });

        report("first start (seed and load all files)", first);
        report("later start (load sets 1-5 and Mouse.dat)", later);
        report("save one phrase (write, flush, read back)", save);
    } catch (const rd::store::Failure& f) {
        std::fprintf(stderr, "%s\n", f.what());
        return 1;
    }
    return 0;
}
