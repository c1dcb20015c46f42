// Import and export inside the running program: imported phrases show in
// the panel's rows and the library's at once, the editor keeps its slot, and
// the menu entries ask before writing and write nothing on errors.
#include "editor/ed.h"
#include "exchange/cli.h"
#include "exchange/exchange.h"
#include "exchange/handover.h"
#include "exchange/inprogram.h"
#include "integration/control.h"
#include "integration/tray.h"
#include "library/blb.h"
#include "panel/bl.h"
#include "support/harness.h"

#include <QAction>
#include <QDir>
#include <QLocalSocket>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#ifndef Q_OS_WIN
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace rd;
using rd::test::Harness;
using rd::test::readFile;
using rd::test::writeFile;

namespace {

const QByteArray Header = "set,slot,text\r\n";

// Prompts that answer as told and keep what they were shown.
struct Answers {
    QString file;
    bool yes = true;
    QStringList asked, informed, warned;
    exchange::Prompts prompts() {
        exchange::Prompts p;
        p.saveFile = [this](const QString&) { return file; };
        p.openFile = [this] { return file; };
        p.confirm = [this](const QString& q) {
            asked << q;
            return yes;
        };
        p.inform = [this](const QString& m) { informed << m; };
        p.warn = [this](const QString& m) { warned << m; };
        return p;
    }
};

// A runtime folder of the test's own for the control socket, while it lives.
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

} // namespace

class TestExchangeProgram : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void importShowsRowsAtOnce();
    void importKeepsTheEditorsSlot();
    void importHandedOverTheSocket_data();
    void importHandedOverTheSocket();
    void commandGoneDuringItsRequest();
    void peersAreBounded();
    void serverGoesOnWhenDescriptorsRunOut_data();
    void serverGoesOnWhenDescriptorsRunOut();
    void listenFailureInOurWords();
    void handedImportsAreChecked_data();
    void handedImportsAreChecked();
    void planServesEventsMeanwhile();
    void unreadableLibraryStopsExchange_data();
    void unreadableLibraryStopsExchange();
    void menuImportAsksFirst_data();
    void menuImportAsksFirst();
    void menuExport();
    void trayMenuHasTheEntries();
};

void TestExchangeProgram::importShowsRowsAtOnce() {
    Harness h;
    h.startToPanel();
    BlForm& bl = h.prog->bl();
    bl.An_Down(2);
    BlBForm& blB = h.prog->blB();
    const QByteArray file = Header + "2,4,第四行换了\r\n2,5,\r\n3,1,看不见的组\r\n6,7,库里第七\r\n";
    QStringList lines;
    QCOMPARE(exchange::importIntoProgram(*h.prog, "f.csv", file, &lines), 0);
    QCOMPARE(bl.L1(4).Caption(), QStringLiteral("第四行换了"));
    QVERIFY(bl.L1(4).isVisible());
    QCOMPARE(bl.ImB(4).Width(), bl.L1(4).Width() + 22);
    QCOMPARE(bl.L1(5).Caption(), QString());
    QCOMPARE(bl.ImB(5).Width(), 15);
    QCOMPARE(blB.L1(7).Caption(), QStringLiteral("库里第七"));
    QCOMPARE(bl.SetOpen[2], 1);
    // Set 3 is not shown: its rows change when it is opened.
    bl.An_Down(3);
    QCOMPARE(bl.L1(1).Caption(), QStringLiteral("看不见的组"));
    QVERIFY2(lines.join(' ').contains("4 slots changed"), qPrintable(lines.join('\n')));
}

void TestExchangeProgram::importKeepsTheEditorsSlot() {
    Harness h;
    h.startToPanel();
    // The editor is open on library row 9 while set 1 is shown.
    BlForm& bl = h.prog->bl();
    bl.An_Down(1);
    h.prog->blB().LB_MouseDown(9);
    QCOMPARE(h.prog->CurSet, 6);
    QStringList lines;
    QCOMPARE(exchange::importIntoProgram(*h.prog, "f.csv", Header + "1,3,新\r\n", &lines), 0);
    QCOMPARE(bl.L1(3).Caption(), QStringLiteral("新"));
    QCOMPARE(h.prog->CurSet, 6);
    QCOMPARE(h.prog->CurSlot, 9);
    h.prog->ED().Text2->SetText(QStringLiteral("编辑器的"));
    h.prog->ED().ImCun_MouseDown();
    Harness::flush();
    QCOMPARE(store::shown(h.prog->store.PhraseBackup[9]), QStringLiteral("编辑器的"));
    QCOMPARE(store::shown(h.prog->store.PhraseSet1[3]), QStringLiteral("新"));
}

