// The panel's turn while the running copy takes a 4 MB file of bad lines
// (the worst a command can hand it): the plan runs beside the event loop,
// whose longest wait must stay under 100 ms, and the report of the first
// hundred problems is built in a moment. Also prints the peak memory.
#include "exchange/exchange.h"
#include "exchange/inprogram.h"
#include "store/store.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr qint64 WorstWaitMs = 100;

QByteArray peakMemory() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return "?";
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed();
    return "?";
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    rd::store::Store s(dir.path() + QLatin1Char('/'));
    s.ShuTop();
    s.loadBackup();

    QByteArray file = "set,slot,text\r\n";
    while (file.size() + 7 <= rd::exchange::MaxImportBytes)
        file += "9,1,x\r\n";

    QElapsedTimer clock;
    qint64 last = 0, worst = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        worst = std::max(worst, now - last);
        last = now;
    });
    clock.start();
    tick.start();
    const rd::exchange::Plan plan = rd::exchange::planAside(s, file);
    const qint64 planMs = clock.elapsed();
    const QStringList lines = rd::exchange::report(QStringLiteral("f.csv"), plan, nullptr);
    const qint64 allMs = clock.elapsed();
    worst = std::max(worst, allMs - last);
    tick.stop();

    std::printf("4 MB import of %zu bad lines: plan %lld ms, report %lld ms (%lld lines), "
                "longest wait of the event loop %lld ms (limit %lld), peak memory %s\n",
                plan.problems.size(), planMs, allMs - planMs, qint64(lines.size()), worst,
                WorstWaitMs, peakMemory().constData());
    return worst < WorstWaitMs ? 0 : 1;
}
