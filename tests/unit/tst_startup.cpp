// Start-up of the program: second copy, failure, the panel's construction,
// the splash and the companion windows.
#include "autotalk/tuo3.h"
#include "autotalk/zhlp.h"
#include "library/blb.h"
#include "panel/bl.h"
#include "panel/notices.h"
#include "support/harness.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace rd;
using rd::test::Harness;

// Each slot builds its own Harness, so no test sees another's windows, files or timers. Each _data
// slot supplies the rows that QFETCH reads in the slot of the same name.
class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstStartBuildsHiddenPanel();
    void rowsStartHiddenAndNeverShowPlaceholder();
    void buttonsArePlaced_data();
    void buttonsArePlaced();
    void timersAfterStartup_data();
    void timersAfterStartup();
    void splashTicks_data();
    void splashTicks();
    void splashFollowsRestoredPosition();
    void companionsLoadedHidden();
    void secondCopyShowsOnlyNotice_data();
    void secondCopyShowsOnlyNotice();
    void secondCopyEndsOnPress();
    void unusableDataFolderFailsClearly();
    void badgeTimerHidesWithoutStopping();
};

// After start() alone, without any splash tick, the panel is built, placed and saved to disk but
// not shown, and nothing is reported through h.errors.
void TestStartup::firstStartBuildsHiddenPanel() {
    Harness h;
    h.prog->start();
    QVERIFY(!h.prog->ended);
    BlForm& bl = h.prog->bl();
    QCOMPARE(bl.Left(), 9000);
    QCOMPARE(bl.Top(), 1500);
    QCOMPARE(bl.Width(), 5235);
    QCOMPARE(bl.Height(), 7260);
    // Left, Top, Width and Height are in units of a fifteenth of a pixel: 9000/15 = 600, 1500/15 =
    // 100, 5235/15 = 349 and 7260/15 = 484 give this rectangle.
    QCOMPARE(bl.geometry(), QRect(600, 100, 349, 484));
    QVERIFY(!bl.isVisible()); // until the splash has run
    QVERIFY(bl.Keyed());
    QVERIFY(bl.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(bl.windowFlags() & Qt::WindowDoesNotAcceptFocus);
    QCOMPARE(bl.objectName(), QStringLiteral("bl"));
    // A window role is X11's alone: Qt keeps none elsewhere.
#ifndef Q_OS_WIN
    QCOMPARE(bl.windowRole(), QStringLiteral("bl"));
#endif
    // Start-up creates Top.dat and Data6.dat in the harness's data folder before the panel is ever
    // shown.
    QVERIFY(QFile::exists(h.dir.file(QStringLiteral("Top.dat"))));
    QVERIFY(QFile::exists(h.dir.file(QStringLiteral("Data6.dat"))));
    QVERIFY(h.errors.isEmpty());
}

// startToPanel goes past the splash, so here the panel is visible while all 31 rows stay hidden,
// the placeholder row 0 included.
void TestStartup::rowsStartHiddenAndNeverShowPlaceholder() {
    Harness h;
    h.startToPanel();
    BlForm& bl = h.prog->bl();
    QVERIFY(bl.isVisible());
    QVERIFY(!bl.L1(0).Visible());
    QVERIFY(!bl.ImB(0).Visible());
    for (int i = 1; i <= 30; ++i) {
        QVERIFY2(!bl.L1(i).Visible(), qPrintable(QString::number(i)));
        QVERIFY(!bl.ImB(i).Visible());
        // The first layout steps 15 pixels a row from 45, 0.
        QCOMPARE(bl.ImB(i).geometry(), QRect(45, 15 * (i - 1) - 1, 20, 16));
        // Each button sits one pixel above its label's row and four pixels left of the label: for
        // i = 1 the button is at 45, -1 and the label at 49, 0; for i = 30 they are at 45, 434 and
        // 49, 435.
        QCOMPARE(bl.L1(i).Left(), 49);
        QCOMPARE(bl.L1(i).Top(), 15 * (i - 1));
        // A hidden row already has its picture loaded.
        QVERIFY(!bl.ImB(i).Picture().isNull());
    }
    QVERIFY(!bl.ImHD->Visible());
    QVERIFY(bl.eyeB(0).Visible());
    QCOMPARE(bl.eyeB(0).geometry(), QRect(42, 405, 11, 11));
    // Comparing as QImage checks the pixels rather than the pixmap handles.
    QCOMPARE(bl.eyeB(0).Picture().toImage(), bl.eyeB(1).Picture().toImage());
    QCOMPARE(bl.EyeFrame, 1);
    QCOMPARE(bl.AnCount, 7);
    QVERIFY(!bl.Pc->Visible());
}

// Each row gives a button number k and the rectangle, in pixels, that both An(k) and AnB(k) must
// have; for k = 6 the x of -1 puts one pixel outside the panel's left edge.
void TestStartup::buttonsArePlaced_data() {
    QTest::addColumn<int>("k");
    QTest::addColumn<QRect>("rect");
    QTest::newRow("1") << 1 << QRect(24, 405, 16, 15);
    QTest::newRow("2") << 2 << QRect(18, 420, 19, 17);
    QTest::newRow("3") << 3 << QRect(27, 435, 19, 18);
    QTest::newRow("4") << 4 << QRect(45, 437, 20, 20);
    QTest::newRow("5") << 5 << QRect(61, 427, 16, 17);
    QTest::newRow("6 sticks out left") << 6 << QRect(-1, 426, 18, 18);
    QTest::newRow("7") << 7 << QRect(4, 459, 18, 18);
}

void TestStartup::buttonsArePlaced() {
    QFETCH(int, k);
    QFETCH(QRect, rect);
    Harness h;
    h.startToPanel();
    BlForm& bl = h.prog->bl();
    QCOMPARE(bl.An(k).geometry(), rect);
    QCOMPARE(bl.AnB(k).geometry(), rect);
    QVERIFY(bl.An(k).Visible());
    QVERIFY(!bl.AnB(k).Visible());
    // The hit area lies in front of its hover picture.
    QWidget* top = bl.childAt(rect.center());
    QCOMPARE(top, &bl.An(k));
}

// Intervals are in milliseconds, and running is the Enabled state right after start(), before any
// splash tick: only TimKs and TimHD are on by then.
void TestStartup::timersAfterStartup_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("interval");
    QTest::addColumn<bool>("running");
    QTest::newRow("TimKs") << "TimKs" << 100 << true;
    QTest::newRow("TimHD") << "TimHD" << 200 << true;
    QTest::newRow("TimIF") << "TimIF" << 100 << false;
    QTest::newRow("Tim1") << "Tim1" << 200 << false;
    QTest::newRow("Tim2") << "Tim2" << 500 << false;
}

