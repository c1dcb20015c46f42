// The team folder: a lead publishes snapshots, every desk looks at the
// pointer and takes a checked snapshot all or nothing; the folder is input
// from strangers, so every hostile or half-synced file is refused with the
// desk's data files untouched.
#include "exchange/cli.h"
#include "platform/writetrap.h"
#include "store/change.h"
#include "store/store.h"
#include "support/testsupport.h"
#include "team/apply.h"
#include "team/cli.h"
#include "team/config.h"
#include "team/folder.h"
#include "team/publish.h"
#include "team/usage.h"
#include "team/watcher.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace rd;

namespace {

const QStringList DeskFiles = {"Data1.dat", "Data2.dat", "Data3.dat", "Data4.dat",
                               "Data5.dat", "Data6.dat", "Mouse.dat", "Team.txt"};
using Files = std::map<QString, QByteArray>;

Files filesOf(const QString& dir) {
    Files f;
    for (const QString& name : DeskFiles)
        f[name] = test::readFile(dir + name);
    return f;
}

const QDateTime T0(QDate(2026, 12, 1), QTime(9, 30), Qt::UTC);

// One desk: its data folder, its settings file and what its commands print.
struct Desk {
    explicit Desk(const QString& agent) {
        store::Store s(data.path());
        s.ShuTop();
        s.loadBackup();
        settings = conf.path() + "/Replydeck.conf";
        test::writeFile(settings, ("[General]\nteamAgent=" + agent + "\n").toUtf8());
    }
    int run(team::Command c, const QDateTime& when = T0) {
        info.clear();
        error.clear();
        exchange::Console console;
        console.info = [this](const QString& l) { info << l; };
        console.error = [this](const QString& l) { error << l; };
        console.writeOutput = [this](const QByteArray& b) {
            output += b;
            return true;
        };
        return team::runCommand(c, data.path(), settings, console, when);
    }
    int join(const QString& folder) {
        team::Command c;
        c.action = team::Command::SetFolder;
        c.folder = folder;
        return run(c);
    }
    int publish(const QDateTime& when, std::optional<team::Sets> sets = {}, QString from = {}) {
        team::Command c;
        c.action = team::Command::Publish;
        c.sets = sets;
        c.from = from;
        return run(c, when);
    }
    void save(int set, int slot, const QString& text) {
        store::Store s(data.path());
        s.ShuTop();
        s.loadBackup();
        QVERIFY(s.saveSlot(set, slot, text));
    }
    QString text(int set, int slot) {
        store::Store s(data.path());
        s.ShuTop();
        s.loadBackup();
        return store::shown(s.table(set)[slot]);
    }
    // What the running program does on a look: apply a ready snapshot.
    team::Look follow(const QString& folder) {
        const team::Look l = team::look(folder, team::readRecord(data.path()).snapshot);
        if (l.kind == team::Look::Ready) {
            store::Store s(data.path());
            s.ShuTop();
            s.loadBackup();
            const team::Applied a = team::applyInProgram(s, l.snapshot, T0);
            if (!a.ok) qWarning("%s", qPrintable(a.lines.join('\n')));
        }
        return l;
    }
    test::TempDataDir data;
    QTemporaryDir conf;
    QString settings;
    QStringList info, error;
    QByteArray output;
};

QString joinAll(const Desk& d) {
    return (d.info + d.error).join('\n');
}

// Puts a snapshot's bytes under name and a pointer naming it with the
// bytes' own size and hash (or those given).
void plant(const QString& team, const QString& name, const QByteArray& bytes,
           const QString& pointerName = {}) {
    QDir().mkpath(team + "/snapshots");
    QVERIFY(test::writeFile(team + "/snapshots/" + name, bytes));
    team::Pointer p;
    p.snapshot = pointerName.isEmpty() ? name : pointerName;
    p.size = bytes.size();
    p.sha256 = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    p.lead = "mallory";
    p.time = T0;
    QVERIFY(test::writeFile(team + "/current.txt", team::writePointer(p)));
}

team::Snapshot sample(const QString& text = "新价格：99 元") {
    return team::makeSnapshot("lead", T0, {}, {1, 6}, {{1, 2, text}, {6, 5, "holiday notice"}});
}

} // namespace

class TestTeam : public QObject {
    Q_OBJECT
private slots:
    void snapshotFormatRoundTrip();
    void publishAndFollow();
    void stalePublishRefused();
    void rollback();
    void publishFromCsv_data();
    void publishFromCsv();
    void hostileFolder_data();
    void hostileFolder();
    void publishNeverWritesThroughLinks();
    void syncLeftoversIgnored();
    void pointerBeforeSnapshot();
    void teamFolderRules();
    void usageRate();
    void usageReport();
    void watcher();
    void lookOnItsThread();
    void changeNotices();
    void killedDuringApply();
};

