#pragma once

#include "store/store.h"

#include <QByteArray>
#include <QString>

namespace rd::store {

// How a whole file is read, the same for every file the program reads: the
// phrase files' rule (never blocks; a regular file or a link to one; a
// dangling link named with its target) plus a cap that fits what the file
// can really hold, so that a link to /dev/zero or a huge file is refused
// instead of filling the memory.
enum class Streams {
    Refused, // files of the program's own: a pipe or device is damage
    Read,    // a file the user named (--import <(...), /dev/stdin): read up to the cap
};

// The file's content, or false with err saying why. A file larger than
// limit bytes is refused as too large (nothing of it is kept).
bool readWhole(const QString& path, qint64 limit, QByteArray* out, Error* err,
               Streams streams = Streams::Refused);

// A size for a message: "64 kB", "4 MB".
QString sizeText(qint64 bytes);

} // namespace rd::store
