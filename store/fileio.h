#pragma once

#include "store/store.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace rd::sys {
class FileReader;
}

// The store's file layer on the platform's (platform/files.h): every call
// reports the system's reason for a failure as an Error, and nothing it
// writes is left half done.
namespace rd::store::io {

Error errorFor(const QString& path, const QString& action, int errnum);

// Whether something exists under that name. Only "no such entry" (or a
// plain file where a folder should be) counts as absent; any other doubt
// counts as present, so that the following open reports the real trouble
// instead of seeding over it.
bool exists(const QString& path);

// True, with err naming the link and its target, when path is a symbolic
// link whose target does not exist. Such a link is never replaced.
bool danglingLink(const QString& path, const QString& action, Error* err);

// Removes the temporary files ".<name>.<pid>-<n>.tmp" that a process killed
// while creating a file left in the folder; those of live processes stay.
void removeLeftovers(const QString& dir);

// The file a chain of symbolic links ends at (platform/files.h).
QString linkTarget(const QString& path);

// Creates the folder and every missing parent.
bool makePath(const QString& dir, Error* err);

// Puts a file with exactly this content under the name, whole or not at
// all (platform/files.h: createFile): a kill at any moment leaves the old
// content or the new one; a link stays a link; new files are private.
bool createFile(const QString& path, const QByteArray& content, Error* err);

// How many names the file has (hard links); 1 when it is missing.
int hardLinks(const QString& path);

// Removes the file; a file that is not there is no failure.
bool removeFile(const QString& path, Error* err);

// Puts bytes at offset in a file. A missing file is created holding zeros up
// to offset. An existing file gets one positioned write, flushed; when that
// fails, the file is put back as it was. With readBack, the region is read
// again after the flush.
bool writeAt(const QString& path, qint64 offset, const QByteArray& bytes, Error* err,
             QByteArray* readBack = nullptr);

// A file opened for reading; closed by the destructor.
class Reader {
public:
    Reader();
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Never blocks: anything but a regular file (or a link to one) is
    // refused with a reason, a dangling link by naming its target.
    bool open(const QString& path, Error* err);
    // Up to length bytes from offset; fewer when the file ends sooner.
    bool readAt(qint64 offset, qsizetype length, QByteArray* out, Error* err);

private:
    std::unique_ptr<sys::FileReader> file_;
};

} // namespace rd::store::io