void TestTeam::snapshotFormatRoundTrip() {
    // Texts a spreadsheet would misread, quotes, commas and blanks at the
    // ends all come back as the slot shows them.
    const std::vector<store::SlotText> texts = {
        {1, 1, "=SUM(A1)"}, {1, 2, "say \"hi\", then"}, {1, 30, "  padded  "}, {6, 100, "1/2"}};
    const team::Snapshot s = team::makeSnapshot("李雷", T0, {}, {1, 6}, texts);
    team::Snapshot back;
    QString why;
    QVERIFY2(team::readSnapshot(s.bytes, &back, &why), qPrintable(why));
    QCOMPARE(back.name, s.name);
    QCOMPARE(back.lead, QString("李雷"));
    QCOMPARE(back.texts.size(), std::size_t(130));
    QCOMPARE(back.text(1, 1), QString("=SUM(A1)"));
    QCOMPARE(back.text(1, 2), QString("say \"hi\", then"));
    QCOMPARE(back.text(1, 30), QString("padded"));
    QCOMPARE(back.text(6, 100), QString("1/2"));
    QCOMPARE(back.text(1, 3), QString(""));
    QVERIFY(team::validSnapshotName(s.name));
    QVERIFY(s.name.startsWith("20261201-093000-"));
}

void TestTeam::publishAndFollow() {
    QTemporaryDir teamDir;
    const QString folder = teamDir.path();
    Desk lead("alice"), agent("bob");
    QCOMPARE(lead.join(folder), 0);
    QVERIFY2(joinAll(lead).contains("Nothing is published"), qPrintable(joinAll(lead)));
    QCOMPARE(agent.join(folder), 0);
    QCOMPARE(team::readConfig(agent.settings).folder, QDir::cleanPath(folder));

    lead.save(1, 2, "新价格：99 元");
    lead.save(6, 5, "春节放假通知");
    QCOMPARE(lead.publish(T0, team::Sets{1, 6}), 0);
    const team::Record leadRecord = team::readRecord(lead.data.path());
    QVERIFY(team::validSnapshotName(leadRecord.snapshot));
    QCOMPARE(leadRecord.sets, (team::Sets{1, 6}));

    const Files before = filesOf(agent.data.path());
    const team::Look l = agent.follow(folder);
    QCOMPARE(l.kind, team::Look::Ready);
    QCOMPARE(l.snapshot.lead, QString("alice"));
    QCOMPARE(agent.text(1, 2), QString("新价格：99 元"));
    QCOMPARE(agent.text(6, 5), QString("春节放假通知"));
    const Files after = filesOf(agent.data.path());
    // Personal sets untouched, byte for byte.
    for (const char* f : {"Data2.dat", "Data3.dat", "Data4.dat", "Data5.dat", "Mouse.dat"})
        QCOMPARE(after.at(f), before.at(f));
    QVERIFY(after.at("Data1.dat") != before.at("Data1.dat"));
    const team::Record record = team::readRecord(agent.data.path());
    QCOMPARE(record.snapshot, leadRecord.snapshot);
    QVERIFY(record.teamSet(1) && record.teamSet(6) && !record.teamSet(2));
    // A backup of the files as they were, as an import makes.
    QCOMPARE(QDir(agent.data.file("backups")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(),
             1);
    QCOMPARE(agent.follow(folder).kind, team::Look::Unchanged);

    // Without --sets the next publish keeps the team's sets.
    lead.save(1, 3, "第二版");
    QCOMPARE(lead.publish(T0.addSecs(60)), 0);
    QCOMPARE(team::readRecord(lead.data.path()).sets, (team::Sets{1, 6}));
    QCOMPARE(agent.follow(folder).kind, team::Look::Ready);
    QCOMPARE(agent.text(1, 3), QString("第二版"));
    // Publishing the same phrases again writes nothing.
    QCOMPARE(lead.publish(T0.addSecs(120)), 0);
    QCOMPARE(QDir(folder + "/snapshots").entryList(QDir::Files).size(), 2);
}

void TestTeam::stalePublishRefused() {
    QTemporaryDir teamDir;
    const QString folder = teamDir.path();
    Desk ann("ann"), ben("ben");
    QCOMPARE(ann.join(folder), 0);
    QCOMPARE(ann.publish(T0), 0);
    QCOMPARE(ben.join(folder), 0); // takes ann's snapshot
    ben.save(2, 1, "ben's change");
    QCOMPARE(ben.publish(T0.addSecs(30)), 0);
    const QByteArray pointer = test::readFile(folder + "/current.txt");
    const QStringList snapshots = QDir(folder + "/snapshots").entryList(QDir::Files);

    ann.save(2, 1, "ann's change");
    QCOMPARE(ann.publish(T0.addSecs(60)), 1);
    QVERIFY2(ann.error.join(' ').contains("ben"), qPrintable(joinAll(ann)));
    QCOMPARE(test::readFile(folder + "/current.txt"), pointer);
    QCOMPARE(QDir(folder + "/snapshots").entryList(QDir::Files), snapshots);

    // Once ann's desk has taken ben's snapshot, her publish goes through
    // (and her own change, written after, is what she publishes).
    ann.follow(folder);
    ann.save(2, 1, "ann's change");
    QCOMPARE(ann.publish(T0.addSecs(90)), 0);
}

void TestTeam::rollback() {
    QTemporaryDir teamDir;
    const QString folder = teamDir.path();
    Desk lead("lead"), agent("agent");
    QCOMPARE(lead.join(folder), 0);
    lead.save(1, 1, "old price 10");
    QCOMPARE(lead.publish(T0, team::Sets{1}), 0);
    const QString first = team::readRecord(lead.data.path()).snapshot;
    lead.save(1, 1, "new price 12");
    QCOMPARE(lead.publish(T0.addSecs(60)), 0);
    QCOMPARE(agent.join(folder), 0);
    QCOMPARE(agent.text(1, 1), QString("new price 12"));

    // By the start of its name, as the history prints it.
    QCOMPARE(lead.publish(T0.addSecs(120), {}, first.left(20)), 0);
    QCOMPARE(lead.text(1, 1), QString("old price 10"));
    agent.follow(folder);
    QCOMPARE(agent.text(1, 1), QString("old price 10"));

    const std::vector<team::HistoryEntry> h = team::history(folder);
    QCOMPARE(h.size(), std::size_t(3));
    QCOMPARE(h[0].name, first);
    QVERIFY(!h[0].current && !h[1].current && h[2].current);
    QCOMPARE(h[1].changed, (std::vector<std::pair<int, int>>{{1, 1}}));
    QCOMPARE(h[2].changed, (std::vector<std::pair<int, int>>{{1, 1}}));
    QCOMPARE(h[2].lead, QString("lead"));
    team::Command c;
    c.action = team::Command::History;
    QCOMPARE(lead.run(c), 0);
    QVERIFY2(lead.info.join('\n').contains("* " + h[2].name), qPrintable(joinAll(lead)));
}

void TestTeam::publishFromCsv_data() {
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");
    QTest::newRow("rows of the team's sets")
        << QByteArray("set,slot,text\n1,4,from the sheet\n6,2,库里的\n") << 0 << "Published";
    QTest::newRow("a bad row publishes nothing")
        << QByteArray("set,slot,text\n1,4,from the sheet\n1,31,no such slot\n") << 1 << ":3:";
    QTest::newRow("a text GBK cannot hold")
        << QByteArray("set,slot,text\n1,4,smile 😀\n") << 1 << ":2:";
}

void TestTeam::publishFromCsv() {
    QFETCH(QByteArray, csv);
    QFETCH(int, status);
    QFETCH(QString, said);
    QTemporaryDir teamDir, sheets;
    Desk lead("lead");
    QCOMPARE(lead.join(teamDir.path()), 0);
    lead.save(1, 5, "kept from the desk");
    const QString file = sheets.path() + "/team.csv";
    QVERIFY(test::writeFile(file, csv));
    QCOMPARE(lead.publish(T0, team::Sets{1, 6}, file), status);
    QVERIFY2(joinAll(lead).contains(said), qPrintable(joinAll(lead)));
    const QStringList snapshots = QDir(teamDir.path() + "/snapshots").entryList(QDir::Files);
    if (status != 0) {
        QVERIFY(snapshots.isEmpty());
        QVERIFY(!QFileInfo::exists(teamDir.path() + "/current.txt"));
        return;
    }
    // Rows the sheet lacks keep the lead's phrases; the lead's desk takes
    // the published ones.
    team::Snapshot s;
    QString why;
    QVERIFY2(team::findSnapshot(teamDir.path(), snapshots.first(), &s, &why), qPrintable(why));
    QCOMPARE(s.text(1, 4), QString("from the sheet"));
    QCOMPARE(s.text(1, 5), QString("kept from the desk"));
    QCOMPARE(lead.text(1, 4), QString("from the sheet"));
    QCOMPARE(team::readRecord(lead.data.path()).snapshot, s.name);
}

void TestTeam::hostileFolder_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("look"); // what the look says
    for (const char* k :
         {"torn pointer", "pointer not ours", "wrong hash", "huge snapshot",
          "size in the pointer too large", "name with ..", "absolute name", "name not its time",
          "row of an unmanaged set", "text GBK cannot hold", "slots missing"})
        QTest::newRow(k) << QString(k) << int(team::Look::Refused);
#ifndef Q_OS_WIN
    // Symbolic links (QFile::link makes shell shortcuts on Windows), pipes
    // and devices.
    for (const char* k : {"snapshot a link to a good copy outside", "snapshots folder a link",
                          "pointer a link to a file outside"})
        QTest::newRow(k) << QString(k) << int(team::Look::Refused);
    QTest::newRow("snapshot a link to /dev/zero") << "dev zero" << int(team::Look::Refused);
    // The file holds the very snapshot the pointer names, size and hash:
    // only the link gives it away.
    QTest::newRow("pointer naming another user's file through a link")
        << "other user's file" << int(team::Look::Refused);
    QTest::newRow("a FIFO as pointer") << "fifo pointer" << int(team::Look::Refused);
    QTest::newRow("a FIFO as snapshot") << "fifo snapshot" << int(team::Look::Refused);
#endif
}

