#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace rd::test {

// A fresh, empty data folder for one test; removed with the object.
class TempDataDir {
public:
    TempDataDir() { dir_.setAutoRemove(true); }
    // Path ending with '/', as the store expects.
    QString path() const { return dir_.path() + QLatin1Char('/'); }
    QString file(const QString& name) const { return path() + name; }

private:
    QTemporaryDir dir_;
};

// The system's own words for a failure, as the file layer reports them:
// strerror(posixError) on POSIX, Windows' text for the code windowsError (less
// its full stop) on Windows.
QString systemReason(int posixError, unsigned long windowsError);

// These values in turn, starting over after the last: a fixed stand-in
// for Program::random.
inline std::function<double()> replay(const QList<double>& values) {
    auto next = std::make_shared<qsizetype>(0);
    return [values, next] { return values.at((*next)++ % values.size()); };
}

// The whole file, or nothing when it cannot be read.
inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the file's content; false when that failed.
inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace rd::test