void TestExchangeProgram::importHandedOverTheSocket_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("row4");
    QTest::addColumn<QString>("report");
    // "": the copy takes the file; "folder": the command means another data
    // folder; "older": the copy takes no imports. Both refusals leave the
    // import to the command itself.
    QTest::addColumn<QString>("refusal");
    QTest::newRow("written") << QByteArray(Header + "1,4,\"交给运行中的, \"\"副本\"\"\"\r\n") << 0
                             << QStringLiteral("交给运行中的, \"副本\"") << QStringLiteral("1 slot")
                             << QString();
    QTest::newRow("refused") << QByteArray(Header + "1,4,x\r\n1,31,y\r\n") << 1 << QString()
                             << QStringLiteral("f.csv:3:") << QString();
    QTest::newRow("another data folder")
        << QByteArray(Header + "1,4,x\r\n") << -1 << QString() << QString() << "folder";
    QTest::newRow("a copy that takes no imports")
        << QByteArray(Header + "1,4,x\r\n") << -1 << QString() << QString() << "older";
}

void TestExchangeProgram::importHandedOverTheSocket() {
    QFETCH(QByteArray, file);
    QFETCH(int, status);
    QFETCH(QString, row4);
    QFETCH(QString, report);
    QFETCH(QString, refusal);
    const PrivateRuntime runtime;
    QTemporaryDir elsewhere;
    Harness h;
    const QString dataDir =
        refusal == QLatin1String("folder") ? elsewhere.path() : h.prog->store.DataDir;
    h.startToPanel();
    BlForm& bl = h.prog->bl();
    bl.An_Down(1);
    const QString before = bl.L1(4).Caption();
    int unused = -1;
    QStringList none;
    // No copy listens yet: the command must import by itself.
    QVERIFY(!exchange::handOverToRunningCopy(dataDir, "f.csv", file, &unused, &none));
    ControlServer server;
    if (refusal != QLatin1String("older")) exchange::addImportCommand(server, *h.prog);
    QVERIFY(server.listen());

    // The command waits for the answer; the program answers on its event loop.
    int got = -1;
    QStringList lines;
    bool handed = false;
    std::atomic<bool> done{false};
    std::thread command([&] {
        handed = exchange::handOverToRunningCopy(dataDir, "f.csv", file, &got, &lines);
        done = true;
    });
    const bool answered = QTest::qWaitFor([&] { return done.load(); }, 20000);
    command.join();
    QVERIFY(answered);
    QCOMPARE(handed, refusal.isEmpty());
    QCOMPARE(got, status);
    QVERIFY2(lines.join('\n').contains(report), qPrintable(lines.join('\n')));
    QCOMPARE(bl.L1(4).Caption(), row4.isNull() ? before : row4);
    QCOMPARE(store::shown(h.prog->store.PhraseSet1[4]), row4.isNull() ? before : row4);
}

// A command that gives up while the program works on its request (an import
// redraws the rows, which runs the event loop): the program answers no one
// and goes on.
void TestExchangeProgram::commandGoneDuringItsRequest() {
    const PrivateRuntime runtime;
    ControlServer server;
    std::atomic<bool> gone{false};
    bool handled = false;
    server.addCommand(QStringLiteral("slow"), [&](const QString&) {
        handled = QTest::qWaitFor([&] { return gone.load(); }, 5000);
        QTest::qWait(100); // the closed end is seen, its socket let go
        return ControlServer::Reply{true, QStringLiteral("too late")};
    });
    QVERIFY(server.listen());
    std::thread command([&] {
        QLocalSocket s;
        s.connectToServer(ControlServer::socketPath());
        if (s.waitForConnected(5000)) {
            s.write("slow\n");
            s.waitForBytesWritten(5000);
        }
        s.abort();
        gone = true;
    });
    QVERIFY(QTest::qWaitFor([&] { return handled; }, 10000));
    command.join();
    QTest::qWait(50);
    // Still serving.
    server.addCommand(QStringLiteral("ping"), [](const QString&) {
        return ControlServer::Reply{true, QStringLiteral("pong")};
    });
    Answer a;
    std::atomic<bool> answered{false};
    std::thread second([&] {
        a = sendRequest(QStringLiteral("ping"));
        answered = true;
    });
    const bool inTime = QTest::qWaitFor([&] { return answered.load(); }, 10000);
    second.join();
    QVERIFY(inTime);
    QVERIFY(a.ok);
    QCOMPARE(a.text, QStringLiteral("pong"));
}

