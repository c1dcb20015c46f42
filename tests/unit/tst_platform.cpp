/*
 * Checks the platform layer against what its tests expect of it: the fake desktop that records
 * each call with its time, scripted and seeded random sources, the recorder that decides which
 * mouse buttons the agent pressed, the one-copy lock, the real desktop on a display-less platform,
 * and the release of font file pages. Fake-desktop tests drive a FakeDesktop and read back its
 * call log, clicks and pastes. Lock tests pair two holders of one file, either in this process or
 * in a child that takes the lock and reports whether it got it through a pipe or its stdout. On
 * Windows the same executable doubles as that child, chosen in main by an environment variable.
 */
#include "platform/desktop.h"
#include "platform/instancelock.h"
#include "platform/system.h"
#include "run/random.h"
#include "support/fakedesktop.h"
#include "support/testsupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <memory>

#ifdef Q_OS_WIN
#include <QApplication>
#include <QProcess>
#include <QThread>

#include <cstdio>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using rd::FakeDesktop;
using rd::InstanceLock;

#ifdef Q_OS_WIN
// Windows has no fork: the holder of lockEndsWithAKilledHolder is this
// program started again with the lock file in its environment.
static const char* const HoldLock = "RD_PLATFORM_HOLD_LOCK";
#endif

// Each private slot is a test case that QtTest runs in declaration order; a slot whose name ends
// in _data supplies the rows that QFETCH reads in the slot of the same name without it.
class TestPlatform : public QObject {
    Q_OBJECT

private slots:
    void fakeRecordsCallsInOrderWithTheirTimes();
    void fakeClicksLandWhereTheCursorIsAtThatMoment();
    void fakePasteCarriesTheClipboardOfThatMoment();
    void replayGivesTheScriptInTurn_data();
    void replayGivesTheScriptInTurn();
    void fakeClearKeepsTheDesktopState();
    void pressRecorderAnswers_data();
    void pressRecorderAnswers();

    void lockIsHeldForTheObjectsLifetime();
    void lockFileLeftByAKilledCopyBlocksNothing_data();
    void lockFileLeftByAKilledCopyBlocksNothing();
    void lockEndsWithAKilledHolder();
    void desktopWithoutDisplayDegradesQuietly();
    void desktopClipboardIsTheSystemClipboard();
    void seededRandomStaysBelowOne();
    void fontPagesAreLetGo_data();
    void fontPagesAreLetGo();
};

// Queries are logged as calls too, each with the value it returned as its args, while placeCursor
// and advance are not logged. Times trace as: setNow(1000) stamps both queries at 1000,
// advance(200) puts setCursorPos at 1200, and advance(300) puts sync and leftClick at 1500.
void TestPlatform::fakeRecordsCallsInOrderWithTheirTimes() {
    FakeDesktop d;
    d.setNow(1000);
    d.placeCursor({3, 4});
    QCOMPARE(d.cursorPos(), QPoint(3, 4));
    QCOMPARE(d.agentButtons(), rd::AgentButtons{});
    d.advance(200);
    d.setCursorPos(5, 6);
    d.advance(300);
    d.sync();
    d.leftClick();

    const QStringList expectedNames{"cursorPos", "agentButtons", "setCursorPos", "sync",
                                    "leftClick"};
    const QList<qint64> expectedTimes{1000, 1000, 1200, 1500, 1500};
    QStringList names;
    QList<qint64> times;
    for (const auto& c : d.calls()) {
        names << c.what;
        times << c.time;
    }
    QCOMPARE(names, expectedNames);
    QCOMPARE(times, expectedTimes);
    // The agentButtons entry carries its two flags, both false, because no button was reported.
    QCOMPARE(d.calls().at(0).args, QVariantList{QPoint(3, 4)});
    QCOMPARE(d.calls().at(1).args, (QVariantList{false, false}));
    QCOMPARE(d.now(), qint64(1500));
}

