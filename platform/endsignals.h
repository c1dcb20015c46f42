#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace rd::sys {

// The system's requests to end (SIGTERM at shutdown or from a session
// manager, SIGHUP when the session goes, SIGINT and SIGQUIT from the
// terminal it was started in) turned into a call on the event
// loop, so that the program ends through its normal exit and stores what it
// must. While one lives the signals are caught; afterwards they are as they
// were.
class EndRequests final : public QObject {
    Q_OBJECT
public:
    explicit EndRequests(std::function<void(int signal)> onEnd, QObject* parent = nullptr);
    ~EndRequests() override;
    EndRequests(const EndRequests&) = delete;
    EndRequests& operator=(const EndRequests&) = delete;

    // False when the signals could not be caught (no pipe): they then end
    // the program at once, as before.
    bool active() const { return notifier_ != nullptr; }

private:
    std::function<void(int)> onEnd_;
    QSocketNotifier* notifier_ = nullptr;
};

// Runs fn when the process ends through exit() without returning from main,
// as Qt's X11 layer ends it when the connection to the X server is lost (a
// logout). One at a time; an empty fn clears it.
void atProcessExit(std::function<void()> fn);

} // namespace rd::sys
