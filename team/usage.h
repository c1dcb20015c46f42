#pragma once

#include "team/format.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// How often the team's phrases are sent: each desk writes its own counts of
// the current snapshot's phrases to agents/<name>.txt in the team folder
// (JSON, replaced whole), and the lead's report adds them up.
namespace rd::team {

constexpr qint64 MaxUsageBytes = 256 * 1024;
// A desk writes its file at most this often.
constexpr qint64 UsageIntervalMs = 60 * 1000;

// The rate rule, on a clock the caller gives (milliseconds of a monotonic
// clock): a write is due when the counts differ from those last written and
// the last write is at least UsageIntervalMs ago (the first is due at once).
class UsageSchedule {
public:
    bool due(qint64 nowMs, const QByteArray& content) const;
    void wrote(qint64 nowMs, const QByteArray& content);

private:
    bool written_ = false;
    qint64 lastMs_ = 0;
    QByteArray last_;
};

// The counts of every phrase of the snapshot that is not blank;
// sends(text) is how often this desk sent the text.
QByteArray usageFile(const QString& agent, const QDateTime& when, const Snapshot& snapshot,
                     const std::function<int(const QString& text)>& sends);

// Writes agents/<agentFileName(agent)>.txt when the schedule says it is due.
// True when nothing had to be written or the write succeeded; false, with
// why, otherwise (the schedule then tries at the next call).
bool writeUsage(const QString& folder, const QString& agent, const QDateTime& when,
                const Snapshot& snapshot, const std::function<int(const QString&)>& sends,
                UsageSchedule* schedule, qint64 nowMs, QString* why);

struct UsageRow {
    int set = 0;
    int slot = 0;
    QString text;
    int sends = 0;  // all agents' together
    int agents = 0; // agents who sent it
};
struct UsageReport {
    std::vector<UsageRow> rows; // the snapshot's phrases that are not blank
    QStringList agents;         // whose files were read
    QStringList skipped;        // files passed over, with why
};
// Adds up the agents' files for the phrases of the snapshot: a count belongs
// to a slot only while it holds the same text.
UsageReport usageReport(const QString& folder, const Snapshot& snapshot);
QStringList reportTable(const UsageReport& report);
QByteArray reportCsv(const UsageReport& report);

} // namespace rd::team
