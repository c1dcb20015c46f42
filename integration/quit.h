#pragma once

#include "integration/commandline.h"

#include <functional>

namespace rd {

class ControlServer;

// `replydeck --quit` and the request behind it: the running copy is asked
// over the control socket to end through its own exit (the panel's place
// and the counts stored, as with the exit button), and the command waits
// until its process is gone. Installers run it before they replace or
// remove the program's files.
namespace quit {

// The request's name on the control socket.
inline const QString Command = QStringLiteral("quit");
// How long the command waits for the copy to be gone.
constexpr int WaitMs = 20000;

// Serves the request: the answer is "ok <process id>", and `end` runs once
// the answer has gone out (or the command that asked has gone).
void addCommand(ControlServer& server, std::function<void()> end);

// Asks the copy that serves this user's control socket to end and waits up
// to waitMs for its process to be gone. 0 when it ended or none answers;
// Failed with a message when it refuses or does not end in time.
int runningCopy(CommandLine::Streams io, int waitMs = WaitMs);

} // namespace quit

} // namespace rd
