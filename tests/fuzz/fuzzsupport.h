#pragma once

// Shared by the libFuzzer harnesses: a private scratch folder that lives as
// long as the fuzzing run, and a check that stops the run on a broken rule.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace rd::fuzz {

// The data folder a harness writes its input into, ending with '/'; in
// memory where the system offers it, as every input is written and flushed.
inline const QString& folder() {
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/rd-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/rd-fuzz-XXXXXX"));
    static const QString path = dir.path() + QLatin1Char('/');
    return path;
}

// Replaces the file with exactly these bytes.
inline void put(const QString& name, const std::uint8_t* data, std::size_t size) {
    QFile f(folder() + name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size)) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", qPrintable(f.fileName()));
        std::abort();
    }
}

// A rule the reader promises for any input; a broken one is a finding.
inline void require(bool holds, const char* rule) {
    if (holds) return;
    std::fprintf(stderr, "fuzz: broken rule: %s\n", rule);
    std::abort();
}

} // namespace rd::fuzz
