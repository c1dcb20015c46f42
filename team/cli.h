#pragma once

#include "exchange/cli.h"
#include "team/format.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace rd {
class CommandLine;
}

// The team's commands: --team FOLDER, --team off, --publish [--sets 1,2,library]
// [--from FILE.csv|SNAPSHOT], --team-history and --team-report [--csv]. They
// need no display and answer at once.
namespace rd::team {

struct Command {
    enum Action { SetFolder, Off, Publish, History, Report };
    Action action = History;
    QString folder;           // SetFolder
    std::optional<Sets> sets; // Publish
    QString from;             // Publish: a CSV file, a snapshot file or a snapshot's name
    bool csv = false;         // Report
};

// Runs one command on the data folder with the settings file; returns the
// exit status (exchange::Success, Failed or Usage). A publish refused
// because another lead published meanwhile is Failed.
int runCommand(const Command& command, const QString& dataDir, const QString& settingsFile,
               const exchange::Console& console,
               const QDateTime& when = QDateTime::currentDateTimeUtc());

// Adds the options to the program's command line, each running on the
// default data folder and settings file.
void addOptions(CommandLine& cli);

} // namespace rd::team
