// The running copy and its team folder: a published snapshot reaches the
// panel's rows and the phrase files without a restart, a send under way is
// never disturbed, the team's sets stay read-only on an agent's desk (not on
// the lead's), and this desk's usage reaches the team folder.
#include "editor/ed.h"
#include "panel/bl.h"
#include "store/store.h"
#include "support/harness.h"
#include "team/folder.h"
#include "team/link.h"
#include "team/publish.h"

#include <QtTest>

#include <functional>
#include <utility>
#include <vector>

using namespace rd;
using rd::test::Harness;

namespace {

const QDateTime T0(QDate(2026, 12, 1), QTime(9, 30), Qt::UTC);

// The team's work off the GUI thread, run at once on the test's thread, or
// held until the test runs it.
struct Jobs {
    bool hold = false;
    std::vector<std::function<void()>> held;
    team::Link::Launcher launcher() {
        return [this](std::function<void()> job) {
            if (hold)
                held.push_back(std::move(job));
            else
                job();
        };
    }
    // Runs the held jobs; their results reach the GUI thread's handlers.
    void release() {
        hold = false;
        for (auto& job : std::exchange(held, {}))
            job();
        QCoreApplication::sendPostedEvents();
    }
};

// A desk whose settings name a team folder, started to its panel with the
// team's looks and timers stopped: every look is handed in by the test, and
// no thread is started.
struct TeamDesk {
    Harness h;
    QTemporaryDir teamDir;
    QString folder;
    Jobs jobs;

    explicit TeamDesk(bool lead = false) {
        h.prog->teamLaunch = jobs.launcher();
        folder = teamDir.path();
        QVERIFY(test::writeFile(
            h.prog->settingsFile,
            QStringLiteral("teamFolder=%1\nteamAgent=ann\nteamLead=%2\n")
                .arg(folder, lead ? QStringLiteral("true") : QStringLiteral("false"))
                .toUtf8()));
        h.startToPanel();
        QVERIFY(h.prog->teamLink);
        link().stop();
    }
    team::Link& link() { return *h.prog->teamLink; }
    // The lead's publish of set 1 and the library with these texts.
    void publish(const QString& slot1, const QDateTime& when = T0) {
        const team::Published p =
            team::publish(folder, QStringLiteral("lead"), currentPointer(), team::Sets{1, 6},
                          {{1, 1, slot1}, {1, 2, QStringLiteral("包邮")}, {6, 1, slot1}}, when);
        QCOMPARE(p.status, team::Published::Done);
    }
    QString currentPointer() {
        const team::Look l = team::look(folder, QString());
        return l.kind == team::Look::Ready ? l.snapshot.name : QString();
    }
    // One look, as the watcher's thread would hand it over, and the apply
    // it may start.
    void look() {
        link().watcher().received(team::look(folder, link().watcher().status().inUse));
        QCoreApplication::sendPostedEvents();
    }
};

} // namespace

class TestTeamLink : public QObject {
    Q_OBJECT
private slots:
    void snapshotReachesPanelAndFiles();
    void sendUnderWay_data();
    void sendUnderWay();
    void teamSetsReadOnly_data();
    void teamSetsReadOnly();
    void writesOffTheGuiThread();
    void failedApplyWaits();
    void usageReachesTeamFolder();
    void noTeamNoLink();
    void teamChangedWhileRunning();
};

void TestTeamLink::snapshotReachesPanelAndFiles() {
    TeamDesk d;
    BlForm& bl = d.h.prog->bl();
    bl.An_Down(1);
    const QByteArray set2 = test::readFile(d.h.dir.file(QStringLiteral("Data2.dat")));
    const QByteArray mouse = test::readFile(d.h.dir.file(QStringLiteral("Mouse.dat")));

    d.publish(QStringLiteral("今天发货"));
    d.look();
    QCOMPARE(bl.L1(1).Caption(), QStringLiteral("今天发货"));
    QCOMPARE(bl.L1(2).Caption(), QStringLiteral("包邮"));
    QCOMPARE(store::shown(d.h.prog->store.PhraseSet1[1]), QStringLiteral("今天发货"));
    // Read back as the next start would.
    store::Store again(d.h.dir.path());
    again.ShuTop();
    QCOMPARE(store::shown(again.PhraseSet1[1]), QStringLiteral("今天发货"));
    // A set the team does not manage, and the other data files, untouched.
    QCOMPARE(test::readFile(d.h.dir.file(QStringLiteral("Data2.dat"))), set2);
    QCOMPARE(test::readFile(d.h.dir.file(QStringLiteral("Mouse.dat"))), mouse);
    QVERIFY(d.link().statusText().contains(d.link().watcher().status().inUse));
    QVERIFY(!d.link().watcher().status().inUse.isEmpty());

    // The same look again changes nothing; a newer publish is taken too.
    d.look();
    d.publish(QStringLiteral("节日放假通知"), T0.addSecs(60));
    d.look();
    QCOMPARE(bl.L1(1).Caption(), QStringLiteral("节日放假通知"));
    QVERIFY(d.h.errors.isEmpty());
}

