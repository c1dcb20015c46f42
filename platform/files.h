#pragma once

#include <QByteArray>
#include <QString>

// The file layer of the data files: every call reports the system's reason
// for a failure, and nothing it writes is left half done. One implementation
// per operating system (linux/files.cpp, win/files.cpp).
namespace rd::sys {

// Why a file operation failed.
struct FileFailure {
    QString path;
    QString reason; // the system's own words
    // What was attempted, a verb phrase marked for translation in the
    // context "rd::store::Error" ("read", "write", "create", ...).
    QString action;
};

// Whether something exists under that name. Only "no such entry" (or a
// plain file where a folder should be) counts as absent; any other doubt
// counts as present, so that the following open reports the real trouble
// instead of seeding over it.
bool exists(const QString& path);

// True, with err naming the link and its target, when path is a symbolic
// link whose target does not exist. Such a link is never replaced.
bool danglingLink(const QString& path, const QString& action, FileFailure* err);

// Removes the temporary files ".<name>.<pid>-<n>.tmp" that a process killed
// while creating a file left in the folder; those of live processes stay.
void removeLeftovers(const QString& dir);

// The file a chain of symbolic links ends at (absolute), whether it exists
// or not; path itself when it is no link.
QString linkTarget(const QString& path);

// Creates the folder and every missing parent.
bool makePath(const QString& dir, FileFailure* err);

// Puts a file with exactly this content under the name, whole or not at
// all: a new file is written to an unnamed file in the same folder, flushed,
// then linked under its name; an existing one is replaced by a flushed
// temporary file renamed over it, which takes the old file's mode. A kill
// at any moment leaves the old content or the new one. Through a symbolic
// link its target is written and the link stays. New files are private
// (0600). Our temporary names that dead processes left beside the file go
// first. On failure the old file and no temporary one remain.
bool createFile(const QString& path, const QByteArray& content, FileFailure* err);

// Puts bytes at offset in an existing file: one positioned write, flushed;
// when that fails, the file is put back as it was. With readBack, the
// region is read again after the flush.
bool writeInPlace(const QString& path, qint64 offset, const QByteArray& bytes, FileFailure* err,
                  QByteArray* readBack = nullptr);

// How many names the file has (hard links); 1 for a missing file or where
// the system cannot tell.
int hardLinks(const QString& path);

// Removes the file; a file that is not there is no failure.
bool removeFile(const QString& path, FileFailure* err);

// A file opened for reading; closed by the destructor.
class FileReader {
public:
    FileReader() = default;
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // Never blocks: anything but a regular file (or a link to one) is
    // refused with a reason, a dangling link by naming its target.
    bool open(const QString& path, FileFailure* err);
    // Up to length bytes from offset; fewer when the file ends sooner.
    bool readAt(qint64 offset, qsizetype length, QByteArray* out, FileFailure* err);

private:
    int fd_ = -1;
    QString path_;
};

} // namespace rd::sys
