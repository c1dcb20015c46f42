/*
 * Adapts the platform's file calls for the store. Each call that can fail gives the platform a
 * sys::FileFailure, and on failure report copies it into the caller's Error. report always returns
 * false, so it can end an "ok || report(...)" expression. Reader keeps its sys::FileReader behind
 * a unique_ptr, so this header needs only a forward declaration.
 */
#include "store/fileio.h"

#include "platform/files.h"

#include <cstring>

namespace rd::store::io {

namespace {

// The platform's report in the store's terms.
bool report(const sys::FileFailure& f, Error* err) {
    // A null err is allowed; then only false comes back.
    if (err) *err = Error{f.path, f.reason, f.action};
    return false;
}

} // namespace

Error errorFor(const QString& path, const QString& action, int errnum) {
    Error e;
    e.path = path;
    // The reason is the C library's message for errnum, decoded from the local 8-bit encoding.
    e.reason = QString::fromLocal8Bit(std::strerror(errnum));
    e.action = action;
    return e;
}

bool exists(const QString& path) {
    return sys::exists(path);
}

bool danglingLink(const QString& path, const QString& action, Error* err) {
    sys::FileFailure f;
    // The platform's true means the link dangles; only then is err filled, and the caller gets
    // true.
    if (!sys::danglingLink(path, action, &f)) return false;
    report(f, err);
    return true;
}

void removeLeftovers(const QString& dir) {
    sys::removeLeftovers(dir);
}

QString linkTarget(const QString& path) {
    return sys::linkTarget(path);
}

bool makePath(const QString& dir, Error* err) {
    sys::FileFailure f;
    return sys::makePath(dir, &f) || report(f, err);
}

bool createFile(const QString& path, const QByteArray& content, Error* err) {
    sys::FileFailure f;
    return sys::createFile(path, content, &f) || report(f, err);
}

bool writeAt(const QString& path, qint64 offset, const QByteArray& bytes, Error* err,
             QByteArray* readBack) {
    // For a missing file the whole content is built here. For example, offset 399 with 200 bytes
    // creates a 599-byte file whose first 399 bytes are zeros. A negative offset always goes to
    // writeInPlace.
    if (offset >= 0 && !exists(path)) {
        QByteArray content(offset, '\0');
        content += bytes;
        if (!createFile(path, content, err)) return false;
        // The new file was flushed holding exactly these bytes.
        if (readBack) *readBack = bytes;
        return true;
    }
    sys::FileFailure f;
    return sys::writeInPlace(path, offset, bytes, &f, readBack) || report(f, err);
}

int hardLinks(const QString& path) {
    return sys::hardLinks(path);
}

bool removeFile(const QString& path, Error* err) {
    sys::FileFailure f;
    return sys::removeFile(path, &f) || report(f, err);
}

Reader::Reader() : file_(std::make_unique<sys::FileReader>()) {}

Reader::~Reader() = default;

bool Reader::open(const QString& path, Error* err) {
    sys::FileFailure f;
    return file_->open(path, &f) || report(f, err);
}

bool Reader::readAt(qint64 offset, qsizetype length, QByteArray* out, Error* err) {
    sys::FileFailure f;
    return file_->readAt(offset, length, out, &f) || report(f, err);
}

} // namespace rd::store::io
