#pragma once

#include <QByteArray>
#include <QString>

// The operating system's services beside the desktop: folders, processes,
// the local socket's peer and start at login. The file layer is in
// platform/files.h, the one-copy lock in platform/instancelock.h. One
// implementation per system (linux/, win/); nothing else includes a system
// header.
namespace rd::sys {

// --- Folders

// The program's data folder ($XDG_DATA_HOME/Replydeck/), ending in a
// separator; in the system's own form (backslashes on Windows).
QString dataFolder();
// The folder of the program's settings file ($XDG_CONFIG_HOME/Replydeck).
QString settingsFolder();
// Where the desktop session looks for programs to start at login
// ($XDG_CONFIG_HOME/autostart).
QString autostartFolder();

// The user's runtime folder, where the control socket lives: $XDG_RUNTIME_DIR
// when it is a private folder of this user; otherwise a private folder of
// ours (made 0700, its owner checked), replydeck-<uid> in the temporary
// folder, or in ~/.cache when another user took that name. Never a folder
// other users own or can write to: empty when none can be had (and a file's
// path in it is empty too).
QString runtimeFolder();
QString runtimeFile(const QString& name);

// Whether the system's change notices tell writes into the folder: true on
// a disk of this machine; false on a network share (NFS, SMB/CIFS, a UNC
// path or a mapped network drive on Windows) and on a user-space file
// system (a FUSE mount of a sync client), where another machine's writes
// come unannounced. False too when it cannot be told. It may wait as long
// as the folder's file system does: never on the GUI thread.
bool folderNotifies(const QString& folder);

// --- Start at login, where the system keeps its own list of the programs it
// starts (the current user's Run key on Windows) instead of reading entries
// from autostartFolder() (XDG)

// True where the list is used; the three below then do the work.
bool loginStartInList();
// The list entry's full name, for messages.
QString loginStartEntry();
// On when the entry starts this very program.
bool loginStartOn(const QString& program);
// Writes or removes the entry; false with the system's reason on failure.
bool setLoginStart(bool on, const QString& program, QString* reason);

// --- The end

// What main returns once the panel's run is over and its windows, files and
// locks are all closed. On Windows the process ends here, at once, with that
// status and without the system's unloading of the libraries: under Wine
// that unloading can wait for ever once a worker thread (a look into the
// team folder) has run. Elsewhere it returns status.
int endOfRun(int status);

// --- The command line

// Lets a command typed in a console print there: where the system starts a
// window program without standard output and error (Windows), they are
// joined to the console of the program that started it, if any. Nothing
// changes where they already lead somewhere.
void useParentConsole();

enum class StdStream { Output, Error };
// Writes UTF-8 bytes to standard output or error at once: to a console as
// its characters (on Windows through WriteConsoleW, whatever the console's
// code page; a leading byte-order mark is no character to show), to a file
// or a pipe as they are. False when they could not be written. Everything
// the program prints goes through here.
bool writeStd(StdStream to, const QByteArray& utf8);
// One line of text through writeStd.
inline bool printLine(StdStream to, const QString& line) {
    return writeStd(to, (line + QLatin1Char('\n')).toUtf8());
}

// The command line went on to the windows (no option ended the run): the
// console is let go, and a console command waiting for this program
// (replydeck.com on Windows) returns.
void commandLineDone();

// --- Memory

// Gives the memory freed so far back to the system. A large picture made and
// dropped while the windows are built (a window's shape is read from a grab
// of it) otherwise keeps its pages for the life of the process.
void returnFreedMemory();

// Font files are mapped whole (a Chinese face is a collection of 20 MiB), and
// every glyph read from one brought the pages around it along. Lets go of
// the pages mapped from font files so far and asks for no reading ahead in
// them; the files stay mapped, and what is read again comes back from the
// system's cache.
void forgetFontPages();

// --- Processes and users

// This user, as a tag for names that must differ between the users of one
// machine (the numeric user id on POSIX).
QString userId();
// The user's login name (for a name among other users, such as an agent's
// in a team folder); empty when the system cannot tell.
QString userName();
// This process's id.
qint64 processId();
// False only when no process with that id exists for certain; a process
// that exists but belongs to someone else is alive.
bool processAlive(qint64 pid);
// True for certain only that the process with that id is gone.
bool processGone(qint64 pid);

// --- The local socket

// True when the process at the other end of this connected local socket
// runs as this user, as the kernel tells it.
bool peerIsSameUser(qintptr socketDescriptor);

} // namespace rd::sys
