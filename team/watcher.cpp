/*
 * Runs the follow loop: tick hands one look at the folder to launch_, and its result comes back
 * queued to the application object, where received updates status_, turns change notices on or off
 * and emits snapshotReady for a snapshot other than the one taken. looking_ keeps a second look
 * from starting while one is out; a change notice meanwhile sets lookAgain_ so received starts
 * another at once. generation_ is shared with each look and replaced by stop, so an answer from
 * before stop is dropped. statusChanged is emitted whenever same() finds status_ changed.
 */
#include "team/watcher.h"

#include "platform/system.h"
#include "team/jobs.h"

#include <QCoreApplication>
#include <QPointer>

#include <utility>

namespace rd::team {

namespace {

// Compares all five fields of Status, so statusChanged is emitted only on a real change.
bool same(const Status& a, const Status& b) {
    return a.reachable == b.reachable && a.since == b.since && a.inUse == b.inUse &&
           a.problem == b.problem && a.retry == b.retry;
}

} // namespace

Watcher::Watcher(QString folder, QString taken, QObject* parent, Launcher launch, Clock clock)
    : QObject(parent), folder_(std::move(folder)), taken_(std::move(taken)),
      launch_(std::move(launch)), clock_(std::move(clock)), generation_(std::make_shared<int>(0)) {
    // Empty launcher and clock fall back to runDetached and the current UTC time.
    if (!launch_) launch_ = runDetached;
    if (!clock_) clock_ = [] { return QDateTime::currentDateTimeUtc(); };
    status_.since = clock_();
    status_.inUse = taken_;
    timer_.setInterval(IntervalMs);
    connect(&timer_, &QTimer::timeout, this, &Watcher::tick);
}

Watcher::~Watcher() = default;

void Watcher::start() {
    started_ = true;
    timer_.start();
    tick();
}

void Watcher::stop() {
    started_ = false;
    timer_.stop();
    watchChanges(false);
    lookAgain_ = false;
    // The look out now is answered to nobody.
    generation_ = std::make_shared<int>(0);
    looking_ = false;
}

void Watcher::tick() {
    const QDateTime now = clock_();
    if (looking_) {
        // Marks the folder out of reach once per hung look, as of when it started: a look begun at
        // 12:00:00 and still out at a tick at 12:00:10 gives unreachable since 12:00:00; no new
        // look starts meanwhile.
        if (status_.reachable && lookStarted_.msecsTo(now) >= HangMs) {
            const Status before = status_;
            status_.reachable = false;
            status_.since = lookStarted_;
            if (!same(before, status_)) emit statusChanged();
        }
        return;
    }
    looking_ = true;
    lookStarted_ = now;
    QPointer<Watcher> self(this);
    std::shared_ptr<int> generation = generation_;
    // The job takes copies of folder and taken and only a guarded pointer to the watcher, which is
    // checked on the GUI thread before received runs.
    launch_([folder = folder_, taken = taken_, self, generation] {
        Look result = look(folder, taken);
        // Asked here: on a share that hangs even this may wait.
        result.notifies = result.kind != Look::Unreachable && sys::folderNotifies(folder);
        QCoreApplication* app = QCoreApplication::instance();
        // Without an application object the result is dropped.
        if (!app) return;
        QMetaObject::invokeMethod(
            app,
            [self, generation, result = std::move(result)] {
                if (self && self->generation_ == generation) self->received(result);
            },
            Qt::QueuedConnection);
    });
}

void Watcher::setReachable(bool reachable) {
    if (status_.reachable == reachable) return;
    status_.reachable = reachable;
    // Reachable again counts from now; out of reach counts from when the failing look started.
    status_.since = reachable ? clock_() : lookStarted_;
}

void Watcher::received(const Look& look) {
    looking_ = false;
    const Status before = status_;
    setReachable(look.kind != Look::Unreachable);
    status_.retry = look.kind == Look::RetryLater;
    switch (look.kind) {
    case Look::Unchanged:
    case Look::Empty:
    case Look::Ready:
        status_.problem.clear();
        break;
    case Look::RetryLater:
    case Look::Refused:
    case Look::Unreachable:
        status_.problem = look.message;
        break;
    }
    if (!same(before, status_)) emit statusChanged();
    if (started_) watchChanges(look.notifies);
    // A look that started before the last apply may bring that snapshot again.
    if (look.kind == Look::Ready && look.snapshot.name != taken_) emit snapshotReady(look.snapshot);
    if (std::exchange(lookAgain_, false)) tick();
}

void Watcher::changed() {
    if (looking_)
        lookAgain_ = true;
    else
        tick();
}

void Watcher::watchChanges(bool on) {
    // Does nothing when already in the asked state; if the folder cannot be added the notices stay
    // off and only the timer's looks continue.
    if (on == (notices_ != nullptr)) return;
    if (!on) {
        notices_.reset();
        return;
    }
    // The pointer is replaced by a rename, which the folder's notice tells.
    notices_ = std::make_unique<QFileSystemWatcher>();
    if (!notices_->addPath(folder_)) {
        notices_.reset();
        return;
    }
    connect(notices_.get(), &QFileSystemWatcher::directoryChanged, this, &Watcher::changed);
}

void Watcher::setTaken(const QString& snapshot) {
    taken_ = snapshot;
    // taken_ is always updated; statusChanged only when the shown snapshot differs.
    if (status_.inUse == snapshot) return;
    status_.inUse = snapshot;
    emit statusChanged();
}

} // namespace rd::team
