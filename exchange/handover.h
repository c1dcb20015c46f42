#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace rd {
class ControlServer;
class Run;
} // namespace rd

// `replydeck --import` beside a running copy: the file is handed to that copy
// over its control socket, so that it writes the slots itself and its rows
// show the new phrases at once; its report comes back to the command.
namespace rd::exchange {

// Serves imports on the running copy's control socket.
void addImportCommand(ControlServer& server, Run& prog);

// The hand-over that runImport() takes: false when no copy takes the file
// (the command then imports it itself), also when the copy that runs keeps
// its phrases in another data folder than dataDir; otherwise the copy's exit
// status and report lines, or a failure when it took the file and gave no
// answer.
bool handOverToRunningCopy(const QString& dataDir, const QString& fileName, const QByteArray& file,
                           int* status, QStringList* lines);

} // namespace rd::exchange
