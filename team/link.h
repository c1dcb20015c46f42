#pragma once

#include "run/run.h"
#include "team/apply.h"
#include "team/config.h"
#include "team/usage.h"
#include "team/watcher.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

// The running copy's side of its team: the watcher's looks (off the GUI
// thread), each new snapshot applied all or nothing once no send is under
// way, the windows shown the new phrases, the team's sets kept read-only on
// an agent's desk and this desk's usage written to the team folder.
namespace rd::team {

class Link : public QObject {
    Q_OBJECT
public:
    // sends(text): how often this desk sent the text (the find window's
    // counts).
    // launch runs the work in the team folder and the apply's writes off the
    // GUI thread (tests may run it at once); empty: a thread of its own.
    using Launcher = std::function<void(std::function<void()>)>;
    Link(Run& run, Config config, std::function<int(const QString&)> sends,
         QObject* parent = nullptr, Launcher launch = {});

    // Starts the looks and the usage timer.
    void start();
    void stop();
    const Config& config() const { return config_; }
    Watcher& watcher() { return watcher_; }

    // Whether the team publishes that set and this desk may not change it
    // (every desk but the lead's).
    bool readOnly(int set) const;
    // One line for the tray: the snapshot in use, and since when the folder
    // is out of reach.
    QString statusText() const;

    // Handlers, called directly by tests: a snapshot the watcher found; the
    // retry of one held back while a send or another change ran; a usage
    // write that may be due (nowMs on a monotonic clock).
    void offer(const Snapshot& snapshot);
    void applyPending();
    // The new phrases are being written into that set's file: a save there
    // waits. applying() says whether any apply is out.
    bool applying(int set) const;
    bool applying() const { return applying_; }
    void usageTick(qint64 nowMs);
    QTimer& retryTimer() { return retry_; }
    // A usage write is out on its thread.
    bool writingUsage() const { return writing_; }
    QTimer& usageTimer() { return usage_; }

    // The tray's publish: this desk's phrases of the team's sets (all of
    // them for a first snapshot) as the team's new snapshot. The folder is
    // written on a thread of its own; told() says how it went.
    void publish();

signals:
    void statusChanged();
    // A sentence for the agent about something she asked for.
    void told(const QString& message);

private:
    // The snapshot this desk holds, from the record and the phrases (for the
    // usage counts: only the name and the texts are used).
    Snapshot current() const;
    // The end of an apply, on the GUI thread: the program's tables take the
    // written slots from the tables the apply wrote.
    void applied(const Snapshot& snapshot, const Applied& applied, store::Store& tables);

    Run& run_;
    Config config_;
    Launcher launch_;
    std::function<int(const QString&)> sends_;
    Record record_;
    Watcher watcher_;
    std::optional<Snapshot> pending_;
    QString lastTold_;      // the snapshot whose apply failed last
    qint64 failedAtMs_ = 0; // when, on clock_
    QTimer retry_;
    QTimer usage_;
    QElapsedTimer clock_;
    UsageSchedule schedule_;
    bool writing_ = false;    // a usage write is out
    bool publishing_ = false; // a publish is out
    bool applying_ = false;   // an apply's writes are out
    Sets applyingSets_;
};

} // namespace rd::team
