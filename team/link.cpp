#include "team/link.h"

#include "exchange/exchange.h"
#include "team/jobs.h"
#include "team/publish.h"
#include "team/text.h"

#include <QDir>
#include <QLocale>

#include <map>
#include <memory>

namespace rd::team {

namespace {
// A snapshot held back while a send runs is tried again this soon.
constexpr int RetryMs = 300;
// A snapshot whose apply failed is tried again this long after, not at
// every look: each try backs the files up before it writes.
constexpr qint64 FailedRetryMs = 60 * 1000;
} // namespace

Link::Link(Run& run, Config config, std::function<int(const QString&)> sends, QObject* parent,
           Launcher launch)
    : QObject(parent), run_(run), config_(std::move(config)), launch_(std::move(launch)),
      sends_(std::move(sends)), record_(readRecord(run.store.DataDir)),
      watcher_(config_.folder, record_.snapshot, this, launch_) {
    retry_.setSingleShot(true);
    retry_.setInterval(RetryMs);
    connect(&retry_, &QTimer::timeout, this, &Link::applyPending);
    usage_.setInterval(int(UsageIntervalMs));
    connect(&usage_, &QTimer::timeout, this, [this] { usageTick(clock_.elapsed()); });
    connect(&watcher_, &Watcher::snapshotReady, this, &Link::offer);
    connect(&watcher_, &Watcher::statusChanged, this, &Link::statusChanged);
    clock_.start();
}

void Link::start() {
    watcher_.start();
    usage_.start();
}

void Link::stop() {
    watcher_.stop();
    retry_.stop();
    usage_.stop();
}

bool Link::readOnly(int set) const {
    return !config_.lead && record_.teamSet(set);
}

void Link::offer(const Snapshot& snapshot) {
    if (snapshot.name == lastTold_ && clock_.elapsed() - failedAtMs_ < FailedRetryMs) return;
    pending_ = snapshot;
    applyPending();
}

void Link::applyPending() {
    if (!pending_ || run_.ended || applying_) return;
    // A send in progress is never disturbed: while its clicks and pastes run
    // (each on a timer tick), the new phrases wait. A paste waiting for the
    // agent's click has its phrase on the clipboard already, and may wait
    // for long: it does not hold them.
    const SendSequence::State state = run_.sending.state();
    if (state != SendSequence::State::Idle && state != SendSequence::State::WaitingForClick) {
        retry_.start();
        return;
    }
    // Held until the files are written: an import, in this copy or from the
    // command line, waits for it and the apply waits for an import.
    auto lock = std::make_shared<exchange::ImportLock>(run_.store.DataDir);
    if (!lock->tryLock(0)) {
        retry_.start();
        return;
    }
    const Snapshot snapshot = *pending_;
    pending_.reset();
    applying_ = true;
    applyingSets_ = snapshot.sets;
    // The flushed writes run on a copy of the tables, off the GUI thread;
    // the panel sends from the phrases it has until they are in.
    struct Taken {
        Applied applied;
        std::shared_ptr<store::Store> tables;
    };
    auto tables = std::make_shared<store::Store>(run_.store);
    runAside<Taken>(
        this,
        [tables, snapshot, lock, when = QDateTime::currentDateTime()]() mutable {
            Taken t{apply(*tables, snapshot, when), tables};
            // Let go as soon as the files are in, not when the thread is gone.
            lock.reset();
            return t;
        },
        [this, snapshot](Taken t) { applied(snapshot, t.applied, *t.tables); }, launch_);
}

bool Link::applying(int set) const {
    return applying_ && applyingSets_.contains(set);
}

void Link::applied(const Snapshot& snapshot, const Applied& applied, store::Store& tables) {
    applying_ = false;
    applyingSets_.clear();
    if (!applied.ok) {
        // Told once per snapshot and tried again a minute later (the
        // watcher offers it at every look); the panel sends from the
        // phrases it has.
        if (lastTold_ != snapshot.name && run_.tellAgent)
            run_.tellAgent(applied.lines.join(QLatin1Char('\n')));
        lastTold_ = snapshot.name;
        failedAtMs_ = clock_.elapsed();
    } else {
        lastTold_.clear();
        // The files hold the new phrases; the program's tables take them.
        if (tables.BackupRead && !run_.store.BackupRead) {
            run_.store.PhraseBackup = tables.PhraseBackup;
            run_.store.BackupRead = true;
        }
        std::map<int, std::vector<int>> changed;
        for (const auto& [set, slot] : applied.written) {
            run_.store.table(set)[slot] = tables.table(set)[slot];
            changed[set].push_back(slot);
        }
        record_ = readRecord(run_.store.DataDir);
        watcher_.setTaken(snapshot.name);
        // A look while the files were written offered the same again.
        if (pending_ && pending_->name == snapshot.name) pending_.reset();
        if (!run_.ended)
            for (const auto& [set, written] : changed)
                run_.windows.showNewText(set, written);
        emit statusChanged();
    }
    // One more came meanwhile.
    if (pending_) applyPending();
}

void Link::publish() {
    if (publishing_) return;
    store::Error err;
    if (!run_.store.BackupRead && !run_.store.loadBackup(&err)) {
        emit told(Text::tr("Nothing was published: %1").arg(err.text()));
        return;
    }
    std::vector<store::SlotText> texts;
    for (int set = 1; set <= store::LibrarySet; ++set)
        for (int slot = 1; slot <= store::slotCount(set); ++slot)
            texts.push_back({set, slot, store::shown(run_.store.table(set)[slot])});
    publishing_ = true;
    runAside<QString>(
        this,
        [folder = config_.folder, lead = config_.agent, base = record_.snapshot, texts] {
            return team::publish(folder, lead, base, std::nullopt, texts,
                                 QDateTime::currentDateTimeUtc())
                .message;
        },
        [this](QString message) {
            publishing_ = false;
            emit told(message);
            // The next look takes the new snapshot, which changes no slot here.
            watcher_.tick();
        },
        launch_);
}

QString Link::statusText() const {
    const Status s = watcher_.status();
    const QString inUse = s.inUse.isEmpty() ? Text::tr("no team phrases yet") : s.inUse;
    if (!s.reachable)
        return Text::tr("Team folder out of reach since %1; in use: %2")
            .arg(QLocale().toString(s.since.toLocalTime(), QLocale::ShortFormat), inUse);
    if (!s.problem.isEmpty()) return Text::tr("Team: %1 in use; %2").arg(inUse, s.problem);
    return Text::tr("Team: %1 in use").arg(inUse);
}

Snapshot Link::current() const {
    Snapshot s;
    s.name = record_.snapshot;
    s.sets = record_.sets;
    for (int set : record_.sets)
        for (int slot = 1; slot <= store::slotCount(set); ++slot)
            s.texts.push_back({set, slot, store::shown(run_.store.table(set)[slot])});
    return s;
}

void Link::usageTick(qint64 nowMs) {
    if (record_.snapshot.isEmpty() || config_.agent.isEmpty() || !sends_) return;
    if (record_.sets.contains(store::LibrarySet) && !run_.store.BackupRead) return;
    if (writing_) return;
    const Snapshot snapshot = current();
    const QDateTime when = QDateTime::currentDateTimeUtc();
    // The counts are read here, on the GUI thread; the file is written on a
    // thread of its own, so a share that hangs holds that thread alone.
    std::map<QString, int> counts;
    for (const store::SlotText& t : snapshot.texts)
        counts.emplace(t.text, sends_(t.text));
    const auto sends = [counts](const QString& text) {
        const auto it = counts.find(text);
        return it == counts.end() ? 0 : it->second;
    };
    // The counts without the time, as the schedule compares them.
    const QByteArray content = usageFile(config_.agent, QDateTime(), snapshot, sends);
    if (!schedule_.due(nowMs, content)) return;
    writing_ = true;
    runAside<bool>(
        this,
        [folder = config_.folder, agent = config_.agent, when, snapshot, sends, nowMs] {
            UsageSchedule once;
            QString why;
            const bool ok = writeUsage(folder, agent, when, snapshot, sends, &once, nowMs, &why);
            if (!ok) qWarning("Replydeck: %s", qPrintable(why));
            return ok;
        },
        [this, nowMs, content](bool ok) {
            writing_ = false;
            if (ok) schedule_.wrote(nowMs, content);
        },
        launch_);
}

} // namespace rd::team
