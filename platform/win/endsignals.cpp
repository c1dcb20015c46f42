#include "platform/endsignals.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include <cstdlib>

#include <windows.h>

namespace rd::sys {

namespace {

std::function<void()>& exitHook() {
    static std::function<void()> hook;
    return hook;
}

void runExitHook() {
    if (std::function<void()> fn = std::move(exitHook())) fn();
}

// Windows ends a session by sending WM_ENDSESSION to every top-level window
// and may end the process as soon as the message returns: the program has to
// store what it must while handling it.
class SessionEnd final : public QAbstractNativeEventFilter {
public:
    explicit SessionEnd(std::function<void(int)> onEnd) : onEnd_(std::move(onEnd)) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "windows_generic_MSG" || done_) return false;
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->message != WM_ENDSESSION || msg->wParam == FALSE) return false;
        done_ = true;
        if (onEnd_) onEnd_(0);
        return false;
    }

private:
    std::function<void(int)> onEnd_;
    bool done_ = false;
};

SessionEnd* filter = nullptr;

} // namespace

EndRequests::EndRequests(std::function<void(int)> onEnd, QObject* parent)
    : QObject(parent), onEnd_(std::move(onEnd)) {
    if (filter || !QCoreApplication::instance()) return; // one at a time
    filter = new SessionEnd(onEnd_);
    QCoreApplication::instance()->installNativeEventFilter(filter);
}

EndRequests::~EndRequests() {
    if (!filter) return;
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(filter);
    delete filter;
    filter = nullptr;
}

void atProcessExit(std::function<void()> fn) {
    static const bool registered = std::atexit(runExitHook) == 0;
    (void)registered;
    exitHook() = std::move(fn);
}

} // namespace rd::sys
