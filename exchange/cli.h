#pragma once

#include "store/store.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// "replydeck --export FILE" and "replydeck --import FILE": the phrases in and
// out of a spreadsheet file without a display. "-" is standard output or input.
namespace rd::exchange {

enum ExitStatus { Success = 0, Failed = 1, Usage = 2 };

// The outside world of a command, replaceable in tests.
struct Console {
    std::function<bool(QByteArray*)> readInput;         // all of standard input
    std::function<bool(const QByteArray&)> writeOutput; // to standard output
    std::function<void(const QString&)> info;           // a line on standard output
    std::function<void(const QString&)> error;          // a line on standard error
};
Console standardConsole();

// The data folder as a start leaves it: created with the default phrases
// when missing, every phrase table loaded; what the start put right is told
// on the console. False, told, when it cannot be had.
bool openStore(store::Store& s, const Console& console);

// Gives an import to a running copy of the program. Returns false when no
// copy answers (status is RunsElsewhere when the copy that answered keeps
// its phrases in another data folder); otherwise status and lines hold its
// reply.
constexpr int RunsElsewhere = -1;
using HandOver = std::function<bool(const QString& fileName, const QByteArray& file, int* status,
                                    QStringList* lines)>;

int runExport(const QString& dataDir, const QString& file, const Console& console);
int runImport(const QString& dataDir, const QString& file, const Console& console,
              const HandOver& handOver = {}, const QDateTime& when = QDateTime::currentDateTime());

} // namespace rd::exchange