void TestTeam::hostileFolder() {
    QFETCH(QString, kind);
    QFETCH(int, look);
    QTemporaryDir teamDir, elsewhere;
    const QString folder = teamDir.path();
    const QString snaps = folder + "/snapshots/";
    Desk agent("agent");
    QCOMPARE(agent.join(folder), 0);
    const Files before = filesOf(agent.data.path());
    const team::Snapshot good = sample();
    const QByteArray goodPointer = team::writePointer(team::pointerTo(good));
    auto crafted = [&](const QByteArray& from, const QByteArray& to) {
        QByteArray b = good.bytes;
        b.replace(from, to);
        plant(
            folder,
            team::snapshotName(T0, QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex()),
            b);
    };

    if (kind == "torn pointer") {
        plant(folder, good.name, good.bytes);
        test::writeFile(folder + "/current.txt", goodPointer.left(goodPointer.size() / 2));
    } else if (kind == "pointer not ours") {
        plant(folder, good.name, good.bytes);
        test::writeFile(folder + "/current.txt", "snapshot=" + good.name.toUtf8() + "\n");
    } else if (kind == "wrong hash") {
        QByteArray b = good.bytes;
        b[b.size() - 3] = 'X'; // same size, other content
        plant(folder, good.name, b);
        test::writeFile(folder + "/current.txt", goodPointer);
    } else if (kind == "huge snapshot") {
        plant(folder, good.name, good.bytes);
        test::writeFile(snaps + good.name, good.bytes + QByteArray(2 * 1024 * 1024, 'x'));
    } else if (kind == "size in the pointer too large") {
        const QByteArray big = good.bytes + QByteArray(2 * 1024 * 1024, 'x');
        plant(folder, good.name, big);
    } else if (kind == "name with .." || kind == "absolute name") {
        QVERIFY(test::writeFile(elsewhere.path() + "/x.snapshot", good.bytes));
        const QString name =
            kind == "absolute name"
                ? elsewhere.path() + "/x.snapshot"
                : "../" + QDir(folder).relativeFilePath(elsewhere.path() + "/x.snapshot");
        QByteArray p = goodPointer;
        p.replace(good.name.toUtf8(), name.toUtf8());
        test::writeFile(folder + "/current.txt", p);
    } else if (kind == "snapshot a link to a good copy outside") {
        plant(folder, good.name, good.bytes);
        QVERIFY(test::writeFile(elsewhere.path() + "/copy", good.bytes));
        QFile::remove(snaps + good.name);
        QVERIFY(QFile::link(elsewhere.path() + "/copy", snaps + good.name));
    } else if (kind == "snapshots folder a link") {
        QVERIFY(test::writeFile(elsewhere.path() + "/" + good.name, good.bytes));
        QVERIFY(QFile::link(elsewhere.path(), folder + "/snapshots"));
        test::writeFile(folder + "/current.txt", goodPointer);
    } else if (kind == "pointer a link to a file outside") {
        plant(folder, good.name, good.bytes);
        QVERIFY(test::writeFile(elsewhere.path() + "/pointer", goodPointer));
        QFile::remove(folder + "/current.txt");
        QVERIFY(QFile::link(elsewhere.path() + "/pointer", folder + "/current.txt"));
    } else if (kind == "name not its time") {
        const QString other = "20991231-235959-" + good.sha256.left(16) + ".snapshot";
        plant(folder, other, good.bytes);
    } else if (kind == "row of an unmanaged set") {
        crafted("sets=1,library", "sets=1");
    } else if (kind == "text GBK cannot hold") {
        crafted("holiday notice", "holiday \xF0\x9F\x98\x80");
    } else if (kind == "slots missing") {
        crafted("\r\n1,30,\r\n", "\r\n");
#ifndef Q_OS_WIN
    } else if (kind == "dev zero") {
        plant(folder, good.name, good.bytes);
        QFile::remove(snaps + good.name);
        QVERIFY(QFile::link("/dev/zero", snaps + good.name));
    } else if (kind == "other user's file") {
        if (::geteuid() != 0) QSKIP("giving a file to another user takes root");
        const QString theirs = elsewhere.path() + "/their.snapshot";
        QVERIFY(test::writeFile(theirs, good.bytes));
        QCOMPARE(::chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
        QVERIFY(QFileInfo(theirs).ownerId() != ::geteuid());
        plant(folder, good.name, good.bytes);
        QFile::remove(snaps + good.name);
        QVERIFY(QFile::link(theirs, snaps + good.name));
    } else if (kind == "fifo pointer") {
        QCOMPARE(::mkfifo(QFile::encodeName(folder + "/current.txt").constData(), 0600), 0);
    } else if (kind == "fifo snapshot") {
        QDir().mkpath(snaps);
        QCOMPARE(::mkfifo(QFile::encodeName(snaps + good.name).constData(), 0600), 0);
        test::writeFile(folder + "/current.txt", goodPointer);
#endif
    }

    const team::Look l = agent.follow(folder);
    QCOMPARE(int(l.kind), look);
    QVERIFY(!l.message.isEmpty());
    QCOMPARE(filesOf(agent.data.path()), before);
    // The watcher says why and hands nothing over to apply.
    team::Watcher w(folder, {}, nullptr, [](std::function<void()>) {});
    int ready = 0;
    connect(&w, &team::Watcher::snapshotReady, [&ready] { ++ready; });
    w.received(l);
    QCOMPARE(ready, 0);
    QCOMPARE(w.status().problem, l.message);
    QVERIFY(w.status().reachable);
}

void TestTeam::publishNeverWritesThroughLinks() {
#ifdef Q_OS_WIN
    QSKIP("symbolic links: QFile::link makes shell shortcuts on Windows");
#else
    QTemporaryDir teamDir, elsewhere;
    const QString folder = teamDir.path();
    Desk lead("lead");
    QCOMPARE(lead.join(folder), 0);
    const QString victim = elsewhere.path() + "/victim";
    QVERIFY(test::writeFile(victim, "precious"));
    // The pointer and the agents' folder lead outside.
    QVERIFY(QFile::link(victim, folder + "/current.txt"));
    QCOMPARE(lead.publish(T0), 1);
    QFile::remove(folder + "/current.txt");
    QVERIFY(QFile::link(elsewhere.path(), folder + "/agents"));
    team::UsageSchedule schedule;
    QString why;
    QVERIFY(!team::writeUsage(
        folder, "lead", T0, sample(), [](const QString&) { return 1; }, &schedule, 0, &why));
    QVERIFY(!why.isEmpty());
    QCOMPARE(test::readFile(victim), QByteArray("precious"));
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files), QStringList{"victim"});
#endif
}

