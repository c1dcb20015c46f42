// Crosshair costs: one follow tick headless, and on a real X display the
// processor time while a crosshair follows the pointer at rest and in motion
// over a chat window, and how far the cross trails a pointer moving at 1000 px/s.
//
// The display part runs when RD_TEST_DISPLAY names a reachable X
// server (scripts/bench.sh makes one); otherwise only
// the headless tick is measured.
#include "app/program.h"
#include "autotalk/tuo.h"
#include "platform/desktop.h"
#include "support/fakedesktop.h"
#include "support/testsupport.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <xcb/xcb.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <thread>

#include <pthread.h>
#include <vector>

using namespace rd;

namespace {

constexpr double CpuTargetPercent = 1.0;  // moving
constexpr double RestTargetPercent = 0.3; // the pointer at rest
constexpr int PointerSpeed = 1000;        // pixels per second

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[i];
}

double cpuMs(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Microseconds per follow tick, the pointer moving one pixel per tick.
void headlessTick() {
    FakeDesktop desk;
    test::TempDataDir dir;
    Program prog(desk, dir.path());
    prog.showError = [](const QString&) {};
    desk.placeCursor({100, 100});
    prog.Tuo1.Show();
    TuoForm& cross = prog.Tuo1();
    std::vector<double> moving, still;
    for (int round = 0; round < 50; ++round) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 200; ++i) {
            desk.placeCursor({100 + (round * 200 + i) % 900, 300});
            cross.Tim_Timer();
        }
        moving.push_back(static_cast<double>(t.nsecsElapsed()) / 1e3 / 200);
        desk.clear();
        t.restart();
        for (int i = 0; i < 200; ++i)
            cross.Tim_Timer();
        still.push_back(static_cast<double>(t.nsecsElapsed()) / 1e3 / 200);
        desk.clear();
        QCoreApplication::processEvents();
    }
    std::printf("%-44s median %.2f us  p90 %.2f us\n", "follow tick, headless, pointer moving",
                percentile(moving, 0.5), percentile(moving, 0.9));
    std::printf("%-44s median %.2f us  p90 %.2f us\n", "follow tick, headless, pointer still",
                percentile(still, 0.5), percentile(still, 0.9));
}

// Runs the event loop for ms milliseconds.
void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Moves the pointer back and forth along a line at PointerSpeed on its own
// X connection, through XTest as a mouse would (a warp is no device motion),
// and samples, every few milliseconds, how far the cross's
// centre lies behind the pointer.
struct Mover {
    Window crossWindow = 0;
    int durationMs = 0;
    int periodMs = 1; // how often the pointer reports a new position
    std::vector<double> trail;
    double cpuMs = 0; // this thread's own processor time
    bool ok = false;

    void run() {
        pthread_setname_np(pthread_self(), "pointer mover"); // apart in profiles
        Display* d = XOpenDisplay(nullptr);
        if (!d) return;
        const Window root = XDefaultRootWindow(d);
        const int left = 200, right = 1000;
        const double cpu0 = ::cpuMs(CLOCK_THREAD_CPUTIME_ID);
        const auto start = std::chrono::steady_clock::now();
        int sample = 0;
        for (;;) {
            const auto now = std::chrono::steady_clock::now();
            const double ms = std::chrono::duration<double, std::milli>(now - start).count();
            if (ms >= durationMs) break;
            // A triangle wave: left → right → left at PointerSpeed.
            const int span = right - left;
            const int travelled = static_cast<int>(ms * PointerSpeed / 1000.0) % (2 * span);
            const int x = left + (travelled < span ? travelled : 2 * span - travelled);
            XTestFakeMotionEvent(d, -1, x, 400, CurrentTime);
            XFlush(d);
            if ((++sample * periodMs) % 4 == 0 && ms > 200) {
                int wx = 0, wy = 0;
                Window child = 0;
                if (XTranslateCoordinates(d, crossWindow, root, 0, 0, &wx, &wy, &child))
                    trail.push_back(std::abs(x - (wx + TuoForm::Centre)));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(periodMs));
        }
        cpuMs = ::cpuMs(CLOCK_THREAD_CPUTIME_ID) - cpu0;
        XCloseDisplay(d);
        ok = true;
    }
};

// Counts the X events that reach the program, by kind: core event codes, and
// "xi<type>" for XInput 2 events.
struct EventCount final : QAbstractNativeEventFilter {
    std::map<QString, int> kinds;
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(message);
        const int kind = e->response_type & 0x7f;
        if (kind == XCB_GE_GENERIC)
            ++kinds[QStringLiteral("xi%1").arg(
                static_cast<const xcb_ge_generic_event_t*>(message)->event_type)];
        else
            ++kinds[QString::number(kind)];
        return false;
    }
    QString take(int ms) {
        QStringList parts;
        int total = 0;
        for (const auto& [k, n] : kinds) {
            parts << QStringLiteral("%1:%2").arg(k).arg(n * 1000 / ms);
            total += n;
        }
        kinds.clear();
        return QStringLiteral("%1/s (%2)").arg(total * 1000 / ms).arg(parts.join(QLatin1Char(' ')));
    }
};

struct Motion {
    double cpuPercent;
    std::vector<double> trail;
};

// A window following a pointer that reports a new position every periodMs.
bool measureMotion(QWidget& follower, int periodMs, Motion& out) {
    Mover mover;
    mover.crossWindow = static_cast<Window>(follower.winId());
    mover.durationMs = 5000;
    mover.periodMs = periodMs;
    const double cpu0 = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    std::thread thread([&mover] { mover.run(); });
    runFor(mover.durationMs + 100);
    thread.join();
    if (!mover.ok) return false;
    // The mover's own thread stands in for the agent's hand: not counted.
    out.cpuPercent =
        (cpuMs(CLOCK_PROCESS_CPUTIME_ID) - cpu0 - mover.cpuMs) * 100.0 / (mover.durationMs + 100);
    out.trail = std::move(mover.trail);
    return true;
}