// A click is recorded at the cursor position of its own moment, whether the cursor got there by
// placeCursor or by setCursorPos. A later move leaves earlier clicks alone, while cursor() reports
// where the cursor finally is.
void TestPlatform::fakeClicksLandWhereTheCursorIsAtThatMoment() {
    FakeDesktop d;
    d.placeCursor({10, 20}); // the agent moved the mouse: not a call
    d.leftClick();
    d.setCursorPos(300, 400);
    QCOMPARE(d.cursorPos(), QPoint(300, 400));
    d.leftClick();
    d.placeCursor({7, 8});
    d.leftClick();
    d.setCursorPos(1, 1); // after the last click: must not rewrite earlier ones

    QCOMPARE(d.clicks(), (QList<QPoint>{{10, 20}, {300, 400}, {7, 8}}));
    QCOMPARE(d.count("leftClick"), 3);
    QCOMPARE(d.count("setCursorPos"), 2);
    QCOMPARE(d.cursor(), QPoint(1, 1));
}

// Each sendCtrlV records the clipboard text and the time of that moment. Here the time runs 0,
// then 100 after advance(100), then 600 after advance(500), and a cleared or never-set clipboard
// pastes an empty string.
void TestPlatform::fakePasteCarriesTheClipboardOfThatMoment() {
    FakeDesktop d;
    d.sendCtrlV(); // nothing ever copied
    d.advance(100);
    d.clipboardClear();
    d.clipboardSetText(QStringLiteral("您好！"));
    d.sendCtrlV();
    d.advance(500);
    d.clipboardClear();
    d.sendCtrlV();
    d.clipboardSetText(QStringLiteral("later"));

    const auto pastes = d.pastes();
    QCOMPARE(pastes.size(), 3);
    QCOMPARE(pastes.at(0).text, QString());
    QCOMPARE(pastes.at(0).time, qint64(0));
    QCOMPARE(pastes.at(1).text, QStringLiteral("您好！"));
    QCOMPARE(pastes.at(1).time, qint64(100));
    QCOMPARE(pastes.at(2).text, QString());
    QCOMPARE(pastes.at(2).time, qint64(600));
    QCOMPARE(d.clipboardText(), QStringLiteral("later"));
}

void TestPlatform::replayGivesTheScriptInTurn_data() {
    QTest::addColumn<QList<double>>("script");
    QTest::addColumn<QList<double>>("expected");
    QTest::newRow("in turn, then again") << QList<double>{0.1, 0.9} << QList<double>{0.1, 0.9, 0.1};
    QTest::newRow("single") << QList<double>{0.0} << QList<double>{0.0, 0.0};
}

// The first replay is drawn once, so the second must still begin at its own first value. Drawing
// more values than the script holds shows it starting over: {0.1, 0.9} gives 0.1, 0.9, 0.1.
void TestPlatform::replayGivesTheScriptInTurn() {
    QFETCH(QList<double>, script);
    QFETCH(QList<double>, expected);
    const auto first = rd::test::replay({0.7});
    first();
    const auto random = rd::test::replay(script); // a new script starts from its own beginning
    QList<double> drawn;
    for (qsizetype i = 0; i < expected.size(); ++i)
        drawn << random();
    QCOMPARE(drawn, expected);
}

