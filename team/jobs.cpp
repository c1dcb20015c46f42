#include "team/jobs.h"

#include <QThread>

namespace rd::team {

void runDetached(std::function<void()> job) {
    // A thread of Qt's own rather than a plain one: a plain thread that uses
    // Qt is adopted by it, and on Windows an adopted thread that ended could
    // keep the process from ending.
    QThread* thread = QThread::create(std::move(job));
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

} // namespace rd::team