void TestStartup::timersAfterStartup() {
    QFETCH(QString, name);
    QFETCH(int, interval);
    QFETCH(bool, running);
    Harness h;
    h.prog->start();
    BlForm& bl = h.prog->bl();
    // Maps each row's name to the panel's timer so that one test body checks all five.
    const QHash<QString, forms::Timer*> timers{{QStringLiteral("TimKs"), bl.TimKs},
                                               {QStringLiteral("TimHD"), bl.TimHD},
                                               {QStringLiteral("TimIF"), bl.TimIF},
                                               {QStringLiteral("Tim1"), bl.Tim1},
                                               {QStringLiteral("Tim2"), bl.Tim2}};
    QCOMPARE(timers[name]->Interval(), interval);
    QCOMPARE(timers[name]->Enabled(), running);
}

// Rows give the number of hand-fed ticks, the expected left of the moving bar and whether the
// panel is shown. The bar starts at -100 and moves 10 per tick, so 5 ticks give -50 and 10 give 0;
// the eleventh tick ends the splash.
void TestStartup::splashTicks_data() {
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("barLeft");
    QTest::addColumn<bool>("panelShown");
    QTest::newRow("none") << 0 << -100 << false;
    QTest::newRow("1") << 1 << -90 << false;
    QTest::newRow("5") << 5 << -50 << false;
    QTest::newRow("10 full") << 10 << 0 << false;
    QTest::newRow("11 closes") << 11 << 0 << true;
}