void TestTeam::syncLeftoversIgnored() {
    const QStringList junk = {".syncthing.current.txt.tmp",
                              "current.sync-conflict-20261201-093000-ABCDEFG.txt",
                              "x.snapshot.part",
                              "~$current.txt",
                              "current (conflicted copy).txt",
                              ".current.txt.1234-1.tmp"};
    for (const QString& j : junk)
        QVERIFY2(team::syncLeftover(j), qPrintable(j));
    QVERIFY(!team::syncLeftover("current.txt"));
    QVERIFY(!team::syncLeftover(sample().name));

    QTemporaryDir teamDir;
    const QString folder = teamDir.path();
    const team::Snapshot good = sample();
    plant(folder, good.name, good.bytes);
    // A conflict copy of the snapshot folder's files and of the pointer, as
    // two desks writing at once leave them.
    for (const QString& j : junk) {
        test::writeFile(folder + "/" + j, "garbage");
        test::writeFile(folder + "/snapshots/" + j, good.bytes);
    }
    QCOMPARE(team::listFiles(folder, team::SnapshotsFolder), QStringList{good.name});
    QCOMPARE(team::look(folder, {}).kind, team::Look::Ready);
    QCOMPARE(team::history(folder).size(), std::size_t(1));
}

void TestTeam::pointerBeforeSnapshot() {
    QTemporaryDir teamDir;
    const QString folder = teamDir.path();
    Desk agent("agent");
    QCOMPARE(agent.join(folder), 0);
    const Files before = filesOf(agent.data.path());
    const team::Snapshot good = sample();
    test::writeFile(folder + "/current.txt", team::writePointer(team::pointerTo(good)));
    QCOMPARE(agent.follow(folder).kind, team::Look::RetryLater);
    // Half of it so far, as a share shows a file being copied.
    QDir().mkpath(folder + "/snapshots");
    test::writeFile(folder + "/snapshots/" + good.name, good.bytes.left(100));
    QCOMPARE(agent.follow(folder).kind, team::Look::RetryLater);
    QCOMPARE(filesOf(agent.data.path()), before);
    test::writeFile(folder + "/snapshots/" + good.name, good.bytes);
    QCOMPARE(agent.follow(folder).kind, team::Look::Ready);
    QCOMPARE(agent.text(1, 2), good.text(1, 2));
}

