#pragma once

#include "team/folder.h"

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

// The running program's follow loop: a look at the team folder at least
// every IntervalMs, always off the GUI thread, never a second while one is
// still out (a share that hangs holds one look, not a pile of them). Where
// the folder is on this machine's disk, its change notices bring a look at
// once too; on a share they would miss other machines' writes, and the
// timer's look stays everywhere.
namespace rd::team {

// What the tray says.
struct Status {
    bool reachable = true;
    QDateTime since;    // when the folder was last found reachable or not
    QString inUse;      // the snapshot taken; empty: none
    QString problem;    // the last refusal, empty when none
    bool retry = false; // a snapshot named but not arrived yet
};

class Watcher : public QObject {
    Q_OBJECT
public:
    static constexpr int IntervalMs = 5000;
    // A look out longer than this counts the folder as out of reach.
    static constexpr qint64 HangMs = 10000;

    // Runs a job off the GUI thread; the default starts a thread of its own
    // that nobody waits for, so a look stuck in the system never holds the
    // program's end.
    using Launcher = std::function<void(std::function<void()> job)>;
    using Clock = std::function<QDateTime()>;

    Watcher(QString folder, QString taken, QObject* parent = nullptr, Launcher launch = {},
            Clock clock = {});
    ~Watcher() override;

    // Starts the timer and the first look; stop() ends both (a look out
    // still ends, and is passed over).
    void start();
    void stop();
    QTimer& timer() { return timer_; }

    // The timer's handler: a look unless one is out; marks a look out for
    // longer than HangMs as the folder out of reach.
    void tick();
    // The handler of a finished look (on the GUI thread).
    void received(const Look& look);
    // After the program applied the snapshot (apply.h), or at start from the
    // data folder's record.
    void setTaken(const QString& snapshot);
    // The handler of a change notice of the folder: a look now, or once the
    // one out is back.
    void changed();
    bool watchingChanges() const { return notices_ != nullptr; }

    bool looking() const { return looking_; }
    Status status() const { return status_; }
    const QString& folder() const { return folder_; }

signals:
    // A new snapshot, checked, for the program to apply.
    void snapshotReady(const rd::team::Snapshot& snapshot);
    void statusChanged();

private:
    void setReachable(bool reachable);
    // Starts or ends the change notices as the last look found the folder.
    void watchChanges(bool on);

    QString folder_;
    QString taken_;
    Launcher launch_;
    Clock clock_;
    QTimer timer_;
    bool looking_ = false;
    bool started_ = false;
    bool lookAgain_ = false; // a change was told while a look was out
    std::unique_ptr<QFileSystemWatcher> notices_;
    QDateTime lookStarted_;
    // Tells the look in flight whether its answer is still wanted.
    std::shared_ptr<int> generation_;
    Status status_;
};

} // namespace rd::team