void TestStartup::splashTicks() {
    QFETCH(int, ticks);
    QFETCH(int, barLeft);
    QFETCH(bool, panelShown);
    Harness h;
    h.prog->start();
    BlForm& bl = h.prog->bl();
    QVERIFY(bl.TimKs->Enabled());
    // The ticks come from here alone. The real timer stays on, so that the
    // last tick is seen to stop it, but it would next fire a day from now:
    // each tick lets pending events run, and on a busy machine the real one
    // got in between.
    bl.TimKs->SetInterval(24 * 60 * 60 * 1000);
    // start() has already loaded the splash; its bar track lies at 0, 93 and is 100 pixels wide,
    // equal to SplashWidth, so ten steps of 10 cross it.
    QVERIFY(h.prog->zQD.Loaded());
    QCOMPARE(h.prog->zQD().JD_B->geometry(), QRect(0, 93, 100, 5));
    QCOMPARE(h.prog->zQD().SplashWidth, 100);
    for (int i = 0; i < ticks; ++i)
        bl.TimKs_Timer();
    // SplashStep is checked only while the splash is meant to stay loaded.
    if (!panelShown) QCOMPARE(h.prog->zQD().SplashStep, ticks);
    QCOMPARE(bl.isVisible(), panelShown);
    // The eleventh tick shows the panel, unloads the splash and disables TimKs together.
    QCOMPARE(h.prog->zQD.Loaded(), !panelShown);
    QCOMPARE(bl.TimKs->Enabled(), !panelShown);
    if (!panelShown) {
        QCOMPARE(h.prog->zQD().JD_Move->Left(), barLeft);
        QVERIFY(h.prog->zQD().isVisible());
    }
}

// A remembered position moves both the panel and the splash. The splash keeps an offset of -15 and
// +5805 units from the panel, that is 1 pixel left and 387 pixels down.
void TestStartup::splashFollowsRestoredPosition() {
    Harness h;
    // A remembered position of 700, 200 pixels.
    QFile top(h.dir.file(QStringLiteral("Top.dat")));
    QVERIFY(top.open(QIODevice::WriteOnly));
    const char bytes[8] = {'\xBC', '\x02', 0, 0, '\xC8', 0, 0, 0};
    top.write(bytes, 8);
    top.close();
    h.prog->start();
    // 700 * 15 = 10500 and 200 * 15 = 3000 units, so the splash lands at 10485, 8805 and measures
    // 100 by 98 pixels.
    QCOMPARE(h.prog->bl().Left(), 700 * 15);
    QCOMPARE(h.prog->bl().Top(), 200 * 15);
    QCOMPARE(h.prog->zQD().Left(), 700 * 15 - 15);
    QCOMPARE(h.prog->zQD().Top(), 200 * 15 + 5805);
    QCOMPARE(h.prog->zQD().Width(), 1500);
    QCOMPARE(h.prog->zQD().Height(), 1470);

    // A harness without Top.dat takes the default 9000, 1500 seen in firstStartBuildsHiddenPanel,
    // which puts the splash at 9000 - 15 = 8985 and 1500 + 5805 = 7305.
    Harness fresh;
    fresh.prog->start();
    QCOMPARE(fresh.prog->zQD().Left(), 8985);
    QCOMPARE(fresh.prog->zQD().Top(), 7305);
}

// start() loads the four companion windows hidden. ok measures 300 by 240 units, that is 20 by 16
// pixels, and its 500 ms timer is not yet running.
void TestStartup::companionsLoadedHidden() {
    Harness h;
    h.prog->start();
    QVERIFY(h.prog->blB.Loaded());
    QVERIFY(h.prog->zHlp.Loaded());
    QVERIFY(h.prog->Tuo3.Loaded());
    QVERIFY(h.prog->ok.Loaded());
    QVERIFY(!h.prog->blB->isVisible());
    QVERIFY(!h.prog->zHlp->isVisible());
    QVERIFY(!h.prog->Tuo3->isVisible());
    QVERIFY(!h.prog->ok->isVisible());
    QCOMPARE(h.prog->ok->Width(), 300);
    QCOMPARE(h.prog->ok->Height(), 240);
    QVERIFY(!h.prog->ok->Tim->Enabled());
    QCOMPARE(h.prog->ok->Tim->Interval(), 500);
    // Not referred to at start-up.
    QVERIFY(!h.prog->ED.Loaded());
    QVERIFY(!h.prog->Tsz.Loaded());
    QVERIFY(!h.prog->zStop.Loaded());
}