// Asks the running copy from another thread while this one serves it.
Answer askAside(const QString& line, int timeoutMs = 10000) {
    Answer a;
    std::atomic<bool> done{false};
    std::thread t([&] {
        a = sendRequest(line, timeoutMs);
        done = true;
    });
    [[maybe_unused]] const bool inTime =
        QTest::qWaitFor([&] { return done.load(); }, timeoutMs + 5000);
    t.join();
    return a;
}

void TestExchangeProgram::peersAreBounded() {
    const PrivateRuntime runtime;
    ControlServer server;
    server.addCommand(QStringLiteral("ping"), [](const QString&) {
        return ControlServer::Reply{true, QStringLiteral("pong")};
    });
    QVERIFY(server.listen());

    // Many peers that send nothing: only a few are served at once, the rest
    // wait in the system's queue, and the idle ones are let go.
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < 3 * ControlServer::MaxConnections; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(ControlServer::socketPath());
    }
    QTRY_COMPARE(server.connections(), ControlServer::MaxConnections);
    QTest::qWait(100);
    QCOMPARE(server.connections(), ControlServer::MaxConnections);
    idle.clear();
    QTRY_COMPARE_WITH_TIMEOUT(server.connections(), 0, 10000);

    // A peer that sends more than a request holds without a line end is
    // refused, and no more of it is kept than a request's room.
    std::atomic<bool> refused{false};
    QByteArray reply;
    std::thread flood([&] {
        QLocalSocket s;
        s.connectToServer(ControlServer::socketPath());
        if (!s.waitForConnected(5000)) return;
        const QByteArray chunk(1024 * 1024, 'x');
        for (int i = 0; i < 12 && s.state() == QLocalSocket::ConnectedState; ++i) {
            s.write(chunk);
            s.waitForBytesWritten(2000);
        }
        s.waitForReadyRead(5000);
        reply = s.readAll();
        refused = true;
    });
    const bool ended = QTest::qWaitFor([&] { return refused.load(); }, 30000);
    flood.join();
    QVERIFY(ended);
    QCOMPARE(reply, QByteArray("error too long\n"));

    // One that stays silent is let go after the idle time.
    QLocalSocket silent;
    silent.connectToServer(ControlServer::socketPath());
    QVERIFY(silent.waitForConnected(2000));
    // (The bounds on these waits leave room for a sanitizer build on a busy
    // machine; they pass as soon as the server acts.)
    QTRY_COMPARE_WITH_TIMEOUT(silent.state(), QLocalSocket::UnconnectedState,
                              ControlServer::IdleTimeoutMs + 15000);
    // Still serving.
    const Answer a = askAside(QStringLiteral("ping"));
    QVERIFY2(a.ok, qPrintable(a.text));
}

void TestExchangeProgram::serverGoesOnWhenDescriptorsRunOut_data() {
    QTest::addColumn<int>("left"); // descriptors left free for the process
    // The system cannot hand a waiting peer over.
    QTest::newRow("none but the command's own") << 1;
    // It could, but then the window system would find none: a few are
    // always kept back from peers.
    QTest::newRow("fewer than the program keeps for itself") << 5;
}

