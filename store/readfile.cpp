#include "store/readfile.h"

#include "store/fileio.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace rd::store {

namespace {

const char* const ReadAction = QT_TRANSLATE_NOOP("rd::store::Error", "read");

bool tooLarge(const QString& path, qint64 limit, QByteArray* out, Error* err) {
    out->clear();
    out->squeeze();
    if (err) {
        *err = io::errorFor(path, QString::fromLatin1(ReadAction), EFBIG);
        err->reason = QCoreApplication::translate(
                          "Store", "it is larger than %1, more than this file ever holds")
                          .arg(sizeText(limit));
    }
    return false;
}

// A pipe or device the user named: it may need to wait for its writer, as
// any command reading it would, but never reads past the cap.
bool readStream(const QString& path, qint64 limit, QByteArray* out, Error* err) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        if (err) {
            *err = io::errorFor(path, QString::fromLatin1(ReadAction), EACCES);
            err->reason = f.errorString();
        }
        return false;
    }
    out->clear();
    char buffer[65536];
    for (;;) {
        const qint64 n = f.read(buffer, sizeof buffer);
        if (n < 0) {
            if (err) {
                *err = io::errorFor(path, QString::fromLatin1(ReadAction), EIO);
                err->reason = f.errorString();
            }
            return false;
        }
        if (n == 0) return true;
        out->append(buffer, n);
        if (out->size() > limit) return tooLarge(path, limit, out, err);
    }
}

} // namespace

QString sizeText(qint64 bytes) {
    constexpr qint64 MB = 1024 * 1024;
    if (bytes >= MB && bytes % MB == 0) return QStringLiteral("%1 MB").arg(bytes / MB);
    return QStringLiteral("%1 kB").arg((bytes + 1023) / 1024);
}

bool readWhole(const QString& path, qint64 limit, QByteArray* out, Error* err, Streams streams) {
    if (streams == Streams::Read) {
        const QFileInfo info(path);
        if (info.exists() && !info.isFile() && !info.isDir())
            return readStream(path, limit, out, err);
    }
    io::Reader reader;
    if (!reader.open(path, err)) return false;
    // One byte more than the cap tells a file at the cap from a larger one.
    if (!reader.readAt(0, qsizetype(limit) + 1, out, err)) return false;
    if (out->size() > limit) return tooLarge(path, limit, out, err);
    return true;
}

} // namespace rd::store