void TestStartup::secondCopyShowsOnlyNotice_data() {
    QTest::addColumn<double>("r1");
    QTest::addColumn<double>("r2");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::newRow("lowest") << 0.0 << 0.0 << 1500 << 1500;
    QTest::newRow("middle") << 0.5 << 0.25 << 2250 << 1875;
    QTest::newRow("highest") << 0.99999 << 0.9999 << 2999 << 2999;
}

void TestStartup::secondCopyShowsOnlyNotice() {
    QFETCH(double, r1);
    QFETCH(double, r2);
    QFETCH(int, left);
    QFETCH(int, top);
    Harness h;
    h.setPreviousInstance(true);
    // replay makes the random source return r1 and then r2, so each row fixes the notice's
    // position.
    h.prog->random = rd::test::replay({r1, r2});
    h.prog->start();
    QVERIFY(!h.prog->ended);
    QVERIFY(h.prog->zStop.Loaded());
    QVERIFY(h.prog->zStop->isVisible());
    QCOMPARE(h.prog->zStop->Left(), left);
    QCOMPARE(h.prog->zStop->Top(), top);
    QCOMPARE(h.prog->zStop->Width(), 4110);
    QCOMPARE(h.prog->zStop->Height(), 825);
    // The panel object exists but stays hidden with both of its timers off, and no splash is
    // loaded.
    QVERIFY(!h.prog->bl->isVisible());
    QVERIFY(!h.prog->bl->TimKs->Enabled());
    QVERIFY(!h.prog->bl->TimHD->Enabled());
    QVERIFY(!h.prog->zQD.Loaded());
    // The data folder is not touched at all.
    QVERIFY(QDir(h.dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// A right-button press at 5, 5 on the notice ends the program with exit code 0 and unloads the
// notice; h.endCalls must count exactly one end.
void TestStartup::secondCopyEndsOnPress() {
    Harness h;
    h.setPreviousInstance(true);
    h.prog->start();
    QTest::mouseClick(h.prog->zStop.get(), Qt::RightButton, {}, QPoint(5, 5));
    QVERIFY(h.prog->ended);
    QCOMPARE(h.prog->exitCode, 0);
    QCOMPARE(h.endCalls, 1);
    QVERIFY(!h.prog->zStop.Loaded());
}

// When the data folder can't be created, start() ends with exit code 1 and reports a single error
// that names the blocking path.
void TestStartup::unusableDataFolderFailsClearly() {
    Harness h;
    // The data folder would have to live below a plain file.
    QFile blocker(h.dir.file(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    rd::test::Harness::flush();
    h.make(h.dir.file(QStringLiteral("blocker/Replydeck/")));
    h.prog->start();
    QVERIFY(h.prog->ended);
    QCOMPARE(h.prog->exitCode, 1);
    QCOMPARE(h.errors.size(), 1);
    QVERIFY2(h.errors[0].contains(QStringLiteral("blocker")), qPrintable(h.errors[0]));
    // No hidden panel is left running and no splash was shown.
    QVERIFY(!h.prog->bl.Loaded());
    QVERIFY(!h.prog->zQD.Loaded());
}

// ok is shown at 3000, 3000 units, which is 200, 200 pixels. One hand-fed tick must hide it while
// leaving its timer enabled.
void TestStartup::badgeTimerHidesWithoutStopping() {
    Harness h;
    h.startToPanel();
    OkForm& ok = h.prog->ok();
    ok.Move(3000, 3000);
    ok.show();
    ok.Tim->SetEnabled(true);
    ok.Tim_Timer();
    QVERIFY(!ok.isVisible());
    QVERIFY(ok.Tim->Enabled());
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