void TestTeam::teamFolderRules() {
    Desk desk("desk");
    // The team folder never is, or holds, the desk's own folder.
    QCOMPARE(desk.join(desk.data.path()), 2);
    QDir().mkpath(desk.data.file("shared"));
    QCOMPARE(desk.join(desk.data.file("shared")), 2);
    QCOMPARE(desk.join(QDir(desk.data.path() + "..").absolutePath()), 2);
    QCOMPARE(desk.join(desk.data.file("missing")), 1);
    QVERIFY(team::readConfig(desk.settings).folder.isEmpty());

    QTemporaryDir teamDir;
    const QString folder = teamDir.path() + "/商店, team";
    QVERIFY(QDir().mkpath(folder));
    QCOMPARE(desk.join(folder), 0);
    QCOMPARE(team::readConfig(desk.settings).folder, folder);
    QCOMPARE(team::readConfig(desk.settings).agent, QString("desk"));
    team::Command off;
    off.action = team::Command::Off;
    QCOMPARE(desk.run(off), 0);
    QVERIFY(team::readConfig(desk.settings).folder.isEmpty());
    // Without a name in the settings the login name is the agent's.
    QVERIFY(!team::readConfig(QString()).agent.isEmpty());
}

void TestTeam::usageRate() {
    team::UsageSchedule s;
    QVERIFY(s.due(0, "a"));
    s.wrote(0, "a");
    QVERIFY(!s.due(1000, "b"));
    QVERIFY(!s.due(team::UsageIntervalMs - 1, "b"));
    QVERIFY(s.due(team::UsageIntervalMs, "b"));
    QVERIFY(!s.due(10 * team::UsageIntervalMs, "a")); // the same counts again
    s.wrote(team::UsageIntervalMs, "b");
    QVERIFY(!s.due(team::UsageIntervalMs + 1, "c"));

    QTemporaryDir teamDir;
    const team::Snapshot snap = sample();
    int sends = 1;
    const auto count = [&sends](const QString&) { return sends; };
    team::UsageSchedule schedule;
    QString why;
    const QString file = teamDir.path() + "/agents/bob.txt";
    QVERIFY2(team::writeUsage(teamDir.path(), "bob", T0, snap, count, &schedule, 0, &why),
             qPrintable(why));
    const QByteArray first = test::readFile(file);
    QVERIFY(!first.isEmpty());
    sends = 2;
    QVERIFY(team::writeUsage(teamDir.path(), "bob", T0, snap, count, &schedule, 30000, &why));
    QCOMPARE(test::readFile(file), first);
    QVERIFY(team::writeUsage(teamDir.path(), "bob", T0, snap, count, &schedule, 60000, &why));
    QVERIFY(test::readFile(file) != first);
    QVERIFY(QDir(teamDir.path() + "/agents").entryList(QDir::Hidden | QDir::Files) ==
            QStringList{"bob.txt"});
}