void TestPlatform::pressRecorderAnswers_data() {
    // The press stream as one X connection delivers it, one token each:
    //   pB:T  raw press of button B at server time T      sB:T  the same, sent by us
    //   oB:T  that press delivered to one of our windows  uB    raw release of button B
    //   w     a new wait starts (from a press handler)    ?     a question
    // Answers: "L", "R", "LR" or "-" for each question.
    QTest::addColumn<QString>("stream");
    QTest::addColumn<QString>("answers");
    // Left alone by our windows, a raw press counts as the agent's press at the next question
    // only; after that the answer is "-".
    QTest::newRow("tap elsewhere between two questions") << "w p1:5 u1 ? ?"
                                                         << "L -";
    QTest::newRow("tap on our window") << "w p1:5 o1:5 u1 ? ?"
                                       << "- -";
    // Ownership matches on server time: a delivery at 4 does not claim the raw press at 5, so it
    // stays the agent's.
    QTest::newRow("our window got another press") << "w p1:5 o1:4 u1 ?"
                                                  << "L";
    // A press still held is reported at every question until its release, after which the next
    // question answers "-".
    QTest::newRow("held elsewhere, then let go") << "w p1:5 ? ? u1 ?"
                                                 << "L L -";
    QTest::newRow("held on our window") << "w p1:5 o1:5 ? ? u1 ?"
                                        << "- - -";
    // A press made before startWatch is reported only while it is still held, even though it was
    // delivered to our window.
    QTest::newRow("the press that started the wait, held") << "p1:5 o1:5 w ? ? u1 ?"
                                                           << "L L -";
    QTest::newRow("the press that started the wait, let go") << "p1:5 o1:5 w u1 ?"
                                                             << "-";
    QTest::newRow("right press started the wait, held") << "p3:5 o3:5 w ? u3"
                                                        << "R";
    QTest::newRow("a later press on our window, held") << "p1:5 o1:5 u1 w p1:9 o1:9 ? u1 ?"
                                                       << "- -";
    QTest::newRow("tap before the wait is forgotten") << "p1:5 u1 w ?"
                                                      << "-";
    QTest::newRow("a new wait forgets what was not asked") << "w p1:5 u1 w ?"
                                                           << "-";
    QTest::newRow("both buttons between two questions") << "w p1:5 u1 p3:6 u3 ?"
                                                        << "LR";
    QTest::newRow("left, then right in the next interval") << "w p1:5 u1 ? p3:6 u3 ?"
                                                           << "L R";
    QTest::newRow("wheel steps and the middle button") << "w p4:5 u4 p5:6 u5 p2:7 u2 ?"
                                                       << "-";
    // If our window has not claimed the press when a question comes, the press is reported as the
    // agent's.
    QTest::newRow("owner still open at a question") << "w p1:5 ? o1:5 u1 ?"
                                                    << "L -";
    // A press by another button ends the wait for the first press's owner, so the unclaimed left
    // press counts.
    QTest::newRow("the next press settles the open one") << "w p1:5 p3:6 o3:6 u3 u1 ?"
                                                         << "L";
    // Presses flagged as sent by us are never reported, but a later raw press of the same button
    // still is.
    QTest::newRow("our own synthetic click") << "w s1:5 u1 ? ?"
                                             << "- -";
    QTest::newRow("agent's tap after our click") << "w s1:5 u1 p1:8 u1 ?"
                                                 << "L";
}

// Each token is split into its kind (first character), its button (second character) and its time
// (after the colon), then fed to the matching PressRecorder call. Each "?" adds one answer, and
// any other kind fails the row.
void TestPlatform::pressRecorderAnswers() {
    QFETCH(QString, stream);
    QFETCH(QString, answers);
    rd::PressRecorder r;
    QStringList got;
    for (const QString& token : stream.split(QLatin1Char(' '))) {
        const QChar kind = token.at(0);
        // Tokens "w" and "?" have no second character, so their button is 0 and goes unused.
        const int button = token.size() > 1 ? token.at(1).digitValue() : 0;
        // A token without a colon has an empty section, which toUInt reads as 0.
        const auto time = static_cast<quint32>(token.section(QLatin1Char(':'), 1).toUInt());
        if (kind == QLatin1Char('p')) {
            r.rawPress(time, button);
        } else if (kind == QLatin1Char('s')) {
            r.rawPress(time, button, true);
        } else if (kind == QLatin1Char('o')) {
            r.ownPress(time, button);
        } else if (kind == QLatin1Char('u')) {
            r.rawRelease(button);
        } else if (kind == QLatin1Char('w')) {
            r.startWatch();
        } else if (kind == QLatin1Char('?')) {
            const rd::AgentButtons b = r.ask();
            QString a;
            if (b.left) a += QLatin1Char('L');
            if (b.right) a += QLatin1Char('R');
            got << (a.isEmpty() ? QStringLiteral("-") : a);
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown token ") + token));
        }
    }
    QCOMPARE(got.join(QLatin1Char(' ')), answers);
}

