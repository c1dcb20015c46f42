#include "platform/endsignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace rd::sys {

namespace {

// A signal handler can only reach static storage: the write end of the
// self-pipe that carries the signal's number into the event loop.
int pipeEnds[2] = {-1, -1};
// Ctrl+C and Ctrl+\ in the terminal the program was started from end it
// the same way as a shutdown: the last counts are stored.
constexpr int Caught[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int CaughtCount = int(sizeof Caught / sizeof Caught[0]);
struct sigaction previous[CaughtCount];

void onSignal(int signal) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(pipeEnds[1], &number, 1);
    errno = saved;
}

std::function<void()>& exitHook() {
    static std::function<void()> hook;
    return hook;
}

void runExitHook() {
    if (std::function<void()> fn = std::move(exitHook())) fn();
}

} // namespace

EndRequests::EndRequests(std::function<void(int)> onEnd, QObject* parent)
    : QObject(parent), onEnd_(std::move(onEnd)) {
    if (pipeEnds[0] >= 0) return; // one at a time
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipeEnds[0] = pipeEnds[1] = -1;
        return;
    }
    notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        unsigned char number = 0;
        while (::read(pipeEnds[0], &number, 1) == 1)
            if (onEnd_) onEnd_(number);
    });
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int i = 0; i < CaughtCount; ++i)
        ::sigaction(Caught[i], &sa, &previous[i]);
}

EndRequests::~EndRequests() {
    if (!notifier_) return;
    for (int i = 0; i < CaughtCount; ++i)
        ::sigaction(Caught[i], &previous[i], nullptr);
    delete notifier_;
    notifier_ = nullptr;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void atProcessExit(std::function<void()> fn) {
    static const bool registered = std::atexit(runExitHook) == 0;
    (void)registered;
    exitHook() = std::move(fn);
}

} // namespace rd::sys
