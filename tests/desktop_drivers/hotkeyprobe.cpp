// Times how long a window takes to be mapped after a key combination, for
// the find window's benchmark:
//   hotkeyprobe WINDOW ROUNDS
//   hotkeyprobe first
// The first form: each round presses Ctrl+Alt+Space through XTest, waits for WINDOW (an X
// window id, hex or decimal) to be mapped, prints "OPEN <ms>", then presses
// Escape and waits for it to be unmapped. Ends with "MEDIAN <ms>". The second
// form times one press to the first window mapped anywhere on the screen (a
// window that does not exist yet), printing "OPEN <ms>".
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include <poll.h>
#include <time.h>

namespace {

using Clock = std::chrono::steady_clock;

void keys(Display* d, std::initializer_list<KeySym> syms) {
    std::vector<KeyCode> codes;
    for (KeySym s : syms)
        codes.push_back(XKeysymToKeycode(d, s));
    for (KeyCode c : codes)
        XTestFakeKeyEvent(d, c, True, CurrentTime);
    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
        XTestFakeKeyEvent(d, *it, False, CurrentTime);
    XFlush(d);
}

// Waits up to 5 s for an event of the given type on the watched window.
bool waitFor(Display* d, int type) {
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < end) {
        while (XPending(d) > 0) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == type) return true;
        }
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        poll(&p, 1, 50);
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    const bool first = argc == 2 && std::string_view(argv[1]) == "first";
    if (argc != 3 && !first) {
        std::fputs("usage: hotkeyprobe WINDOW ROUNDS | hotkeyprobe first\n", stderr);
        return 2;
    }
    if (first) {
        Display* d = XOpenDisplay(nullptr);
        if (!d) return 1;
        XSelectInput(d, XDefaultRootWindow(d), SubstructureNotifyMask);
        XSync(d, False);
        const auto start = Clock::now();
        keys(d, {XK_Control_L, XK_Alt_L, XK_space});
        if (!waitFor(d, MapNotify)) {
            std::puts("TIMEOUT");
            return 1;
        }
        std::printf("OPEN %.2f\n",
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        XCloseDisplay(d);
        return 0;
    }
    const Window w = std::strtoul(argv[1], nullptr, 0);
    const int rounds = std::atoi(argv[2]);
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 1;
    XSelectInput(d, w, StructureNotifyMask);
    XSync(d, False);
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        keys(d, {XK_Control_L, XK_Alt_L, XK_space});
        if (!waitFor(d, MapNotify)) {
            std::puts("TIMEOUT");
            return 1;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        std::printf("OPEN %.2f\n", ms.back());
        std::fflush(stdout);
        // Esc goes to the window once it has the focus.
        struct timespec settle {
            0, 200 * 1000 * 1000
        };
        nanosleep(&settle, nullptr);
        keys(d, {XK_Escape});
        if (!waitFor(d, UnmapNotify)) {
            std::puts("TIMEOUT");
            return 1;
        }
        // The focus goes back before the next round.
        struct timespec pause {
            0, 100 * 1000 * 1000
        };
        nanosleep(&pause, nullptr);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("MEDIAN %.2f\n", ms[ms.size() / 2]);
    XCloseDisplay(d);
    return 0;
}
