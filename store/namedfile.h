#pragma once

#include "store/store.h"

#include <QByteArray>
#include <QString>

namespace rd::store {

// How a file at a path the user named was written, for the message that
// says so.
struct Written {
    enum Way { Replaced, ThroughLink, Directly };
    Way way = Replaced;
    QString target; // the file written: the link's target, or the path itself
    // The file replaced had other names (hard links), which keep the old
    // content: a file written whole under a new inode cannot keep them.
    bool linksLeft = false;
    // "written to X", "written to X through the link Y", "sent to the pipe
    // or device X": completes a message.
    QString text(const QString& path) const;
};

// Writes content at a path the user named (an export, the autostart entry).
// A symbolic link stays a link: its target is replaced as a whole (a
// temporary file renamed over it, so a reader sees the old or the new
// content), as a synced or dotfiles folder expects. A pipe or device
// (a FIFO, /dev/stdout) is written directly, never replaced by a file.
bool writeNamed(const QString& path, const QByteArray& content, Written* how, Error* err);

} // namespace rd::store
