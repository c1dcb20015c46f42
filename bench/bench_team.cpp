// The team folder's figures: one look at a folder whose pointer has not
// moved (processor time, the running copy pays it every 5 s), and the
// apply of a snapshot that changes all 250 slots: its whole time (its
// flushed writes run off the GUI thread, on a copy of the tables) and the
// GUI thread's share, the tables copied out and the written slots taken
// back, as the running copy does it. The folders lie on the disk of the
// working directory.
#include "store/store.h"
#include "team/apply.h"
#include "team/folder.h"
#include "team/publish.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr double LookCpuMs = 1.0; // one look at an unchanged folder
constexpr double ApplyMs = 50.0;  // a 250-phrase snapshot applied
constexpr double GuiMs = 16.0;    // the GUI thread held by it, at worst

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::vector<rd::store::SlotText> texts(const char* tag) {
    std::vector<rd::store::SlotText> out;
    for (int set = 1; set <= rd::store::LibrarySet; ++set)
        for (int slot = 1; slot <= rd::store::slotCount(set); ++slot)
            out.push_back({set, slot,
                           QStringLiteral("%1 第%2组第%3条：感谢您的耐心等待，我们会尽快为您处理。")
                               .arg(QString::fromUtf8(tag))
                               .arg(set)
                               .arg(slot)});
    return out;
}

} // namespace

int main() {
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-team-XXXXXX"));
    if (!dir.isValid()) return 1;
    const QString folder = dir.path() + QStringLiteral("/team");
    const QString data = dir.path() + QStringLiteral("/data/");
    QDir().mkpath(folder);
    rd::store::Store s(data);
    try {
        s.ShuTop();
    } catch (const rd::store::Failure& f) {
        std::fprintf(stderr, "%s\n", f.what());
        return 1;
    }
    s.loadBackup();

    bool ok = true;
    std::vector<double> lookCpu, applyMs, guiMs;
    QString base;
    QDateTime when = QDateTime::currentDateTimeUtc();
    for (int run = 0; run < 9; ++run) {
        when = when.addSecs(60);
        const rd::team::Published p = rd::team::publish(
            folder, QStringLiteral("lead"), base, std::nullopt, texts(run % 2 ? "乙" : "甲"), when);
        if (p.status != rd::team::Published::Done) {
            std::fprintf(stderr, "publish: %s\n", qPrintable(p.message));
            return 1;
        }
        base = p.snapshot.name;
        QElapsedTimer gui;
        gui.start();
        rd::store::Store tables = s;
        double guiPart = double(gui.nsecsElapsed()) / 1e6;
        QElapsedTimer t;
        t.start();
        const rd::team::Applied a = rd::team::applyInProgram(tables, p.snapshot, when);
        applyMs.push_back(double(t.nsecsElapsed()) / 1e6);
        if (!a.ok || a.written.size() != 250) {
            std::fprintf(stderr, "apply: %s\n", qPrintable(a.lines.join(QLatin1Char(' '))));
            return 1;
        }
        gui.restart();
        for (const auto& [set, slot] : a.written)
            s.table(set)[slot] = tables.table(set)[slot];
        guiPart += double(gui.nsecsElapsed()) / 1e6;
        guiMs.push_back(guiPart);
        for (int i = 0; i < 50; ++i) {
            const double before = cpuMs();
            const rd::team::Look l = rd::team::look(folder, base);
            lookCpu.push_back(cpuMs() - before);
            if (l.kind != rd::team::Look::Unchanged) return 1;
        }
    }
    std::printf("one look at an unchanged team folder: median %.3f ms processor time (target < "
                "%.1f)\n",
                median(lookCpu), LookCpuMs);
    std::printf("a 250-phrase snapshot applied: median %.1f ms, slowest %.1f ms (target < %.0f)\n",
                median(applyMs), *std::max_element(applyMs.begin(), applyMs.end()), ApplyMs);
    std::printf("the GUI thread's share of it: median %.2f ms, slowest %.2f ms (target < %.0f)\n",
                median(guiMs), *std::max_element(guiMs.begin(), guiMs.end()), GuiMs);
    if (*std::max_element(guiMs.begin(), guiMs.end()) >= GuiMs) ok = false;
    if (median(lookCpu) >= LookCpuMs) ok = false;
    if (median(applyMs) >= ApplyMs) ok = false;
    std::puts(ok ? "PASS" : "FAIL: a target was missed");
    return ok ? 0 : 1;
}
