// The find window's costs: the pinyin of every phrase at start-up (worker
// thread), one keystroke's search over the 250 phrases and over 25,000
// generated ones, opening the window (headless: from the hotkey's handler to
// a shown window), and the memory the feature adds.
#include "find/finder.h"
#include "find/findform.h"
#include "find/search.h"
#include "panel/bl.h"
#include "support/harness.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include <time.h>
#include <vector>

using namespace rd;

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double msSince(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

long rssKiB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// What an agent types, one keystroke at a time.
const QStringList Typed = {QStringLiteral("xiexie"), QStringLiteral("fahuo ems"),
                           QStringLiteral("nh"),     QStringLiteral("yigongshi"),
                           QStringLiteral("kuaidi"), QStringLiteral("谢谢"),
                           QStringLiteral("zhekou"), QStringLiteral("st")};

// Processor time of this thread: on a machine shared with other work the
// wall clock counts the time others ran too.
double threadMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Median processor time of one keystroke's search (every prefix of every
// typed query).
double keystrokeMs(const std::vector<find::Phrase>& phrases, int repeats, int* matches = nullptr) {
    std::vector<double> ms;
    auto none = [](const QString&) { return 0; };
    int total = 0;
    for (int r = 0; r < repeats; ++r)
        for (const QString& q : Typed)
            for (qsizetype n = 1; n <= q.size(); ++n) {
                const QString prefix = q.left(n);
                const double t0 = threadMs();
                const QList<int> hits = find::search(phrases, prefix, none);
                ms.push_back(threadMs() - t0);
                total += int(hits.size());
            }
    if (matches) *matches = total;
    return median(ms);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);

    // The first spelling ever: the table's pages read in.
    const long bare = rssKiB();
    QElapsedTimer t;
    t.start();
    find::Pinyin().spell(QStringLiteral("你好"));
    const double firstMs = msSince(t);
    const long firstKiB = rssKiB() - bare;

    test::Harness h;
    t.restart();
    h.startToPanel();
    const double startMs = msSince(t);
    find::Finder& finder = *h.prog->finder;
    finder.waitForPinyin();
    const double defaultsMs = finder.pinyinStartMs();
    const std::size_t defaults = finder.phrases().size();
    // Every one of the 250 slots in use: the empty ones get variants of the
    // default phrases (spelled when the window first looks at them).
    {
        QStringList seen;
        for (const auto& p : finder.phrases())
            seen << p.text;
        int n = 0;
        for (int set = 1; set <= store::LibrarySet; ++set)
            for (int slot = 1; slot <= store::slotCount(set); ++slot) {
                QString& field = h.prog->store.table(set)[slot];
                if (!store::shown(field).isEmpty()) continue;
                const QString& base = seen[n % seen.size()];
                ++n;
                field = store::field(QString::number(n) + base.mid(n % 5));
            }
    }
    t.restart();
    const std::vector<find::Phrase> phrases = finder.phrases();
    const double laterMs = msSince(t);
    std::size_t spelled = 0;
    for (const auto& p : phrases)
        spelled += p.spelling.bytes() + std::size_t(p.text.size() + p.folded.size()) * 2;

    std::printf("pinyin of the %zu default phrases at start-up: %.1f ms on the worker thread "
                "(the first phrase ever %.3f ms)\n",
                defaults, defaultsMs, firstMs);
    std::printf("pinyin of %zu more phrases at the window's first look: %.1f ms\n",
                phrases.size() - defaults, laterMs);
    std::printf("start-up to the shown panel with the worker running: %.1f ms\n", startMs);

    int hits = 0;
    std::printf("one keystroke over %zu phrases: median %.4f ms\n", phrases.size(),
                keystrokeMs(phrases, 50, &hits));

    // 25,000 phrases: the defaults again and again, each made different.
    find::Pinyin py;
    std::vector<find::Phrase> many;
    many.reserve(25000);
    for (int i = 0; many.size() < 25000; ++i) {
        const find::Phrase& p = phrases[std::size_t(i) % phrases.size()];
        const qsizetype cut = p.text.size() > 4 ? i % (p.text.size() / 2) : 0;
        const QString text = p.text.mid(cut) + p.text.left(cut) + QString::number(i);
        many.push_back({1 + i % 5, 1 + i % 30, text, text.toCaseFolded(), py.spell(text)});
    }
    std::size_t spelledMany = 0;
    for (const auto& p : many)
        spelledMany += p.spelling.bytes() + std::size_t(p.text.size() + p.folded.size()) * 2;
    std::printf("one keystroke over %zu phrases: median %.3f ms\n", many.size(),
                keystrokeMs(many, 3));

    // Opening: the hotkey's handler to a shown window with its first list.
    std::vector<double> opens;
    for (int i = 0; i < 30; ++i) {
        QElapsedTimer o;
        o.start();
        h.desk.pressHotkey();
        QCoreApplication::processEvents();
        opens.push_back(msSince(o));
        finder.close(false);
        QCoreApplication::processEvents();
    }
    std::printf("open the find window (headless): median %.2f ms, first %.2f ms\n", median(opens),
                opens.front());
    const find::PinyinTable& table = find::pinyinTable;
    const std::size_t tableBytes =
        std::size_t(table.count) * (sizeof(char16_t) + sizeof(std::uint16_t)) +
        std::size_t(table.first[table.count]) * sizeof(std::uint16_t) +
        std::size_t(table.at[table.spellings]) +
        std::size_t(table.spellings + 1) * sizeof(std::uint16_t);
    std::printf("memory: %zu KiB for the %zu prepared phrases, %zu KiB for the 25,000; "
                "the pinyin table %zu KiB read-only (%d characters), +%ld KiB resident at the "
                "first spelling\n",
                spelled / 1024, phrases.size(), spelledMany / 1024, tableBytes / 1024, table.count,
                firstKiB);
    return hits > 0 ? 0 : 1;
}
