#include "integration/quit.h"

#include "integration/control.h"
#include "platform/system.h"

#include <QDeadlineTimer>
#include <QThread>

namespace rd::quit {

void addCommand(ControlServer& server, std::function<void()> end) {
    server.addCommand(Command, [end = std::move(end)](const QString&) {
        // The command waits for this process to be gone, not for the lock:
        // the files of the program are free only then.
        return ControlServer::Reply{true, QString::number(sys::processId()), end};
    });
}

int runningCopy(CommandLine::Streams io, int waitMs) {
    const Answer a = sendRequest(Command);
    if (!a.reached) {
        io.out << CommandLine::tr("Replydeck is not running.") << Qt::endl;
        return 0;
    }
    // A copy that takes no such request (an older version) answers with an
    // error, one that is stuck not at all.
    bool known = false;
    const qint64 pid = a.ok ? a.text.toLongLong(&known) : 0;
    if (!known) {
        io.err << CommandLine::tr("Replydeck cannot be asked to quit (%1); close it from its "
                                  "panel.")
                      .arg(a.text)
               << Qt::endl;
        return CommandLine::Failed;
    }
    const QDeadlineTimer deadline(waitMs);
    while (!sys::processGone(pid)) {
        if (deadline.hasExpired()) {
            io.err
                << CommandLine::tr("Replydeck did not quit within %1 seconds.").arg(waitMs / 1000)
                << Qt::endl;
            return CommandLine::Failed;
        }
        QThread::msleep(50);
    }
    return 0;
}

} // namespace rd::quit