void TestExchangeProgram::serverGoesOnWhenDescriptorsRunOut() {
    // With descriptors short the server must neither give up listening (its
    // socket file would go, and the next start would think no copy runs) nor
    // spin, and must take the peer once descriptors are free again.
    QFETCH(int, left);
#ifdef Q_OS_WIN
    Q_UNUSED(left)
    QSKIP("not on Windows: the control socket is a named pipe there, and a process has no "
          "descriptor limit to run out of");
#else
    const PrivateRuntime runtime;
    ControlServer server;
    server.addCommand(QStringLiteral("ping"), [](const QString&) {
        return ControlServer::Reply{true, QStringLiteral("pong")};
    });
    QVERIFY(server.listen());
    // Only its user may even connect.
    struct stat socket {};
    QCOMPARE(::stat(QFile::encodeName(ControlServer::socketPath()).constData(), &socket), 0);
    QCOMPARE(socket.st_mode & 0777, mode_t(0600));

    // Everything that runs while descriptors are out has run once before:
    // a sanitizer's first look at a type needs a descriptor of its own.
    QVERIFY2(askAside(QStringLiteral("ping")).ok, "a first request");
    Answer a;
    std::atomic<bool> started{false}, go{false}, done{false};
    std::thread command([&] {
        started = true;
        while (!go)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        a = sendRequest(QStringLiteral("ping"), 20000);
        done = true;
    });
    while (!started)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    // The process's descriptors, all taken but `left` (one for the command's
    // own end); given back (and the limit restored) whatever happens below.
    struct Exhausted {
        rlimit before{};
        std::vector<int> fillers;
        explicit Exhausted(int left) {
            ::getrlimit(RLIMIT_NOFILE, &before);
            const int highest = ::dup(0);
            if (highest < 0) return;
            ::close(highest);
            rlimit low = before;
            low.rlim_cur = rlim_t(highest + 16);
            ::setrlimit(RLIMIT_NOFILE, &low);
            for (int fd; (fd = ::dup(0)) >= 0;)
                fillers.push_back(fd);
            for (int i = 0; i < left && !fillers.empty(); ++i) {
                ::close(fillers.back());
                fillers.pop_back();
            }
        }
        void giveBack() {
            for (const int fd : fillers)
                ::close(fd);
            fillers.clear();
            ::setrlimit(RLIMIT_NOFILE, &before);
        }
        ~Exhausted() { giveBack(); }
    };
    std::optional<Exhausted> out(std::in_place, left);
    const bool filled = !out->fillers.empty();
    go = true;
    QTest::qWait(300);
    const bool waiting = !done && server.isListening() && server.connections() == 0;
    out.reset();
    const bool inTime = QTest::qWaitFor([&] { return done.load(); }, 25000);
    go = true;
    command.join();
    QVERIFY(filled);
    QVERIFY(waiting);
    QVERIFY(inTime);
    QVERIFY2(a.ok, qPrintable(a.text));
    QCOMPARE(a.text, QStringLiteral("pong"));
#endif
}

void TestExchangeProgram::listenFailureInOurWords() {
#ifdef Q_OS_WIN
    QSKIP("not on Windows: the control socket is a named pipe there, with no file a folder "
          "could stand in for");
#endif
    // A folder where the socket belongs: Qt says "Unknown error 21".
    const PrivateRuntime runtime;
    QVERIFY(QDir().mkpath(ControlServer::socketPath()));
    ControlServer server;
    QString error;
    QVERIFY(!server.listen(&error));
    QVERIFY2(error.contains(QStringLiteral("a folder stands where the socket")), qPrintable(error));
    QVERIFY2(error.contains(ControlServer::socketPath()), qPrintable(error));
    QVERIFY2(!error.contains(QStringLiteral("Unknown error")), qPrintable(error));
}

void TestExchangeProgram::handedImportsAreChecked_data() {
    QTest::addColumn<QByteArray>("request"); // after "import "; %1: the data folder
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("answer"); // a part of the answer
    const QByteArray good = QByteArray(Header + "1,4,x\r\n").toBase64();
    QTest::newRow("strict base64")
        << "{\"dir\":\"%1\",\"name\":\"f.csv\",\"file\":\"" + good + "\"}" << true << "1 slot";
    QByteArray lenient = good;
    lenient.insert(8, "!!\n");
    QTest::newRow("lenient base64")
        << "{\"dir\":\"%1\",\"name\":\"f.csv\",\"file\":\"" + lenient + "\"}" << false
        << "malformed";
    QTest::newRow("larger than 4 MB")
        << "{\"dir\":\"%1\",\"name\":\"f.csv\",\"file\":\"" +
               QByteArray(exchange::MaxImportBytes + 3, 'a').toBase64() + "\"}"
        << false << "4 MB";
    QTest::newRow("a name of 2 MB")
        << "{\"dir\":\"%1\",\"name\":\"" + QByteArray(2 * 1024 * 1024, 'n') + "\",\"file\":\"" +
               good + "\"}"
        << false << "malformed";
    // Three thousand bad lines: a report of the first hundred and the rest counted.
    QByteArray bad = Header;
    for (int i = 0; i < 3000; ++i)
        bad += "9,1,x\r\n";
    QTest::newRow("many problems")
        << "{\"dir\":\"%1\",\"name\":\"f.csv\",\"file\":\"" + bad.toBase64() + "\"}" << true
        << "and 2900 more";
}