void TestTeam::usageReport() {
    QTemporaryDir teamDir;
    const QString folder = teamDir.path();
    const team::Snapshot snap = team::makeSnapshot(
        "lead", T0, {}, {1}, {{1, 1, "hello"}, {1, 2, "price, 99"}, {1, 3, "never sent"}});
    const team::Snapshot older =
        team::makeSnapshot("lead", T0, {}, {1}, {{1, 1, "hello"}, {1, 2, "old price"}});
    team::UsageSchedule a, b, c;
    QString why;
    QVERIFY(team::writeUsage(
        folder, "ann", T0, snap,
        [](const QString& t) { return t == "hello"       ? 3
                                      : t == "price, 99" ? 1
                                                         : 0; }, &a, 0, &why));
    QVERIFY(team::writeUsage(
        folder, "ben", T0, snap, [](const QString& t) { return t == "hello" ? 2 : 0; }, &b, 0,
        &why));
    // Counts of an older text of slot 2 are not the new phrase's.
    QVERIFY(team::writeUsage(
        folder, "cai/../x", T0, older, [](const QString&) { return 50; }, &c, 0, &why));
    QVERIFY(QFileInfo::exists(folder + "/agents/cai_.._x.txt"));
    test::writeFile(folder + "/agents/broken.txt", "{not json");
    test::writeFile(folder + "/agents/ann.sync-conflict-1.txt", "{}");

    const team::UsageReport r = team::usageReport(folder, snap);
    QCOMPARE(r.rows.size(), std::size_t(3));
    QCOMPARE(r.rows[0].sends, 3 + 2 + 50);
    QCOMPARE(r.rows[0].agents, 3);
    QCOMPARE(r.rows[1].sends, 1);
    QCOMPARE(r.rows[1].agents, 1);
    QCOMPARE(r.rows[2].sends, 0);
    QCOMPARE(r.agents.size(), 3);
    QCOMPARE(r.skipped.size(), 1);
    const QString table = team::reportTable(r).join('\n');
    QVERIFY2(table.contains("nobody sent (1):\n  1/3  never sent"), qPrintable(table));
    QCOMPARE(team::reportCsv(r), QByteArray("\xEF\xBB\xBF"
                                            "set,slot,sends,agents,text\r\n"
                                            "1,1,55,3,hello\r\n"
                                            "1,2,1,1,\"price, 99\"\r\n"
                                            "1,3,0,0,never sent\r\n"));
}