// clear() empties only the call log. The cursor at (3, 4) and the clipboard text survive it, so
// the next click and paste still use them.
void TestPlatform::fakeClearKeepsTheDesktopState() {
    FakeDesktop d;
    d.setCursorPos(3, 4);
    d.clipboardSetText(QStringLiteral("kept"));
    d.clear();
    QVERIFY(d.calls().isEmpty());
    d.leftClick();
    d.sendCtrlV();
    QCOMPARE(d.clicks(), QList<QPoint>{QPoint(3, 4)});
    QCOMPARE(d.pastes().at(0).text, QStringLiteral("kept"));
}

// A lock is taken for as long as its InstanceLock object lives. A second object on the same file
// sees previousInstance() true and holds nothing, so destroying it leaves the first copy's hold in
// place. Only resetting the first frees the file for a third.
void TestPlatform::lockIsHeldForTheObjectsLifetime() {
    QTemporaryDir data;
    QVERIFY(data.isValid());
    const QString file = data.path() + QStringLiteral("/replydeck.lock");
    // Makes sure the lock file lies inside the temporary folder, which is removed when the test
    // ends.
    QVERIFY(file.startsWith(data.path() + QLatin1Char('/')));

    QVERIFY(!InstanceLock::heldByLiveCopy(file));
    auto first = std::make_unique<InstanceLock>(file);
    QVERIFY(!first->previousInstance());
    QVERIFY(!first->previousInstance()); // asking again is not a second copy
    QVERIFY(InstanceLock::heldByLiveCopy(file));
    {
        InstanceLock second(file);
        QVERIFY(second.previousInstance());
    }
    QVERIFY(InstanceLock::heldByLiveCopy(file)); // the second copy took nothing
    first.reset();
    QVERIFY(!InstanceLock::heldByLiveCopy(file));
    InstanceLock third(file);
    QVERIFY(!third.previousInstance());
}

// What a killed copy leaves in the file (its process id, which the next
// start may well get again) is no lock: only a held lock is.
void TestPlatform::lockFileLeftByAKilledCopyBlocksNothing_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    // The process id written here is that of the very process about to lock, and it must still be
    // no obstacle.
    QTest::newRow("this process's id") << QByteArray::number(QCoreApplication::applicationPid());
    QTest::newRow("an old lock file's lines")
        << QByteArray::number(QCoreApplication::applicationPid()) + "\nreplydeck\nhost\n";
}

// The planted bytes are written and closed before the lock is checked. heldByLiveCopy is false for
// every row until an InstanceLock is made, and true once it is.
void TestPlatform::lockFileLeftByAKilledCopyBlocksNothing() {
    QFETCH(QByteArray, content);
    QTemporaryDir data;
    const QString file = data.path() + QStringLiteral("/replydeck.lock");
    QFile planted(file);
    QVERIFY(planted.open(QIODevice::WriteOnly));
    planted.write(content);
    planted.close();
    QVERIFY(!InstanceLock::heldByLiveCopy(file));
    InstanceLock lock(file);
    QVERIFY(!lock.previousInstance());
    QVERIFY(InstanceLock::heldByLiveCopy(file));
}

// A lock held by another process ends with it, however it ends.
void TestPlatform::lockEndsWithAKilledHolder() {
    // The holder is a second process, so its lock ends by being killed, with no destructor run.
    // After the kill and the wait for its end, the file must be free again.
    QTemporaryDir data;
    const QString file = data.path() + QStringLiteral("/replydeck.lock");
#ifdef Q_OS_WIN
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(HoldLock), file);
    child.setProcessEnvironment(env);
    // Starts this same executable; main sees the variable and acts as the holder instead of
    // running the tests.
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
    // The child writes one byte, 'y' if it got the lock, once it holds it; waiting up to 60
    // seconds for that byte orders the checks after the take.
    QVERIFY(child.waitForReadyRead(60000));
    QCOMPARE(child.read(1), QByteArray("y"));
    QVERIFY(InstanceLock::heldByLiveCopy(file));
    InstanceLock mine(file);
    QVERIFY(mine.previousInstance());
    child.kill();
    // Waiting for the end ensures the process is gone before the file is checked again.
    QVERIFY(child.waitForFinished(60000));
