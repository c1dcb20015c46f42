// Export and import of all 250 phrase slots. An import that changes every
// slot makes the backup (eight files, each flushed) and then 250 flushed
// slot writes, so the disk's flush time decides it; the folder lies on the
// disk of the working directory, not in a memory file system.
#include "exchange/cli.h"
#include "exchange/exchange.h"
#include "store/store.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using rd::store::Store;

namespace {

// Nine runs keep the median a single middle value (index 4 once sorted) and let the two files
// alternate, starting with the first.
constexpr int Runs = 9;

// Takes the timings by value, so sorting leaves the caller's vector untouched; the median is the
// middle element of the sorted copy.
void report(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("%-52s median %9.3f ms  (fastest %.3f, slowest %.3f, %d runs)\n", what,
                ms[ms.size() / 2], ms.front(), ms.back(), int(ms.size()));
}

} // namespace

int main() {
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-exchange-XXXXXX"));
    if (!dir.isValid()) return 1;
    const QString data = dir.path() + QLatin1Char('/');
    Store s(data);
    // ShuTop can throw rd::store::Failure; the benchmark prints it and exits 1 instead of timing a
    // store that never loaded.
    try {
        s.ShuTop();
    } catch (const rd::store::Failure& f) {
        std::fprintf(stderr, "%s\n", f.what());
        return 1;
    }
    s.loadBackup();

    // Two full files whose every slot differs from the other's.
    const auto full = [](const char* tag) {
        // writeCsv asks the callback for each set and slot; the tag puts a different text into
        // every slot of each file.
        return rd::exchange::writeCsv([tag](int set, int slot) {
            return QStringLiteral("%1 第%2组第%3条：感谢您的耐心等待，我们会尽快为您处理。")
                .arg(QString::fromUtf8(tag))
                .arg(set)
                .arg(slot);
        });
    };
    // Importing the two files in turn means each run's file differs from what the previous run
    // stored, so every slot changes again.
    const QByteArray files[2] = {full("甲"), full("乙")};

    rd::exchange::Console quiet;
    // Progress lines are dropped so printing stays out of commandMs; errors still reach stderr.
    quiet.info = [](const QString&) {};
    quiet.error = [](const QString& line) { std::fprintf(stderr, "%s\n", qPrintable(line)); };
    std::vector<double> exportMs, commandMs, planMs, importMs;
    QDateTime when = QDateTime::currentDateTime();
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer t;
        t.start();
        const QByteArray csv = rd::exchange::exportPhrases(s);
        exportMs.push_back(double(t.nsecsElapsed()) / 1e6);
        if (csv.isEmpty()) return 1;

        t.restart();
        if (rd::exchange::runExport(data, dir.path() + QStringLiteral("/out.csv"), quiet) != 0)
            return 1;
        commandMs.push_back(double(t.nsecsElapsed()) / 1e6);

        t.restart();
        const rd::exchange::Plan plan = rd::exchange::planImport(s, files[run % 2]);
        planMs.push_back(double(t.nsecsElapsed()) / 1e6);
        // A plan with fewer than SlotRows changes would time a partial import, so the run is
        // abandoned.
        if (!plan.ok() || int(plan.changes.size()) != rd::exchange::SlotRows) {
            std::fprintf(stderr, "expected every slot to change, got %d\n",
                         int(plan.changes.size()));
            return 1;
        }
        t.restart();
        // Each applied import gets a time one second after the previous one.
        when = when.addSecs(1);
        const rd::exchange::Outcome out = rd::exchange::applyImport(s, plan, when);
        importMs.push_back(double(t.nsecsElapsed()) / 1e6);
        if (!out.ok) {
            std::fprintf(stderr, "%s\n", qPrintable(out.error.text()));
            return 1;
        }
    }
    report("export all 250 slots (to memory)", exportMs);
    report("--export FILE: load the folder, write, flush", commandMs);
    report("import: read and check a full file", planMs);
    report("import of 250 slots: backup, six files written whole", importMs);
    return 0;
}