void TestTeam::watcher() {
    QDateTime now = T0;
    int launched = 0;
    // Looks that never come back: a share that hangs.
    team::Watcher w(
        "/nowhere", "taken.snapshot", nullptr, [&launched](std::function<void()>) { ++launched; },
        [&now] { return now; });
    int ready = 0;
    connect(&w, &team::Watcher::snapshotReady, [&ready] { ++ready; });
    QVERIFY(!w.timer().isActive());
    w.tick();
    QCOMPARE(launched, 1);
    now = now.addSecs(5);
    w.tick();
    QCOMPARE(launched, 1); // never a second look while one is out
    QVERIFY(w.status().reachable);
    now = now.addSecs(6);
    w.tick();
    QCOMPARE(launched, 1);
    QVERIFY(!w.status().reachable);
    QCOMPARE(w.status().since, T0);

    // The hung look ends at last; the folder is back.
    team::Look l;
    l.kind = team::Look::Ready;
    l.snapshot = sample();
    now = now.addSecs(30);
    w.received(l);
    QVERIFY(w.status().reachable);
    QCOMPARE(w.status().since, now);
    QCOMPARE(ready, 1);
    w.setTaken(l.snapshot.name);
    QCOMPARE(w.status().inUse, l.snapshot.name);
    // A look started before the apply may bring the same snapshot again.
    w.tick();
    w.received(l);
    QCOMPARE(ready, 1);
    QCOMPARE(launched, 2);

    team::Look gone;
    gone.kind = team::Look::Unreachable;
    gone.message = "gone";
    w.tick();
    const QDateTime lost = now;
    now = now.addSecs(1);
    w.received(gone);
    QVERIFY(!w.status().reachable);
    QCOMPARE(w.status().since, lost);
    QCOMPARE(w.status().inUse, l.snapshot.name);
}

// A real look off the GUI thread comes back to the handler.
void TestTeam::lookOnItsThread() {
#ifdef Q_OS_WIN
    // Under Wine a test program that ran a worker thread after the team's
    // commands sometimes never ends: its main thread waits in the system's
    // TlsFree at the end. The installed program is checked to end after its
    // looks ran (tests/windows/run.sh, through --quit).
    QSKIP("a worker thread can keep this test program from ending under Wine");
#endif
    const team::Snapshot snapshot = sample();
    QTemporaryDir teamDir;
    plant(teamDir.path(), snapshot.name, snapshot.bytes);
    team::Watcher real(teamDir.path(), {});
    QString arrived;
    connect(&real, &team::Watcher::snapshotReady,
            [&arrived](const team::Snapshot& s) { arrived = s.name; });
    real.tick();
    QTRY_COMPARE_WITH_TIMEOUT(arrived, snapshot.name, 60000);
    QVERIFY(!real.looking());
}