#else
    int ready[2];
    // The pipe carries the child's single answer byte back to the parent.
    QCOMPARE(::pipe(ready), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    // The child takes the lock, reports 'y' or 'n', then pauses forever, so it never returns into
    // the test framework and ends only by SIGKILL.
    if (child == 0) {
        InstanceLock held(file);
        const char c = held.previousInstance() ? 'n' : 'y';
        [[maybe_unused]] const ssize_t n = ::write(ready[1], &c, 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    // The parent closed its write end first, so a child that died without writing makes this read
    // return 0 rather than block.
    QCOMPARE(::read(ready[0], &c, 1), ssize_t(1));
    ::close(ready[0]);
    QCOMPARE(c, 'y');
    QVERIFY(InstanceLock::heldByLiveCopy(file));
    InstanceLock mine(file);
    QVERIFY(mine.previousInstance());
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
#endif
    QVERIFY(!InstanceLock::heldByLiveCopy(file));
    InstanceLock next(file);
    QVERIFY(!next.previousInstance());
}

// The desktop's tests run on the offscreen platform (see ctest's
// environment); there it must never reach for a real display.
static bool offscreen() {
    // Compares the platform name Qt chose, which QT_QPA_PLATFORM sets.
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

// On offscreen, each desktop call is expected to return without effect or error. The cursor
// position set is read back as set, no buttons or own window or focus are reported, the first
// monitor is the primary screen's geometry, and grabbing a hotkey fails with a reason given. A
// null window is accepted too.
void TestPlatform::desktopWithoutDisplayDegradesQuietly() {
#ifdef Q_OS_WIN
    QSKIP("not on Windows, whose desktop needs no display of Qt's: it would click and type "
          "on the real desktop");
#endif
    if (!offscreen()) QSKIP("needs QT_QPA_PLATFORM=offscreen");
    const auto d = rd::makeDesktop();
    QWidget w;
    d->prepareFloatingWindow(&w);
    d->prepareFloatingWindow(nullptr);
    d->setCursorPos(40, 50);
    QCOMPARE(d->cursorPos(), QPoint(40, 50));
    d->leftClick();
    d->sendCtrlV();
    d->sync();
    d->watchButtons();
    QCOMPARE(d->agentButtons(), rd::AgentButtons{});
    QVERIFY(!d->ownWindowAt(40, 50));
    QCOMPARE(d->focusedWindow(), quint64(0));
    QCOMPARE(d->monitors().value(0), QGuiApplication::primaryScreen()->geometry());
    QString reason;
    QVERIFY(!d->grabHotkey(
        QKeySequence(QStringLiteral("Ctrl+Alt+F")), [] {}, &reason));
    QVERIFY(!reason.isEmpty());
}

// Text set or cleared through the desktop must show on Qt's own clipboard, in its Clipboard mode.
void TestPlatform::desktopClipboardIsTheSystemClipboard() {
    if (!offscreen()) QSKIP("needs QT_QPA_PLATFORM=offscreen");
    const auto d = rd::makeDesktop();
    QClipboard* cb = QGuiApplication::clipboard();
    d->clipboardSetText(QStringLiteral("您好！"));
    QCOMPARE(cb->text(QClipboard::Clipboard), QStringLiteral("您好！"));
    d->clipboardClear();
    QCOMPARE(cb->text(QClipboard::Clipboard), QString());
}

// Across 10000 draws every value must lie in [0, 1), with the lowest below 0.01 and the highest
// above 0.99.
void TestPlatform::seededRandomStaysBelowOne() {
    const auto random = rd::seededRandom();
    double lowest = 1, highest = 0;
    for (int i = 0; i < 10000; ++i) {
        const double r = random();
        // 17 significant digits print a failing double exactly, so a value a hair under 1 is not
        // shown rounded to 1.
        QVERIFY2(r >= 0 && r < 1, qPrintable(QString::number(r, 'g', 17)));
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
    }
    // Spread over the whole range, not a constant or a narrow band.
    QVERIFY(lowest < 0.01);
    QVERIFY(highest > 0.99);
}

#ifdef Q_OS_WIN
int main(int argc, char* argv[]) {
    // With the variable set, this run is the lock holder for lockEndsWithAKilledHolder: it takes
    // the lock named by the variable, writes 'y' or 'n', and sleeps until killed.
    if (qEnvironmentVariableIsSet(HoldLock)) {
        QCoreApplication app(argc, argv);
        InstanceLock held(qEnvironmentVariable(HoldLock));
        std::fputc(held.previousInstance() ? 'n' : 'y', stdout);
        // Flushing is needed because stdout to a pipe is buffered, and the parent waits for the
        // byte.
        std::fflush(stdout);
        for (;;)
            QThread::sleep(60);
    }
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestPlatform test;
    // Records this source's path for QtTest, as QTEST_MAIN would.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#else
QTEST_MAIN(TestPlatform)
#endif
#ifdef __linux__
namespace {

// Resident kilobytes of the mapping that starts at `at`, from smaps: a mapping's
// line ("start-end perms ...") and then its fields ("Rss:  4 kB").
qint64 residentKiB(const void* at) {
    // Header lines, whose first word has no trailing colon, open a mapping; inside is set only for
    // the one whose range starts at the hex address. The first Rss line after it gives the result.
    // It returns -1 if smaps cannot be read or no such mapping is found.
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly)) return -1;
    // For a mapping at 0x7f12a000, the prefix is "7f12a000-", matching the header
    // "7f12a000-7f22a000 r--p ...".
    const QByteArray start = QByteArray::number(reinterpret_cast<quintptr>(at), 16) + '-';
    bool inside = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QByteArray first = line.left(line.indexOf(' '));
        if (!first.endsWith(':'))
            inside = line.startsWith(start);
        else if (inside && first == "Rss:")
            return line.mid(4).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

} // namespace
#endif

// Files ending in .ttc or .OTF are expected to be treated as fonts whatever the case of the
// extension. A picture is not, nor is a file merely named "ttf".
void TestPlatform::fontPagesAreLetGo_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("font");
    QTest::newRow("collection") << QStringLiteral("uming.ttc") << true;
    QTest::newRow("upper-case face") << QStringLiteral("Face.OTF") << true;
    QTest::newRow("picture") << QStringLiteral("panel.png") << false;
    QTest::newRow("no extension") << QStringLiteral("ttf") << false;
}

// A file mapped as FreeType maps a face, read whole: once let go, its pages are
// no longer resident, and a read brings back only what lies around it. Other
// files keep their pages.
void TestPlatform::fontPagesAreLetGo() {
#ifndef __linux__
    QSKIP("Linux only");
#else
    QFETCH(QString, name);
    QFETCH(bool, font);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    // One MiB, which is 256 pages of 4096 bytes.
    constexpr qsizetype Size = 1 << 20;
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(QByteArray(Size, 'g')), Size);
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    void* map = ::mmap(nullptr, Size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    QVERIFY(map != MAP_FAILED);
    // Volatile makes every read really happen, so each touched page is faulted in.
    const auto* bytes = static_cast<const volatile char*>(map);
    long sum = 0;
    // One byte per 4096-byte page is enough to make each page resident; the sum of 256 'g' bytes
    // checks they were all read.
    for (qsizetype i = 0; i < Size; i += 4096)
        sum += bytes[i];
    QCOMPARE(sum, long('g') * (Size / 4096));
    // Before the release, the whole file is resident: 1048576 / 1024 = 1024 KiB.
    QCOMPARE(residentKiB(map), Size / 1024);

    // Font-named mappings are expected to lose all their resident pages here, and other files to
    // keep all 1024 KiB.
    rd::sys::forgetFontPages();
    if (!font) {
        QCOMPARE(residentKiB(map), Size / 1024);
    } else {
        QCOMPARE(residentKiB(map), 0);
        // Still readable; a read maps back what lies around it in the
        // system's cache (at most the kernel's fault-around window, 64 KiB),
        // not the file.
        QCOMPARE(bytes[Size / 2], 'g');
        const qint64 back = residentKiB(map);
        // The read must bring back at least one page but no more than 64 KiB.
        QVERIFY2(back > 0 && back <= 64, qPrintable(QString::number(back)));
    }
    ::munmap(map, Size);
#endif
}

#include "tst_platform.moc"