void TestExchangeProgram::handedImportsAreChecked() {
    QFETCH(QByteArray, request);
    QFETCH(bool, ok);
    QFETCH(QString, answer);
    const PrivateRuntime runtime;
    Harness h;
    h.startToPanel();
    ControlServer server;
    exchange::addImportCommand(server, *h.prog);
    QVERIFY(server.listen());
    const QString line =
        QStringLiteral("import ") + QString::fromUtf8(request).arg(h.prog->store.DataDir);
    const Answer a = askAside(line, 60000);
    QVERIFY(a.reached);
    QCOMPARE(a.ok, ok);
    QVERIFY2(a.text.contains(answer), qPrintable(a.text.left(300)));
    // Every answer fits what a command reads.
    QVERIFY(a.text.size() < MaxAnswer);
}

void TestExchangeProgram::planServesEventsMeanwhile() {
    // A file of many bad lines is planned while the panel's events are
    // served: a row press posted before the plan is answered during it.
    Harness h;
    h.startToPanel();
    QByteArray bad = Header;
    for (int i = 0; i < 200000; ++i)
        bad += "9,1,x\r\n";
    bool served = false;
    bool planned = false;
    QTimer::singleShot(0, [&] { served = !planned; });
    // The panel's turn measured while the plan runs: the figure is printed;
    // bench_exchange holds it to 100 ms.
    QElapsedTimer clock;
    qint64 last = 0, worst = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        worst = std::max(worst, now - last);
        last = now;
    });
    clock.start();
    tick.start();
    const exchange::Plan plan = exchange::planAside(h.prog->store, bad);
    planned = true;
    tick.stop();
    QVERIFY(served);
    QCOMPARE(plan.problems.size(), std::size_t(200000));
    qInfo("longest wait of the event loop during the plan: %lld ms", worst);
    QStringList lines = exchange::report("f.csv", plan, nullptr);
    QCOMPARE(lines.size(), exchange::ProblemsListed + 2);
}

// A library that could not be read at start holds blank rows, not the
// agent's phrases: they are neither exported nor taken for the slots' texts.
void TestExchangeProgram::unreadableLibraryStopsExchange_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("export from the menu") << "export";
    QTest::newRow("import from the menu") << "import";
    QTest::newRow("import handed over") << "handed";
}

void TestExchangeProgram::unreadableLibraryStopsExchange() {
    QFETCH(QString, way);
    Harness h;
    const QString library = h.dir.file(QStringLiteral("Data6.dat"));
    QVERIFY(QDir().mkdir(library));
    h.startToPanel();
    QVERIFY(!h.prog->store.BackupRead);
    const QByteArray file = Header + "6,1,\r\n1,11,导入的\r\n";
    QVERIFY(writeFile(h.dir.file("f.csv"), file));
    const QByteArray set1 = readFile(h.dir.file("Data1.dat"));
    Answers a;
    a.file = h.dir.file(way == QLatin1String("export") ? "out.csv" : "f.csv");
    QStringList told;
    if (way == QLatin1String("export")) {
        exchange::exportFromMenu(*h.prog, a.prompts());
        QVERIFY(!QFile::exists(a.file));
        told = a.warned;
    } else if (way == QLatin1String("import")) {
        exchange::importFromMenu(*h.prog, a.prompts());
        QVERIFY(a.asked.isEmpty());
        told = a.warned;
    } else {
        QCOMPARE(exchange::importIntoProgram(*h.prog, "f.csv", file, &told), 1);
    }
    QVERIFY2(told.join('\n').contains(library), qPrintable(told.join('\n')));
    QCOMPARE(readFile(h.dir.file("Data1.dat")), set1);
    QVERIFY(!QDir(h.dir.file("backups")).exists());

    // Put right: the next export reads the library first.
    QVERIFY(QDir().rmdir(library));
    Answers again;
    again.file = h.dir.file("out.csv");
    exchange::exportFromMenu(*h.prog, again.prompts());
    QVERIFY2(again.warned.isEmpty(), qPrintable(again.warned.join('\n')));
    QVERIFY(readFile(again.file).contains("6,1,添加语句-1\r\n"));
}

