// Every change of the data files is all or nothing: a child process does the
// change and is killed (as kill -9 does) at its first durable write, then at
// its second, and so on until it gets through. After each kill every file is
// wholly old or wholly new, and the next start leaves all of them old or all
// of them new, and says so when it had to undo something.
#include "exchange/exchange.h"
#include "platform/filelock.h"
#include "platform/writetrap.h"
#include "store/change.h"
#include "store/store.h"
#include "support/testsupport.h"

#include <QDir>
#include <QtTest>

#include <csignal>
#include <map>

#ifdef Q_OS_WIN
#include <QProcess>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace rd;

namespace {

const QStringList DataFiles = {"Data1.dat", "Data2.dat", "Data3.dat", "Data4.dat",
                               "Data5.dat", "Data6.dat", "Mouse.dat"};

using Snapshot = std::map<QString, QByteArray>;

Snapshot snapshot(const QString& dir) {
    Snapshot s;
    for (const QString& f : DataFiles)
        s[f] = test::readFile(dir + f);
    return s;
}

void seed(const QString& dir) {
    store::Store s(dir);
    s.ShuTop();
    QVERIFY(s.loadBackup());
}

// The change under test, on a started store.
void change(const QString& action, store::Store& s) {
    if (action == QLatin1String("import")) {
        const exchange::Plan plan = exchange::planImport(
            s, QByteArrayLiteral("set,slot,text\n1,2,新的第一句\n1,30,又一句\n3,7,第三组的\n"
                                 "6,1,库里的新句子\n6,100,最后一行\n"));
        QVERIFY(plan.ok());
        QCOMPARE(plan.changes.size(), std::size_t(5));
        exchange::applyImport(s, plan, QDateTime(QDate(2026, 12, 1), QTime(9, 30)));
    } else if (action == QLatin1String("calibration")) {
        QVERIFY(s.writeMousePoint(2, 1234, -567));
    }
}

// What the child process does: the change on a started store of the folder,
// dying at its killAt-th durable write after the start.
void changeInChild(const QString& dir, const QString& action, int killAt) {
    store::Store s(dir);
    s.ShuTop();
    s.loadBackup();
    sys::setKillAtWrite(killAt);
    change(action, s);
}

#ifdef Q_OS_WIN
// Windows has no fork: the child is this program started again with the
// folder, the change and the write to die at in its environment (not
// RD_KILL_AT_WRITE, which would count the start's writes too).
const char* const ChildDir = "RD_CRASH_CHILD_DIR";
const char* const ChildAction = "RD_CRASH_CHILD_ACTION";
const char* const ChildKillAt = "RD_CRASH_CHILD_KILL_AT";
#endif

enum class State { Old, New, Mixed };

State stateOf(const Snapshot& now, const Snapshot& before, const Snapshot& after, QString* torn) {
    bool allOld = true, allNew = true;
    for (const QString& f : DataFiles) {
        const QByteArray& bytes = now.at(f);
        if (bytes != before.at(f)) allOld = false;
        if (bytes != after.at(f)) allNew = false;
        if (bytes != before.at(f) && bytes != after.at(f)) *torn += f + QLatin1Char(' ');
    }
    return allOld ? State::Old : allNew ? State::New : State::Mixed;
}

} // namespace

class TestCrash : public QObject {
    Q_OBJECT
private slots:
    void killedAtEachWrite_data();
    void killedAtEachWrite();
    void markerFoundAtStart_data();
    void markerFoundAtStart();
};

void TestCrash::killedAtEachWrite_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("leastWrites"); // durable writes the change makes at least
    QTest::newRow("import into three phrase files") << QStringLiteral("import") << 5;
    QTest::newRow("calibration of a target point") << QStringLiteral("calibration") << 1;
}