// The floor for following: the least a Qt program does to keep a small
// frameless, always-on-top window on the pointer at the crosshair's step
// (read the pointer once a frame, move when it moved), measured the same way.
bool bareFollowing(std::map<int, double>& percent) {
    QWidget bare;
    // Clicks pass through it, as through the cross's see-through parts.
    bare.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool |
                        Qt::X11BypassWindowManagerHint | Qt::WindowTransparentForInput);
    bare.resize(2 * TuoForm::Centre + 1, 2 * TuoForm::Centre + 1);
    bare.show();
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(TuoForm::followStepMs(bare.screen()));
    QObject::connect(&tick, &QTimer::timeout, &bare, [&bare] {
        const QPoint to = QCursor::pos() - QPoint(TuoForm::Centre, TuoForm::Centre);
        if (to != bare.pos()) bare.move(to);
    });
    tick.start();
    runFor(500);
    for (const int hz : {125, 1000}) {
        Motion m{};
        if (!measureMotion(bare, 1000 / hz, m)) return false;
        percent[hz] = m.cpuPercent;
        const QByteArray what =
            QStringLiteral("bare window following, mouse at %1 Hz").arg(hz).toUtf8();
        std::printf("%-44s %.2f %% of one core\n", what.constData(), m.cpuPercent);
    }
    return true;
}

// The chat program the cross travels over at a desk: a plain window under the
// pointer's whole path, of another client. Over the bare root the cross would
// draw the root's crossing events to Qt at every step the pointer slips off
// it, which no desk shows.
struct ChatWindow {
    Display* d = XOpenDisplay(nullptr);
    ChatWindow() {
        if (!d) return;
        XSetWindowAttributes a{};
        a.override_redirect = True;
        a.background_pixel = XWhitePixel(d, XDefaultScreen(d));
        const Window w =
            XCreateWindow(d, XDefaultRootWindow(d), 100, 300, 1000, 200, 0, CopyFromParent,
                          InputOutput, nullptr, CWOverrideRedirect | CWBackPixel, &a);
        XMapWindow(d, w);
        XLowerWindow(d, w);
        XSync(d, False);
    }
    ~ChatWindow() {
        if (d) XCloseDisplay(d);
    }
    ChatWindow(const ChatWindow&) = delete;
    ChatWindow& operator=(const ChatWindow&) = delete;
};

int displayPart(bool& withinTarget) {
    const ChatWindow chat;
    const std::unique_ptr<Desktop> real = makeDesktop();
    Desktop& desk = *real;
    test::TempDataDir dir;
    Program prog(desk, dir.path());
    prog.showError = [](const QString& m) { std::printf("error: %s\n", qPrintable(m)); };
    desk.setCursorPos(400, 400);
    std::map<int, double> bare;
    if (!bareFollowing(bare)) {
        std::printf("the pointer could not be moved\n");
        return 1;
    }
    prog.Tuo1.Show();
    TuoForm& cross = prog.Tuo1();
    runFor(500); // mapped, shaped, settled
    EventCount events;
    qApp->installNativeEventFilter(&events);

    const int restMs = 5000;
    events.take(1);
    const double cpu0 = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    runFor(restMs);
    const double restPercent = (cpuMs(CLOCK_PROCESS_CPUTIME_ID) - cpu0) * 100.0 / restMs;
    std::printf("%-44s %.2f %% of one core over %d s\n", "following, pointer at rest", restPercent,
                restMs / 1000);
    std::printf("%-44s %s\n", "  X events received", qPrintable(events.take(restMs)));

    withinTarget = restPercent < RestTargetPercent;
    // A common mouse reports 125 times a second, a fast one 1000 times.
    for (const int hz : {125, 1000}) {
        Motion m{};
        if (!measureMotion(cross, 1000 / hz, m)) {
            std::printf("the pointer could not be moved\n");
            return 1;
        }
        const QByteArray what =
            QStringLiteral("following, 1000 px/s, mouse at %1 Hz").arg(hz).toUtf8();
        std::printf("%-44s %.2f %% of one core\n", what.constData(), m.cpuPercent);
        std::printf("%-44s %s\n", "  X events received", qPrintable(events.take(5100)));
        std::printf("%-44s median %.1f px  p90 %.1f px  max %.1f px  (%zu samples)\n",
                    "  cross centre behind the pointer", percentile(m.trail, 0.5),
                    percentile(m.trail, 0.9), percentile(m.trail, 1.0), m.trail.size());
        withinTarget = withinTarget && m.cpuPercent < CpuTargetPercent;
    }
    qApp->removeNativeEventFilter(&events);
    if (!withinTarget)
        std::printf("over target: following should take below %.1f %% of a core at rest, "
                    "%.1f %% moving\n",
                    RestTargetPercent, CpuTargetPercent);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Only a display made for tests: this moves the pointer about.
    const QByteArray display = qgetenv("RD_TEST_DISPLAY");
    bool onDisplay = false;
    if (!display.isEmpty()) {
        if (Display* d = XOpenDisplay(display.constData())) {
            XCloseDisplay(d);
            qputenv("DISPLAY", display);
            qputenv("QT_QPA_PLATFORM", "xcb");
            onDisplay = true;
        }
    }
    QApplication app(argc, argv);
    headlessTick();
    if (!onDisplay) {
        std::printf("no X display: processor time and trailing not measured\n");
        return 0;
    }
    bool withinTarget = true;
    const int rc = displayPart(withinTarget);
    return rc != 0 ? rc : (withinTarget ? 0 : 1);
}
