// Quitting from outside and from the tray: the running copy ends through its
// own exit (the panel's place and the counts stored), and `replydeck --quit`
// reports whether it did.
#include "find/counts.h"
#include "find/finder.h"
#include "integration/control.h"
#include "integration/quit.h"
#include "integration/tray.h"
#include "panel/bl.h"
#include "platform/system.h"
#include "support/harness.h"

#include <QAction>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

using namespace rd;
using rd::test::Harness;
using rd::test::readFile;

namespace {

// A runtime folder of the test's own for the control socket and the
// one-copy lock, while it lives.
struct PrivateRuntime {
    QTemporaryDir dir;
    const bool wasSet = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    const QByteArray before = qgetenv("XDG_RUNTIME_DIR");
    PrivateRuntime() { qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path())); }
    ~PrivateRuntime() {
        if (wasSet)
            qputenv("XDG_RUNTIME_DIR", before);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }
    PrivateRuntime(const PrivateRuntime&) = delete;
    PrivateRuntime& operator=(const PrivateRuntime&) = delete;
};

// Runs fn on another thread while this one serves the event loop (the
// control server answers there).
template <typename Fn> void aside(Fn fn) {
    std::atomic<bool> done{false};
    std::thread t([&] {
        fn();
        done = true;
    });
    [[maybe_unused]] const bool inTime = QTest::qWaitFor([&] { return done.load(); }, 60000);
    t.join();
}

QByteArray le32(qint32 v) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xff);
    return b;
}

} // namespace

class TestQuit : public QObject {
    Q_OBJECT

private slots:
    void endsThroughTheExit_data();
    void endsThroughTheExit();
    void commandReports_data();
    void commandReports();
};

void TestQuit::endsThroughTheExit_data() {
    QTest::addColumn<bool>("fromTray");
    QTest::newRow("replydeck --quit") << false;
    QTest::newRow("tray menu") << true;
}

void TestQuit::endsThroughTheExit() {
    QFETCH(bool, fromTray);
    const PrivateRuntime runtime;
    Harness h;
    h.startToPanel();
    QVERIFY(!h.prog->ended);
    BlForm& bl = h.prog->bl();
    bl.Move(4500, 3000); // twips: 300, 200 pixels
    bl.An_MouseDown(1);
    bl.L1_MouseMove(2);
    bl.L1_MouseDown(2); // "你好！", counted
    QVERIFY(!QFile::exists(h.dir.file(QStringLiteral("Top.dat"))) ||
            readFile(h.dir.file(QStringLiteral("Top.dat"))).left(8) != le32(300) + le32(200));

    ControlServer server;
    quit::addCommand(server, [&h] { h.prog->quit(); });
    QVERIFY(server.listen());
    if (fromTray) {
        QVERIFY(h.prog->tray);
        QAction* entry = nullptr;
        for (QAction* a : h.prog->tray->menu().actions())
            if (a->text() == QLatin1String("Quit")) entry = a;
        QVERIFY(entry);
        entry->trigger();
    } else {
        Answer a;
        aside([&] { a = sendRequest(quit::Command); });
        QVERIFY2(a.ok, qPrintable(a.text));
        // The command waits for this process, which the answer names.
        QCOMPARE(a.text, QString::number(sys::processId()));
    }
    QTRY_VERIFY(h.prog->ended);
    QCOMPARE(h.prog->exitCode, 0);
    QCOMPARE(h.endCalls, 1);
    QVERIFY(h.errors.isEmpty());
    QCOMPARE(readFile(h.dir.file(QStringLiteral("Top.dat"))).left(8), le32(300) + le32(200));
    find::Counts counts(h.dir.file(QStringLiteral("Counts.txt")));
    QVERIFY(counts.load());
    QCOMPARE(counts.count(QStringLiteral("你好！")), 1);
}

void TestQuit::commandReports_data() {
    QTest::addColumn<QString>("copy");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");
    QTest::newRow("none runs") << "" << 0 << "not running";
    QTest::newRow("it ends") << "ends" << 0 << "";
    QTest::newRow("it does not end") << "stays" << 1 << "did not quit within 2 seconds";
    QTest::newRow("an older copy") << "older" << 1 << "cannot be asked to quit (unknown command)";
}

void TestQuit::commandReports() {
    QFETCH(QString, copy);
    QFETCH(int, status);
    QFETCH(QString, said);
    const PrivateRuntime runtime;
    // The running copy: a process of its own, whose requests are answered
    // here.
    QProcess process;
    ControlServer server;
    if (!copy.isEmpty()) {
#ifdef Q_OS_WIN
        // A console with nothing typed into it waits as long as its input
        // stays open.
        process.start(QStringLiteral("cmd.exe"), {QStringLiteral("/q")});
#else
        process.start(QStringLiteral("sleep"), {QStringLiteral("60")});
#endif
        QVERIFY(process.waitForStarted());
        if (copy != QLatin1String("older")) {
            const bool ends = copy == QLatin1String("ends");
            server.addCommand(quit::Command, [&process, ends](const QString&) {
                return ControlServer::Reply{true, QString::number(process.processId()),
                                            [&process, ends] {
                                                if (!ends) return;
                                                process.kill();
                                                process.waitForFinished();
                                            }};
            });
        }
        QVERIFY(server.listen());
    }
    QString out, err;
    int got = -1;
    aside([&] {
        QTextStream o(&out), e(&err);
        got = quit::runningCopy({o, e}, 2000);
    });
    QCOMPARE(got, status);
    const QString text = status == 0 ? out : err;
    QVERIFY2(text.contains(said), qPrintable(out + err));
    if (copy == QLatin1String("ends")) QCOMPARE(process.state(), QProcess::NotRunning);
    process.kill();
    process.waitForFinished();
}

QTEST_MAIN(TestQuit)
#include "tst_quit.moc"