void TestTeamLink::sendUnderWay_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("held");
    // Clicking at the target points: the new phrases wait for the end.
    QTest::newRow("automatic send") << 2 << true;
    // The phrase is on the clipboard, waiting for a click that may never
    // come: the new phrases do not wait for it.
    QTest::newRow("paste waiting for a click") << 1 << false;
}

void TestTeamLink::sendUnderWay() {
    QFETCH(int, mode);
    QFETCH(bool, held);
    TeamDesk d;
    BlForm& bl = d.h.prog->bl();
    bl.An_Down(1);
    store::Store& s = d.h.prog->store;
    s.SendMode = mode;
    s.Point1X = 300, s.Point1Y = 400, s.Point2X = 520, s.Point2Y = 430;
    d.publish(QStringLiteral("明天发货"));
    d.look();
    const QString before = bl.L1(1).Caption();
    QCOMPARE(before, QStringLiteral("明天发货"));
    bl.L1_MouseDown(1);
    QVERIFY(d.h.prog->sending.busy());

    d.publish(QStringLiteral("今天发货"), T0.addSecs(60));
    d.look();
    QCOMPARE(bl.L1(1).Caption(), held ? before : QStringLiteral("今天发货"));
    QCOMPARE(d.link().retryTimer().isActive(), held);
    if (!held) return;
    QCOMPARE(store::shown(s.PhraseSet1[1]), before);
    d.link().retryTimer().stop();
    d.link().applyPending(); // the clicks still run
    QCOMPARE(bl.L1(1).Caption(), before);

    d.h.prog->sending.stop();
    d.link().applyPending();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(bl.L1(1).Caption(), QStringLiteral("今天发货"));
}

void TestTeamLink::teamSetsReadOnly_data() {
    QTest::addColumn<bool>("lead");
    QTest::addColumn<int>("set");
    QTest::addColumn<bool>("opens");
    QTest::newRow("agent, team set") << false << 1 << false;
    QTest::newRow("agent, team library") << false << 6 << false;
    QTest::newRow("agent, own set") << false << 2 << true;
    QTest::newRow("lead, team set") << true << 1 << true;
}

void TestTeamLink::teamSetsReadOnly() {
    QFETCH(bool, lead);
    QFETCH(int, set);
    QFETCH(bool, opens);
    TeamDesk d(lead);
    // Before the first snapshot every set is the desk's own.
    QVERIFY(!d.h.prog->isTeamSet(1));
    d.publish(QStringLiteral("今天发货"));
    d.look();
    d.h.notices.clear();
    d.h.prog->openEditor(set, 1, 0, 0, QStringLiteral("x"));
    QCOMPARE(d.h.prog->ED.Loaded(), opens);
    QCOMPARE(d.h.notices.size(), opens ? 0 : 1);
    if (!opens) QVERIFY(d.h.notices.first().contains(QStringLiteral("lead publishes")));
}

// The apply's flushed writes run aside: until they are in, the panel and the
// tables keep the old phrases and the lead's save into a set being written
// waits, the text kept; once in, both show the new ones and the save goes
// through.
void TestTeamLink::writesOffTheGuiThread() {
    TeamDesk d(true);
    BlForm& bl = d.h.prog->bl();
    bl.An_Down(1);
    d.publish(QStringLiteral("明天发货"));
    d.look();
    const QByteArray set1 = test::readFile(d.h.dir.file(QStringLiteral("Data1.dat")));

    d.jobs.hold = true;
    d.publish(QStringLiteral("今天发货"), T0.addSecs(60));
    d.look();
    QCOMPARE(d.jobs.held.size(), std::size_t(1));
    QVERIFY(d.link().applying(1));
    QVERIFY(!d.link().applying(2));
    QCOMPARE(bl.L1(1).Caption(), QStringLiteral("明天发货"));
    // Another look meanwhile starts no second apply.
    d.look();
    QCOMPARE(d.jobs.held.size(), std::size_t(1));

    d.h.prog->openEditor(1, 5, 0, 0, QString());
    EdForm& ed = d.h.prog->ED();
    ed.Text2->SetText(QStringLiteral("我的话"));
    ed.ImCun_MouseDown();
    QCOMPARE(d.h.errors.size(), 1);
    QVERIFY(d.h.prog->ED.Loaded());
    QCOMPARE(ed.Text2->Text(), QStringLiteral("我的话"));
    QCOMPARE(test::readFile(d.h.dir.file(QStringLiteral("Data1.dat"))), set1);

    d.jobs.release();
    QVERIFY(!d.link().applying());
    QCOMPARE(bl.L1(1).Caption(), QStringLiteral("今天发货"));
    QCOMPARE(store::shown(d.h.prog->store.PhraseSet1[1]), QStringLiteral("今天发货"));
    ed.ImCun_MouseDown();
    QCOMPARE(d.h.errors.size(), 1);
    store::Store again(d.h.dir.path());
    again.ShuTop();
    QCOMPARE(store::shown(again.PhraseSet1[1]), QStringLiteral("今天发货"));
    QCOMPARE(store::shown(again.PhraseSet1[5]), QStringLiteral("我的话"));
}

