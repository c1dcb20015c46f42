#pragma once

#include <QString>

// Start at login on Windows: the value "Replydeck" under the current user's
// Software\Microsoft\Windows\CurrentVersion\Run, which the installer's option
// writes too.
namespace rd::win {

// The value's text for this program: the quoted path and --at-login.
QString runCommand(const QString& program);
// The value's full name, for messages.
QString runValuePath();
// On when the value starts this very program.
bool startsAtLogin(const QString& program);
// False with the system's reason when the key cannot be written.
bool setStartAtLogin(bool on, const QString& program, QString* reason);

} // namespace rd::win
