// Every file the program reads, by one rule: a regular file (or a link to
// one), opened without waiting, no larger than the file can really hold;
// anything else is damage, named with its path and reason, and the program
// goes on.
#include "exchange/cli.h"
#include "exchange/exchange.h"
#include "find/counts.h"
#include "follow/chatwindow.h"
#include "store/readfile.h"
#include "store/settings.h"
#include "store/store.h"
#include "support/testsupport.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QtTest>

#include <memory>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using rd::store::Store;
using rd::test::TempDataDir;
using rd::test::writeFile;

namespace {

// What one reader of the program made of the file.
struct Outcome {
    bool refused = false;
    QString message; // what the agent is told; empty when the reader tells nothing
    qsizetype kept = 0;
};

enum class File { Counts, ChatWindow, Settings, Csv, Phrases, Backup };

QString nameOf(File f) {
    switch (f) {
    case File::Counts:
        return QStringLiteral("Counts.txt");
    case File::ChatWindow:
        return QStringLiteral("ChatWindow.txt");
    case File::Settings:
        return QStringLiteral("Replydeck.conf");
    case File::Csv:
        return QStringLiteral("phrases.csv");
    case File::Phrases:
        return QStringLiteral("Data1.dat");
    case File::Backup:
        return QStringLiteral("Top.dat");
    }
    return {};
}

// The cap of each whole-file reader, in bytes.
qint64 capOf(File f) {
    switch (f) {
    case File::Counts:
        return rd::find::Counts::MaxFileBytes;
    case File::ChatWindow:
    case File::Settings:
        return 64 * 1024;
    case File::Csv:
        return rd::exchange::MaxImportBytes;
    case File::Backup:
        return 1024 * 1024;
    case File::Phrases:
        return -1; // read slot by slot, never as a whole
    }
    return -1;
}

Outcome readAs(File f, const QString& dir, const QString& path) {
    Outcome o;
    switch (f) {
    case File::Counts: {
        rd::find::Counts counts(path);
        o.refused = !counts.load(&o.message);
        if (o.refused) o.message = path + QLatin1Char(' ') + o.message;
        o.kept = counts.serialise().size();
        break;
    }
    case File::ChatWindow: {
        const rd::follow::Anchors a = rd::follow::load(path);
        o.refused = !a.point[0] && !a.point[1];
        break;
    }
    case File::Settings: {
        const auto values = rd::settings::read(path, &o.message);
        o.refused = !o.message.isEmpty();
        o.kept = values.size();
        break;
    }
    case File::Csv: {
        QStringList errors;
        rd::exchange::Console c;
        c.readInput = [](QByteArray*) { return false; };
        c.writeOutput = [](const QByteArray&) { return true; };
        c.info = [](const QString&) {};
        c.error = [&errors](const QString& l) { errors << l; };
        o.refused = rd::exchange::runImport(dir, path, c) != rd::exchange::Success;
        o.message = errors.join(QLatin1Char('\n'));
        break;
    }
    case File::Phrases: {
        Store s(dir);
        try {
            s.ShuTop();
        } catch (const rd::store::Failure& e) {
            o.refused = true;
            o.message = e.error.text();
        }
        break;
    }
    case File::Backup: {
        QString folder;
        rd::store::Error err;
        o.refused =
            !rd::exchange::backupDataFiles(dir, QDateTime::currentDateTime(), &folder, &err);
        o.message = err.text();
        break;
    }
    }
    return o;
}

// A valid file of each kind, so that a cap row only fails by its size.
QByteArray validContent(File f) {
    switch (f) {
    case File::Counts:
        return "Replydeck counts 1\n3\thello\n";
    case File::ChatWindow:
        return "Replydeck chat windows 1\npoint 1\nat 160 660\nclass chat.Chat\ntitle t\n"
               "client 100 100 800 600\nedge left 60 bottom 40\n";
    case File::Settings:
        return "[General]\nhotkey=Ctrl+Alt+F\n";
    case File::Csv:
        return "set,slot,text\r\n1,1,hello\r\n";
    default:
        return "x";
    }
}

} // namespace

class TestFilesRead : public QObject {
    Q_OBJECT

private slots:
    void everyFileByOneRule_data();
    void everyFileByOneRule();
    void streamsTheUserNamesAreRead();
    void countsStayWithinTheirCap();
};

void TestFilesRead::everyFileByOneRule_data() {
    QTest::addColumn<int>("file");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("refused");
    const File files[] = {File::Counts, File::ChatWindow, File::Settings,
                          File::Csv,    File::Phrases,    File::Backup};
    for (const File f : files) {
        const QByteArray name = nameOf(f).toUtf8();
        // A link to /dev/zero is read up to the cap by the user's own CSV
        // and refused there as too large; every own file refuses the device.
        QTest::newRow(name + " zero") << int(f) << "zero" << true;
        QTest::newRow(name + " fifo") << int(f) << "fifo" << (f != File::Csv);
        QTest::newRow(name + " folder") << int(f) << "folder" << true;
        QTest::newRow(name + " dangling") << int(f) << "dangling" << true;
        if (capOf(f) > 0) {
            QTest::newRow(name + " at cap") << int(f) << "at cap" << false;
            QTest::newRow(name + " over cap") << int(f) << "over cap" << true;
        }
        QTest::newRow(name + " good") << int(f) << "good" << false;
    }
}