// An apply that fails is told once and not tried again at every look (each
// try would back the files up first); a newer snapshot is taken at once.
void TestTeamLink::failedApplyWaits() {
    TeamDesk d;
    BlForm& bl = d.h.prog->bl();
    bl.An_Down(1);
    const QString backups = d.h.dir.file(QStringLiteral("backups"));
    QVERIFY(test::writeFile(backups, "no folder"));
    d.publish(QStringLiteral("今天发货"));
    d.jobs.hold = true;
    d.look();
    QCOMPARE(d.jobs.held.size(), std::size_t(1));
    d.jobs.release();
    QVERIFY(!d.link().applying());
    QCOMPARE(d.h.notices.size(), 1);
    QVERIFY(bl.L1(1).Caption() != QStringLiteral("今天发货"));

    d.jobs.hold = true;
    d.look();
    d.look();
    QCOMPARE(d.jobs.held.size(), std::size_t(0));
    QCOMPARE(d.h.notices.size(), 1);

    QVERIFY(QFile::remove(backups));
    d.publish(QStringLiteral("明天发货"), T0.addSecs(60));
    d.look();
    QCOMPARE(d.jobs.held.size(), std::size_t(1));
    d.jobs.release();
    QCOMPARE(bl.L1(1).Caption(), QStringLiteral("明天发货"));
    QCOMPARE(d.h.notices.size(), 1);
}

void TestTeamLink::usageReachesTeamFolder() {
    TeamDesk d;
    d.publish(QStringLiteral("今天发货"));
    d.look();
    d.h.prog->bl().An_Down(1);
    d.h.prog->bl().L1_MouseDown(1);
    d.h.prog->sending.stop();
    d.jobs.hold = true;
    d.link().usageTick(0);
    QVERIFY(d.link().writingUsage());
    // One write at a time: a share that hangs holds one, not a pile of them.
    d.link().usageTick(team::UsageIntervalMs);
    QCOMPARE(d.jobs.held.size(), std::size_t(1));
    d.jobs.release();
    QVERIFY(!d.link().writingUsage());
    const QString file = d.folder + QStringLiteral("/agents/ann.txt");
    QVERIFY(test::readFile(file).contains("\"sends\": 1"));
}

void TestTeamLink::noTeamNoLink() {
    Harness h;
    h.startToPanel();
    QVERIFY(!h.prog->teamLink);
    QVERIFY(!h.prog->isTeamSet(1));
    h.prog->teamSettingsTick();
    QVERIFY(!h.prog->teamLink);
}

void TestTeamLink::teamChangedWhileRunning() {
    Harness h;
    Jobs jobs;
    h.prog->teamLaunch = jobs.launcher();
    h.startToPanel();
    QTemporaryDir teamDir;
    // `replydeck --team FOLDER` while this copy runs.
    QVERIFY(test::writeFile(h.prog->settingsFile,
                            QStringLiteral("teamFolder=%1\n").arg(teamDir.path()).toUtf8()));
    h.prog->teamSettingsTick();
    QVERIFY(h.prog->teamLink);
    h.prog->teamLink->stop();
    QCOMPARE(h.prog->teamLink->config().folder, teamDir.path());
    team::Link* same = h.prog->teamLink.get();
    h.prog->teamSettingsTick();
    QCOMPARE(h.prog->teamLink.get(), same);
    // `replydeck --team off`.
    QVERIFY(test::writeFile(h.prog->settingsFile, "teamFolder=\n"));
    h.prog->teamSettingsTick();
    QVERIFY(!h.prog->teamLink);
}

QTEST_MAIN(TestTeamLink)
#include "tst_team_link.moc"