void TestCrash::killedAtEachWrite() {
    QFETCH(QString, action);
    QFETCH(int, leastWrites);

    test::TempDataDir reference;
    seed(reference.path());
    const Snapshot before = snapshot(reference.path());
    {
        store::Store s(reference.path());
        s.ShuTop();
        QVERIFY(s.loadBackup());
        change(action, s);
    }
    const Snapshot after = snapshot(reference.path());
    QVERIFY(before != after);

    int undone = 0;
    for (int n = 1;; ++n) {
        QVERIFY2(n < 100, "the change never got through");
        test::TempDataDir dir;
        seed(dir.path());
        QCOMPARE(snapshot(dir.path()), before);

#ifdef Q_OS_WIN
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(ChildDir), dir.path());
        env.insert(QString::fromLatin1(ChildAction), action);
        env.insert(QString::fromLatin1(ChildKillAt), QString::number(n));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY2(child.waitForFinished(120000), qPrintable(child.errorString()));
        // platform/win/files.cpp ends the process with TerminateProcess and
        // status 9, as a forced end would.
        const bool killed = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 9;
        if (!killed)
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                     "the change failed");
#else
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            changeInChild(dir.path(), action, n);
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        if (!killed) QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, "the change failed");
#endif

        QString torn;
        const State left = stateOf(snapshot(dir.path()), before, after, &torn);
        QVERIFY2(torn.isEmpty(), qPrintable(QStringLiteral("killed at write %1: %2neither old "
                                                           "nor new")
                                                .arg(n)
                                                .arg(torn)));
        if (!killed) {
            QCOMPARE(left, State::New);
            QVERIFY2(n > leastWrites, "the change was never killed part way");
            break;
        }

        // The next start.
        store::Store next(dir.path());
        next.ShuTop();
        const State started = stateOf(snapshot(dir.path()), before, after, &torn);
        QVERIFY2(started != State::Mixed,
                 qPrintable(
                     QStringLiteral("after a kill at write %1 and a start: %2").arg(n).arg(torn)));
        if (!next.Notices.isEmpty()) {
            ++undone;
            QCOMPARE(started, State::Old);
            QVERIFY2(next.Notices.join(' ').contains("put back"),
                     qPrintable(next.Notices.join(' ')));
        }
        QVERIFY(!QFileInfo::exists(dir.file(QStringLiteral("change.pending"))));
        // Nothing of the dead process is left lying about, and no backup it
        // was filling counts as one.
        const QStringList leftovers =
            QDir(dir.path()).entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden);
        QVERIFY2(leftovers.isEmpty(), qPrintable(leftovers.join(' ')));
        const QStringList backups =
            QDir(dir.file("backups")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& b : backups)
            for (const QString& f : DataFiles)
                QVERIFY2(QFileInfo::exists(dir.file("backups/" + b + '/' + f)),
                         qPrintable("backup " + b + " lacks " + f));
    }
    if (action == QLatin1String("import")) QVERIFY2(undone > 0, "no start had to undo an import");
}

// What a start does with a marker it finds, whatever state the rest is in.
void TestCrash::markerFoundAtStart_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("said");   // a part of the notice; empty: none
    QTest::addColumn<bool>("filesBack"); // Data1.dat holds its backup again
    QTest::addColumn<bool>("markerStays");
    QTest::newRow("backup there") << "backup"
                                  << "were put back" << true << false;
    QTest::newRow("a file the backup lacks was not there before")
        << "lacks"
        << "were put back" << false << false;
    QTest::newRow("damaged record") << "damaged"
                                    << "its record is damaged" << false << false;
    QTest::newRow("backup gone: tried again next time") << "gone"
                                                        << "the backup is gone" << false << true;
    QTest::newRow("an import still running") << "running"
                                             << "" << false << true;
}

void TestCrash::markerFoundAtStart() {
    QFETCH(QString, situation);
    QFETCH(QString, said);
    QFETCH(bool, filesBack);
    QFETCH(bool, markerStays);
    test::TempDataDir dir;
    seed(dir.path());
    const QByteArray saved = test::readFile(dir.file("Data1.dat"));
    QVERIFY(QDir().mkpath(dir.file("backups/20261201-093000")));
    if (situation != "lacks")
        QVERIFY(test::writeFile(dir.file("backups/20261201-093000/Data1.dat"), saved));
    if (situation == "gone") QVERIFY(QDir(dir.file("backups/20261201-093000")).removeRecursively());
    // Data1.dat half way through the change: the new content.
    QByteArray changed = saved;
    changed.replace(199, 4, "new!");
    QVERIFY(test::writeFile(dir.file("Data1.dat"), changed));
    QVERIFY(test::writeFile(dir.file(QStringLiteral("change.pending")),
                            situation == "damaged" ? QByteArray("garbage\n")
                                                   : QByteArray("Replydeck change 1\n"
                                                                "backups/20261201-093000\n"
                                                                "Data1.dat\n")));
    sys::FileLock importing;
    if (situation == "running")
        QCOMPARE(importing.take(dir.file(QStringLiteral("import.lock"))),
                 sys::FileLock::Result::Taken);

    const QString notice = store::recoverChange(dir.path());
    if (said.isEmpty())
        QCOMPARE(notice, QString());
    else
        QVERIFY2(notice.contains(said), qPrintable(notice));
    QCOMPARE(QFileInfo::exists(dir.file(QStringLiteral("change.pending"))), markerStays);
    if (filesBack) QCOMPARE(test::readFile(dir.file("Data1.dat")), saved);
    if (situation == "lacks") QVERIFY(!QFileInfo::exists(dir.file("Data1.dat")));
    if (situation == "damaged" || situation == "gone" || situation == "running")
        QCOMPARE(test::readFile(dir.file("Data1.dat")), changed);
}

#ifdef Q_OS_WIN
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(ChildDir)) {
        changeInChild(qEnvironmentVariable(ChildDir), qEnvironmentVariable(ChildAction),
                      qEnvironmentVariableIntValue(ChildKillAt));
        return 0;
    }
    TestCrash test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#else
QTEST_GUILESS_MAIN(TestCrash)
#endif
#include "tst_crash.moc"