void TestFilesRead::everyFileByOneRule() {
    QFETCH(int, file);
    QFETCH(QString, kind);
    QFETCH(bool, refused);
    const File f = File(file);
#ifdef Q_OS_WIN
    if (kind == "zero" || kind == "dangling")
        QSKIP("no symbolic links on Windows here (making one needs a privilege) and no "
              "/dev/zero");
    if (kind == "fifo") QSKIP("Windows has no named pipes in the file system");
#endif

    TempDataDir dir;
    if (f == File::Backup || f == File::Phrases) {
        Store s(dir.path());
        s.ShuTop();
        s.loadBackup();
    }
    const QString path = dir.file(nameOf(f));
    const QByteArray native = QFile::encodeName(path);
    QFile::remove(path);
    QByteArray content = validContent(f);
    if (kind == "folder") {
        QVERIFY(QDir().mkdir(path));
#ifndef Q_OS_WIN
    } else if (kind == "zero") {
        QCOMPARE(::symlink("/dev/zero", native.constData()), 0);
    } else if (kind == "fifo") {
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    } else if (kind == "dangling") {
        QCOMPARE(
            ::symlink(QFile::encodeName(dir.file("unmounted/x")).constData(), native.constData()),
            0);
#endif
    } else {
        if (kind == "at cap" || kind == "over cap") {
            // Padded where each format allows any length: the text of a
            // count, a window's title, blank lines.
            const qint64 size = capOf(f) + (kind == "over cap" ? 1 : 0);
            if (f == File::Counts)
                content = "Replydeck counts 1\n3\t" + QByteArray(size - 22, 'a') + '\n';
            else if (f == File::ChatWindow)
                content.replace("title t", "title " + QByteArray(size - content.size() + 1, 't'));
            else
                content += QByteArray(size - content.size(), '\n');
            QCOMPARE(content.size(), size);
        }
        QVERIFY(writeFile(path, content));
    }

    // Whatever is refused is refused without waiting; a reader that waits on
    // the pipe is let go by a writer, and the row fails.
    // A QThread, not a thread Qt does not know: Qt on Windows tidies up after
    // foreign threads from a watcher thread of its own, which crashed now and
    // then under Wine.
    Outcome o;
    const auto waitAndDelete = [](QThread* t) {
        t->wait();
        delete t;
    };
    const std::unique_ptr<QThread, decltype(waitAndDelete)> reading(
        QThread::create([&] { o = readAs(f, dir.path(), path); }), waitAndDelete);
    reading->start();
#ifndef Q_OS_WIN
    int writer = -1;
    if (kind == "fifo" && !refused) {
        // The user's own pipe: what its writer sends is read.
        QElapsedTimer waited;
        waited.start();
        while ((writer = ::open(native.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 &&
               waited.elapsed() < 10000)
            QTest::qWait(10);
        QVERIFY(writer >= 0);
        QCOMPARE(::write(writer, content.constData(), std::size_t(content.size())),
                 ssize_t(content.size()));
        ::close(writer);
    }
    // Only a pipe can keep a reader waiting; reading a large file may take
    // long in a sanitizer build on a busy machine, which is no fault.
    if (kind == "fifo" && !reading->wait(QDeadlineTimer(10000))) {
        ::close(::open(native.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
        reading->wait();
        QFAIL("the reader waited on the file");
    }
#endif
    reading->wait();
    QVERIFY2(o.refused == refused, qPrintable(o.message));
    if (!refused) return;
    if (f != File::ChatWindow) QVERIFY2(o.message.contains(path), qPrintable(o.message));
    // Nothing of a refused file is kept.
    QCOMPARE(o.kept, f == File::Counts ? qsizetype(19) : qsizetype(0));
    // The entry is left as it was.
#ifdef Q_OS_WIN
    Q_UNUSED(native)
    if (kind == "folder") QVERIFY(QFileInfo(path).isDir());
#else
    struct stat st {};
    QCOMPARE(::lstat(native.constData(), &st), 0);
    if (kind == "fifo") QVERIFY(S_ISFIFO(st.st_mode));
    if (kind == "zero" || kind == "dangling") QVERIFY(S_ISLNK(st.st_mode));
#endif
}

void TestFilesRead::streamsTheUserNamesAreRead() {
    // A user's pipe is read to its end, but never past the cap.
#ifdef Q_OS_WIN
    QSKIP("Windows has no endless device such as /dev/zero to read");
#endif
    QByteArray out;
    rd::store::Error err;
    QVERIFY(!rd::store::readWhole(QStringLiteral("/dev/zero"), 4096, &out, &err,
                                  rd::store::Streams::Read));
    QVERIFY2(err.text().contains(QLatin1String("/dev/zero")), qPrintable(err.text()));
    QVERIFY(out.isEmpty());
    QVERIFY(rd::store::readWhole(QStringLiteral("/dev/null"), 4096, &out, &err,
                                 rd::store::Streams::Read));
    QVERIFY(out.isEmpty());
}

void TestFilesRead::countsStayWithinTheirCap() {
    // However long the values filled into blanks, the file the program
    // writes is one it reads again, with every count.
    TempDataDir dir;
    rd::find::Counts counts(dir.file("Counts.txt"));
    const QString big(20000, QChar(0x4F60));
    for (int i = 0; i < 250; ++i) {
        const QString text = QStringLiteral("phrase %1 ××").arg(i);
        counts.add(text);
        counts.setLastValues(text, {big});
    }
    QVERIFY(counts.save());
    QVERIFY(QFileInfo(dir.file("Counts.txt")).size() <= rd::find::Counts::MaxFileBytes);
    rd::find::Counts again(dir.file("Counts.txt"));
    QString why;
    QVERIFY2(again.load(&why), qPrintable(why));
    for (int i = 0; i < 250; ++i)
        QCOMPARE(again.count(QStringLiteral("phrase %1 ××").arg(i)), 1);
}

QTEST_GUILESS_MAIN(TestFilesRead)
#include "tst_files_read.moc"
