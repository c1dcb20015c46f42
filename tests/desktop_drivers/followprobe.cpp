// Measures following the chat window on a real X display, for bench_follow.sh.
//   followprobe lookup N REPS
//       opens N windows of another client, then times REPS lookups of the chat
//       window (the window list and the computing of both points); prints
//       LOOKUP windows=N median=<ms> worst=<ms>
//   followprobe hits MOVES CHATPEER
//       starts the stand-in chat program, remembers its input box and button
//       as a calibration does, then moves and resizes it MOVES times at random
//       and counts where the points computed from the window land against the
//       recorded points; prints
//       HITS moves=M follow-input=.. follow-button=.. fixed-input=.. fixed-button=..
#include "follow/chatwindow.h"
#include "platform/desktop.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace rd;

namespace {

void say(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

int usage() {
    std::fputs("usage: followprobe lookup N REPS | hits MOVES CHATPEER\n", stderr);
    return 2;
}

// Waits until the window manager shows all n windows of the class.
bool waitForClients(Desktop& desk, const QString& windowClass, int n) {
    for (int i = 0; i < 400; ++i) {
        QCoreApplication::processEvents();
        int shown = 0;
        for (const TopWindow& w : desk.windowList().windows)
            shown += w.windowClass == windowClass && !w.minimised;
        if (shown == n) return true;
        QThread::msleep(50);
    }
    return false;
}

int lookup(int n, int reps) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 1;
    const std::unique_ptr<Desktop> real = makeDesktop();
    Desktop& desk = *real;
    const int before = int(desk.windowList().windows.size());
    QRandomGenerator rng(7);
    for (int i = 0; i < n; ++i) {
        const Window w =
            XCreateSimpleWindow(d, DefaultRootWindow(d), rng.bounded(900), rng.bounded(700),
                                200 + rng.bounded(200), 100 + rng.bounded(200), 0, 0, 0xffffff);
        XClassHint hint{const_cast<char*>("filler"), const_cast<char*>("Filler")};
        XSetClassHint(d, w, &hint);
        const QByteArray name = "filler " + QByteArray::number(i);
        XStoreName(d, w, name.constData());
        XMapWindow(d, w);
    }
    XSync(d, False);
    if (!waitForClients(desk, QStringLiteral("filler.Filler"), n)) {
        std::fputs("followprobe: the window manager does not list the windows\n", stderr);
        return 1;
    }
    // The chat window is the lowest filler; its title is not the topmost's.
    TopWindow chat;
    chat.windowClass = QStringLiteral("filler.Filler");
    chat.title = QStringLiteral("filler 0");
    chat.client = QRect(0, 0, 400, 300);
    follow::Anchors anchors;
    anchors.point[0] = follow::anchorFor({20, 280}, chat);
    anchors.point[1] = follow::anchorFor({380, 290}, chat);
    std::vector<double> ms;
    int followed = 0;
    qsizetype fewest = n + before, most = 0;
    for (int i = 0; i < reps; ++i) {
        QElapsedTimer t;
        t.start();
        const WindowList list = desk.windowList();
        const follow::Targets r = follow::resolve(anchors, {20, 280}, {380, 290}, list);
        ms.push_back(t.nsecsElapsed() / 1e6);
        followed += r.kind != follow::Targets::Fixed;
        fewest = std::min(fewest, list.windows.size());
        most = std::max(most, list.windows.size());
    }
    std::sort(ms.begin(), ms.end());
    say(QStringLiteral("LOOKUP windows=%1 listed=%6..%7 median=%2 worst=%3 found=%4/%5")
            .arg(n + before)
            .arg(ms[ms.size() / 2], 0, 'f', 3)
            .arg(ms.back(), 0, 'f', 3)
            .arg(followed)
            .arg(reps)
            .arg(fewest)
            .arg(most));
    XCloseDisplay(d);
    return 0;
}

struct Rects {
    QRect input, button;
};

// The next RECTS line of the stand-in, or nothing within the timeout.
std::optional<Rects> nextRects(QProcess& peer, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        while (peer.canReadLine()) {
            const QList<QByteArray> w = peer.readLine().trimmed().split(' ');
            if (w.size() != 9 || w[0] != "RECTS") continue;
            return Rects{QRect(w[1].toInt(), w[2].toInt(), w[3].toInt(), w[4].toInt()),
                         QRect(w[5].toInt(), w[6].toInt(), w[7].toInt(), w[8].toInt())};
        }
        peer.waitForReadyRead(50);
    }
    return std::nullopt;
}

int hits(int moves, const QString& chatpeer) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 1;
    const std::unique_ptr<Desktop> real = makeDesktop();
    Desktop& desk = *real;
    QProcess peer;
    peer.start(chatpeer, {QStringLiteral("--geometry"), QStringLiteral("100,100"),
                          QStringLiteral("--rects")});
    std::optional<Rects> rects = nextRects(peer, 15000);
    if (!rects) {
        std::fputs("followprobe: the stand-in chat program does not report\n", stderr);
        return 1;
    }
    // Later reports (the window manager placing it) until it keeps still.
    while (auto more = nextRects(peer, 500))
        rects = more;
    const QPoint fixed1 = rects->input.center();
    const QPoint fixed2 = rects->button.center();
    const WindowList list = desk.windowList();
    const int under = follow::windowAt(fixed1, list);
    if (under < 0 || follow::windowAt(fixed2, list) != under) {
        std::fputs("followprobe: no window under the stand-in's input box\n", stderr);
        return 1;
    }
    const TopWindow chat = list.windows.at(under);
    follow::Anchors anchors;
    anchors.point[0] = follow::anchorFor(fixed1, chat);
    anchors.point[1] = follow::anchorFor(fixed2, chat);

    QRandomGenerator rng(2024);
    int done = 0, followInput = 0, followButton = 0, fixedInput = 0, fixedButton = 0;
    for (int i = 0; i < moves; ++i) {
        const int w = 420 + rng.bounded(700);
        const int h = 70 + rng.bounded(400);
        const int x = rng.bounded(1280 - w);
        const int y = 30 + rng.bounded(960 - 60 - h);
        XMoveResizeWindow(d, static_cast<Window>(chat.id), x, y, static_cast<unsigned>(w),
                          static_cast<unsigned>(h));
        XSync(d, False);
        std::optional<Rects> now = nextRects(peer, 2000);
        if (!now) continue; // nothing changed
        while (auto more = nextRects(peer, 100))
            now = more;
        ++done;
        const follow::Targets t = follow::resolve(anchors, fixed1, fixed2, desk.windowList());
        followInput += now->input.contains(t.p1);
        followButton += now->button.contains(t.p2);
        fixedInput += now->input.contains(fixed1);
        fixedButton += now->button.contains(fixed2);
    }
    say(QStringLiteral("HITS moves=%1 follow-input=%2 follow-button=%3 fixed-input=%4 "
                       "fixed-button=%5")
            .arg(done)
            .arg(followInput)
            .arg(followButton)
            .arg(fixedInput)
            .arg(fixedButton));
    peer.kill();
    peer.waitForFinished(2000);
    XCloseDisplay(d);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() == 3 && args[0] == QLatin1String("lookup"))
        return lookup(args[1].toInt(), args[2].toInt());
    if (args.size() == 3 && args[0] == QLatin1String("hits")) return hits(args[1].toInt(), args[2]);
    return usage();
}
