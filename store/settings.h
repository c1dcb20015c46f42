#pragma once

#include <QHash>
#include <QString>

namespace rd::settings {

// The program's settings file, INI text that the agent may edit:
// $XDG_CONFIG_HOME/Replydeck/Replydeck.conf (~/.config/Replydeck/Replydeck.conf).
QString file();

// Far more than a handful of keys ever take.
constexpr qint64 MaxFileBytes = 64 * 1024;

// The keys of the file's [General] part (or before any part) with their
// values as written: a value is never split at commas (QSettings would read
// "Ctrl+Alt+," as a list), a quoted value loses its quotes and escapes.
// Read by the rule of every file the program reads; a missing file is empty,
// a damaged one (too large, a pipe, a folder, not UTF-8) too, with why saying
// so (a path and a reason).
QHash<QString, QString> read(const QString& path, QString* why = nullptr);

// Whether a write through QSettings is safe: the file is missing or readable
// by read(). QSettings would wait for ever on a pipe.
bool writable(const QString& path, QString* why = nullptr);

} // namespace rd::settings