// A folder on this machine's disk: its change notice brings a look at once,
// without the timer; a change told while a look is out brings one more when
// it is back; a folder whose notices miss other machines' writes is not
// watched, and stopping ends the watch.
void TestTeam::changeNotices() {
    QTemporaryDir teamDir;
    std::vector<std::function<void()>> held;
    team::Watcher w(teamDir.path(), {}, nullptr,
                    [&held](std::function<void()> job) { held.push_back(std::move(job)); });
    QString arrived;
    connect(&w, &team::Watcher::snapshotReady,
            [&arrived](const team::Snapshot& s) { arrived = s.name; });
    const auto runHeld = [&held] {
        for (auto& job : std::exchange(held, {}))
            job();
        QCoreApplication::sendPostedEvents();
    };
    w.start();
    w.timer().stop();
    runHeld();
    QVERIFY(w.watchingChanges());
    QVERIFY(arrived.isEmpty());

    const team::Snapshot s = sample();
    plant(teamDir.path(), s.name, s.bytes);
    QTRY_COMPARE_WITH_TIMEOUT(held.size(), std::size_t(1), 20000);
    // More notices while that look is out start no second one...
    w.changed();
    QCOMPARE(held.size(), std::size_t(1));
    runHeld();
    QCOMPARE(arrived, s.name);
    // ...but one more look once it is back.
    QCOMPARE(held.size(), std::size_t(1));
    runHeld();

    team::Look share;
    share.kind = team::Look::Empty;
    share.notifies = false;
    w.received(share);
    QVERIFY(!w.watchingChanges());
    share.notifies = true;
    w.received(share);
    QVERIFY(w.watchingChanges());
    w.stop();
    QVERIFY(!w.watchingChanges());
    w.received(share);
    QVERIFY(!w.watchingChanges());
}

void TestTeam::killedDuringApply() {
#ifdef Q_OS_WIN
    QSKIP("killing a forked child: the Windows build shows the same rule in tst_crash");
#else
    const team::Snapshot snap = team::makeSnapshot(
        "lead", T0, {}, {1, 3, 6}, {{1, 2, "一"}, {1, 30, "二"}, {3, 7, "三"}, {6, 100, "四"}});
    test::TempDataDir reference;
    {
        store::Store s(reference.path());
        s.ShuTop();
        s.loadBackup();
    }
    const Files before = filesOf(reference.path());
    {
        store::Store s(reference.path());
        s.ShuTop();
        s.loadBackup();
        QVERIFY(team::apply(s, snap, T0).ok);
    }
    const Files after = filesOf(reference.path());
    QVERIFY(after.at("Data1.dat") != before.at("Data1.dat"));

    for (int n = 1;; ++n) {
        QVERIFY2(n < 200, "the apply never got through");
        test::TempDataDir dir;
        {
            store::Store s(dir.path());
            s.ShuTop();
            s.loadBackup();
        }
        QCOMPARE(filesOf(dir.path()), before);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            store::Store s(dir.path());
            s.ShuTop();
            s.loadBackup();
            sys::setKillAtWrite(n);
            ::_exit(team::apply(s, snap, T0).ok ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        if (!killed) QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, "the apply failed");
        const Files left = filesOf(dir.path());
        for (const QString& f : DeskFiles)
            QVERIFY2(
                left.at(f) == before.at(f) || left.at(f) == after.at(f),
                qPrintable(QString("killed at write %1: %2 is neither old nor new").arg(n).arg(f)));
        if (!killed) {
            QCOMPARE(left, after);
            QVERIFY(n > 5);
            break;
        }
        // The next start puts back or keeps, never mixes; its look catches up.
        store::Store next(dir.path());
        next.ShuTop();
        next.loadBackup();
        const Files started = filesOf(dir.path());
        bool allOld = true, allNew = true;
        for (const char* f : {"Data1.dat", "Data3.dat", "Data6.dat"}) {
            allOld = allOld && started.at(f) == before.at(f);
            allNew = allNew && started.at(f) == after.at(f);
        }
        QVERIFY2(allOld || allNew,
                 qPrintable(QString("after a kill at write %1 and a start").arg(n)));
        QVERIFY(QDir(dir.path()).entryList({".*.tmp"}, QDir::Files | QDir::Hidden).isEmpty());
        if (team::readRecord(dir.path()).snapshot != snap.name)
            QVERIFY(team::apply(next, snap, T0).ok);
        QCOMPARE(filesOf(dir.path()), after);
    }
#endif
}

QTEST_GUILESS_MAIN(TestTeam)
#include "tst_team.moc"
