/*
 * Runs the export and import commands without a display, through a Console whose functions stand
 * for standard input, output and error. Export opens the store with openStore and writes the CSV
 * either to standard output or to a named file. Import first reads the whole input, capped at
 * MaxInput. It then offers the bytes to a running copy through handOver, and only when no copy
 * takes them does it lock the data folder, open the store and import here. Each reply line goes to
 * info when the status is Success and to error otherwise.
 */
#include "exchange/cli.h"

#include "exchange/exchange.h"
#include "platform/instancelock.h"
#include "platform/system.h"
#include "store/fileio.h"
#include "store/namedfile.h"
#include "store/readfile.h"
#include "store/store.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace rd::exchange {

namespace {

constexpr qint64 MaxInput = MaxImportBytes;

// Another import's 250 flushed writes take a second or two; a slow disk may
// take far longer.
constexpr int LockWaitMs = 120 * 1000;

QString shownName(const QString& file) {
    return file == QLatin1String("-")
               ? QCoreApplication::translate("rd::exchange", "standard input")
               : file;
}

// Whether a copy of the program runs on this data folder, without taking
// its lock: a copy starting meanwhile must not be turned away.
bool copyRunning(const QString& dataDir) {
    return InstanceLock::heldByLiveCopy(store::DataFolder(dataDir).instanceLock());
}

// Reads 64 KiB chunks until end of file, with false only on a read error. It stops as soon as more
// than MaxInput bytes are held, so an endless stream is never read whole; the caller must check
// the size.
bool readAll(QFile& f, QByteArray* out) {
    out->clear();
    char buffer[65536];
    for (;;) {
        const qint64 n = f.read(buffer, sizeof buffer);
        if (n < 0) return false;
        if (n == 0) return true;
        out->append(buffer, n);
        if (out->size() > MaxInput) return true;
    }
}

} // namespace

// Reports a store::Failure thrown by ShuTop and returns false, and prints what ShuTop put right as
// error lines. The library file is then opened only to prove it can be read.
bool openStore(store::Store& s, const Console& console) {
    try {
        s.ShuTop();
    } catch (const store::Failure& f) {
        console.error(f.error.text());
        return false;
    }
    for (const QString& notice : std::as_const(s.Notices))
        console.error(notice);
    s.loadBackup();
    // The library's own load passes over failures; here they must not pass
    // unnoticed, or blank rows would be exported or compared.
    store::io::Reader library;
    store::Error err;
    if (!library.open(s.Folder.phraseFile(LibrarySet), &err)) {
        console.error(err.text());
        return false;
    }
    return true;
}

// Error lines carry the "replydeck: " prefix so they stand apart on standard error.
Console standardConsole() {
    Console c;
    c.readInput = [](QByteArray* out) {
        QFile in;
        return in.open(stdin, QIODevice::ReadOnly) && readAll(in, out);
    };
    c.writeOutput = [](const QByteArray& bytes) {
        return sys::writeStd(sys::StdStream::Output, bytes);
    };
    c.info = [](const QString& line) { sys::printLine(sys::StdStream::Output, line); };
    c.error = [](const QString& line) {
        sys::printLine(sys::StdStream::Error, QStringLiteral("replydeck: ") + line);
    };
    return c;
}

int runExport(const QString& dataDir, const QString& file, const Console& console) {
    store::Store s(dataDir);
    if (!openStore(s, console)) return Failed;
    const QByteArray csv = exportPhrases(s);
    // "-" means standard output; any other name is written through writeNamed, whose Written
    // describes how the file was written.
    if (file == QLatin1String("-")) {
        if (!console.writeOutput(csv)) {
            console.error(QCoreApplication::translate(
                "rd::exchange", "cannot write the phrases to standard output"));
            return Failed;
        }
        return Success;
    }
    store::Error err;
    store::Written how;
    if (!store::writeNamed(file, csv, &how, &err)) {
        console.error(err.text());
        return Failed;
    }
    console.info(QCoreApplication::translate("rd::exchange", "%1 phrase slots %2")
                     .arg(SlotRows)
                     .arg(how.text(file)));
    return Success;
}

int runImport(const QString& dataDir, const QString& file, const Console& console,
              const HandOver& handOver, const QDateTime& when) {
    // Messages name standard input in words rather than "-".
    const QString name = shownName(file);
    QByteArray bytes;
    if (file == QLatin1String("-")) {
        if (!console.readInput(&bytes)) {
            console.error(
                QCoreApplication::translate("rd::exchange", "cannot read standard input"));
            return Failed;
        }
    } else {
        store::Error err;
        if (!store::readWhole(file, MaxInput, &bytes, &err, store::Streams::Read)) {
            console.error(err.text());
            return Failed;
        }
    }
    // Both read paths can hand back one chunk beyond MaxInput, so the limit is enforced here for
    // either.
    if (bytes.size() > MaxInput) {
        console.error(
            QCoreApplication::translate("rd::exchange",
                                        "%1: the file is larger than 4 MB; it is not a phrase file")
                .arg(name));
        return Failed;
    }

    // Stays Failed when handOver is empty or returns false without setting it, so elsewhere is
    // then false.
    int status = Failed;
    QStringList lines;
    // A true return means a running copy did the import and filled status and lines; only
    // otherwise does the import run here.
    if (!handOver || !handOver(name, bytes, &status, &lines)) {
        // A copy on another data folder shows none of this folder's phrases.
        const bool elsewhere = status == RunsElsewhere;
        // The folder is read only once the lock is held, so that the plan
        // sees what an import before this one wrote.
        ImportLock lock(dataDir);
        // The data folder is created first; a failure to create it or to get the lock within
        // LockWaitMs is reported with the lock's busy text.
        if (!store::io::makePath(dataDir, nullptr) || !lock.tryLock(LockWaitMs)) {
            console.error(lock.busy());
            return Failed;
        }
        store::Store s(dataDir);
        if (!openStore(s, console)) return Failed;
        std::vector<std::pair<int, int>> written;
        // The callback collects each (set, slot) that importFile wrote, so an empty list means
        // nothing changed.
        status = importFile(s, name, bytes, when, &lines,
                            [&written](int set, int slot) { written.emplace_back(set, slot); });
        if (!written.empty() && !elsewhere && copyRunning(dataDir))
            lines << QCoreApplication::translate(
                "rd::exchange", "Replydeck is running: its rows show the new phrases after it "
                                "is started again. Saving a phrase in it meanwhile keeps the "
                                "imported ones.");
    }
    // One status decides the stream for every line, including plain notes.
    for (const QString& line : lines) {
        if (status == Success)
            console.info(line);
        else
            console.error(line);
    }
    return status;
}

} // namespace rd::exchange