void TestExchangeProgram::menuImportAsksFirst_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<QString>("slot11");   // set 1 slot 11 afterwards
    QTest::addColumn<QStringList>("told"); // in what the user is told afterwards
    QTest::newRow("accepted") << Header + "1,11,导入的\r\n1,2,你好！\r\n"
                              << true << true << "导入的"
                              << QStringList{"1 slot changed", "backups/"};
    QTest::newRow("declined") << Header + "1,11,导入的\r\n" << false << true << "" << QStringList{};
    QTest::newRow("errors are listed, nothing asked")
        << Header + "1,11,导入的\r\n1,99,x\r\n0,1,y\r\n"
        << true << false << ""
        << QStringList{"nothing has changed", "f.csv:3: there is no slot 99 in set 1",
                       "f.csv:4: there is no set 0"};
    QTest::newRow("nothing would change")
        << Header + "1,2,你好！\r\n"
        << true << false << "" << QStringList{"No slot would change"};
}

void TestExchangeProgram::menuImportAsksFirst() {
    QFETCH(QByteArray, file);
    QFETCH(bool, yes);
    QFETCH(bool, asks);
    QFETCH(QString, slot11);
    QFETCH(QStringList, told);
    Harness h;
    h.startToPanel();
    h.prog->bl().An_Down(1);
    QVERIFY(writeFile(h.dir.file("f.csv"), file));
    const QByteArray before = readFile(h.dir.file("Data1.dat"));
    Answers a;
    a.file = h.dir.file("f.csv");
    a.yes = yes;
    exchange::importFromMenu(*h.prog, a.prompts());
    QCOMPARE(a.asked.size(), asks ? 1 : 0);
    if (asks)
        QVERIFY2(a.asked[0].contains("1 slot would change: set 1 slot 11."),
                 qPrintable(a.asked[0]));
    QCOMPARE(h.prog->bl().L1(11).Caption(), slot11);
    QCOMPARE(store::shown(h.prog->store.PhraseSet1[11]), slot11);
    if (slot11.isEmpty()) {
        QCOMPARE(readFile(h.dir.file("Data1.dat")), before);
        QVERIFY(!QDir(h.dir.file("backups")).exists());
    }
    const QString said = (a.informed + a.warned).join('\n');
    if (told.isEmpty()) QVERIFY2(said.isEmpty(), qPrintable(said));
    for (const QString& part : told)
        QVERIFY2(said.contains(part), qPrintable(said));
}

void TestExchangeProgram::menuExport() {
    Harness h;
    h.startToPanel();
    QVERIFY(h.prog->store.saveSlot(6, 100, QStringLiteral("最后一条")));
    Answers a;
    a.file = h.dir.file("out.csv");
    exchange::exportFromMenu(*h.prog, a.prompts());
    QCOMPARE(readFile(a.file), exchange::exportPhrases(h.prog->store));
    QVERIFY(readFile(a.file).endsWith(QStringLiteral("6,100,最后一条\r\n").toUtf8()));
    QCOMPARE(a.informed.size(), 1);

    Answers bad;
    bad.file = h.dir.file("no/such/folder/out.csv");
    exchange::exportFromMenu(*h.prog, bad.prompts());
    QCOMPARE(bad.warned.size(), 1);
    QVERIFY2(bad.warned[0].contains(QDir::toNativeSeparators(bad.file)), qPrintable(bad.warned[0]));

    Answers cancelled; // an empty choice is a cancelled dialog
    exchange::exportFromMenu(*h.prog, cancelled.prompts());
    QVERIFY(cancelled.informed.isEmpty() && cancelled.warned.isEmpty());
}

void TestExchangeProgram::trayMenuHasTheEntries() {
    Harness h;
    h.startToPanel();
    QVERIFY(h.prog->tray);
    QStringList texts;
    for (const QAction* a : h.prog->tray->menu().actions())
        texts << a->text();
    QVERIFY2(texts.contains(QStringLiteral("Export phrases…")), qPrintable(texts.join('|')));
    QVERIFY2(texts.contains(QStringLiteral("Import phrases…")), qPrintable(texts.join('|')));
}

QTEST_MAIN(TestExchangeProgram)
#include "tst_exchange_program.moc"
