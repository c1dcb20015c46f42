#pragma once

#include <QString>

class QLocalSocket;

// The operating system's services that are not the desktop, on Windows.
namespace rd::win {

// Where the phrase files live: d:\Replydeck\ when that folder already holds
// them (an agent's files from the older tool), else %APPDATA%\Replydeck\.
// Ends with '/'. A missing or unready drive D is simply not the place.
QString dataFolder();
// The same rule with the two candidates given (for tests).
QString dataFolder(const QString& legacy, const QString& appData);
// %APPDATA%\Replydeck\Replydeck.ini.
QString settingsFile();
// The per-user folder for the one-copy lock (%LOCALAPPDATA%\Temp).
QString runtimeFolder();

// The control channel's name: a named pipe whose name carries the user's
// security id, so two users of one machine never meet.
QString localServerName();
// The other end of the pipe runs as the same user as this process.
bool sameUser(const QLocalSocket* socket, bool peerIsServer);

// Start at login: the value "Replydeck" under the current user's
// Software\Microsoft\Windows\CurrentVersion\Run, which the installer's
// option writes too.
QString runCommand(const QString& program);
bool startsAtLogin(const QString& program);
// False with the system's reason when the key cannot be written.
bool setStartAtLogin(bool on, const QString& program, QString* reason);

} // namespace rd::win
