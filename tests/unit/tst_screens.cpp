// Places on real screen layouts: the rule that keeps a stored place, the
// default place, the panel brought back when monitors change, and the
// conversions between logical and physical pixels.
#include "autotalk/tsz.h"
#include "library/blb.h"
#include "panel/bl.h"
#include "screens/screens.h"
#include "support/harness.h"

#include <QtTest>

using namespace rd;
using rd::test::Harness;

namespace {

QByteArray topFile(qint32 x, qint32 y) {
    QByteArray b(8, '\0');
    qToLittleEndian(x, b.data());
    qToLittleEndian(y, b.data() + 4);
    return b;
}

using Monitors = QList<QRect>;

const QRect Left1080(0, 0, 1920, 1080);
const QRect Right1080(1920, 0, 1920, 1080);

} // namespace

class TestScreens : public QObject {
    Q_OBJECT
private slots:
    void figureIsThePanelsLowerLeftCorner();
    void placeRule_data();
    void placeRule();
    void startUpPlace_data();
    void startUpPlace();
    void monitorRemovedBringsPanelBack();
    void monitorChangeKeepsAPanelThatStillFits();
    void conversions_data();
    void conversions();
    void seamBetweenMonitors();
    void cornerShowsPixelUnderTarget_data();
    void cornerShowsPixelUnderTarget();
};

void TestScreens::figureIsThePanelsLowerLeftCorner() {
    Harness h;
    h.prog->start();
    const QRect f = h.prog->bl().figure();
    // Button 6 hangs one pixel past the left edge; the list area above the
    // figure is see-through while rolled up.
    QCOMPARE(f, QRect(QPoint(-1, 399), QPoint(79, 479)));
}

// The panel's figure spans -1..79 across and 399..479 down.
void TestScreens::placeRule_data() {
    QTest::addColumn<Monitors>("monitors");
    QTest::addColumn<QPoint>("stored");
    QTest::addColumn<QPoint>("expected");

    const Monitors one{Left1080};
    const Monitors sideBySide{Left1080, Right1080};
    const Monitors stacked{Left1080, QRect(0, 1080, 1920, 1080)};
    const Monitors leftOfPrimary{Left1080, QRect(-1280, 0, 1280, 1024)};
    const QPoint def(600, 100);

    QTest::newRow("one screen, inside") << one << QPoint(100, 200) << QPoint(100, 200);
    QTest::newRow("one screen, figure below the edge") << one << QPoint(600, 700) << def;
    QTest::newRow("one screen, figure ends on the last row")
        << one << QPoint(600, 600) << QPoint(600, 600);
    QTest::newRow("one screen, one row too low") << one << QPoint(600, 601) << def;
    QTest::newRow("one screen, button 6 past the left edge") << one << QPoint(0, 10) << def;
    QTest::newRow("one screen, left edge") << one << QPoint(1, 10) << QPoint(1, 10);
    QTest::newRow("one screen, right edge") << one << QPoint(1840, 10) << QPoint(1840, 10);
    QTest::newRow("one screen, beyond the right edge") << one << QPoint(1841, 10) << def;
    QTest::newRow("second monitor to the right")
        << sideBySide << QPoint(2500, 300) << QPoint(2500, 300);
    QTest::newRow("across the seam") << sideBySide << QPoint(1880, 300) << def;
    QTest::newRow("second monitor below") << stacked << QPoint(400, 1500) << QPoint(400, 1500);
    QTest::newRow("off the bottom monitor") << stacked << QPoint(400, 2100) << def;
    QTest::newRow("monitor left of the primary")
        << leftOfPrimary << QPoint(-1000, 300) << QPoint(-1000, 300);
    QTest::newRow("below the smaller left monitor") << leftOfPrimary << QPoint(-1000, 1000) << def;
    QTest::newRow("saved on a larger screen")
        << Monitors{QRect(0, 0, 1366, 768)} << QPoint(1700, 900) << def;
    QTest::newRow("primary on the right: its own default")
        << Monitors{Right1080, Left1080} << QPoint(5000, 5000) << QPoint(2520, 100);
    QTest::newRow("primary too small for the default")
        << Monitors{QRect(0, 0, 640, 480)} << QPoint(5000, 5000) << QPoint(561, 0);
}

void TestScreens::placeRule() {
    QFETCH(Monitors, monitors);
    QFETCH(QPoint, stored);
    QFETCH(QPoint, expected);
    Harness h;
    h.desk.setMonitors(monitors);
    QVERIFY(rd::test::writeFile(h.dir.file("Top.dat"), topFile(stored.x(), stored.y())));
    h.prog->start();
    BlForm& bl = h.prog->bl();
    const QPoint got(bl.Left() / 15, bl.Top() / 15);
    if (expected == QPoint(561, 0)) {
        // The default pulled in just far enough: the figure is on the monitor.
        QVERIFY(screens::fitsOnAMonitor(got, bl.figure(), monitors));
        QCOMPARE(got.x(), 640 - 1 - bl.figure().right());
        QVERIFY(got.y() <= 100);
        return;
    }
    QCOMPARE(got, expected);
    QVERIFY(screens::fitsOnAMonitor(got, bl.figure(), monitors));
    // The file keeps what it held until the panel is closed.
    QCOMPARE(rd::test::readFile(h.dir.file("Top.dat")), topFile(stored.x(), stored.y()));
}

void TestScreens::startUpPlace_data() {
    QTest::addColumn<bool>("withFile");
    QTest::newRow("first start") << false;
    QTest::newRow("stored default") << true;
}

// The default place itself passes the rule on the smallest usual screen.
void TestScreens::startUpPlace() {
    QFETCH(bool, withFile);
    Harness h;
    h.desk.setMonitors({QRect(0, 0, 1024, 600)});
    if (withFile) QVERIFY(rd::test::writeFile(h.dir.file("Top.dat"), topFile(600, 100)));
    h.prog->start();
    QCOMPARE(h.prog->bl().Left(), 9000);
    QCOMPARE(h.prog->bl().Top(), 1500);
}

void TestScreens::monitorRemovedBringsPanelBack() {
    Harness h;
    h.desk.setMonitors({Left1080, Right1080});
    QVERIFY(rd::test::writeFile(h.dir.file("Top.dat"), topFile(2500, 300)));
    h.startToPanel();
    BlForm& bl = h.prog->bl();
    QCOMPARE(bl.Left(), 2500 * 15);
    BlBForm& lib = h.prog->blB();
    lib.show();
    QCOMPARE(lib.Left(), 2500 * 15 + BlBForm::OffsetLeftTw);
    TszForm& tsz = h.prog->Tsz();
    // A settings window dragged back onto the first monitor stays there.
    tsz.Move(300 * 15, 300 * 15);

    h.desk.setMonitors({Left1080});
    QCOMPARE(QPoint(bl.Left(), bl.Top()), QPoint(9000, 1500));
    QCOMPARE(QPoint(lib.Left(), lib.Top()),
             QPoint(9000 + BlBForm::OffsetLeftTw, 1500 + BlBForm::OffsetTopTw));
    QCOMPARE(QPoint(tsz.Left(), tsz.Top()), QPoint(4500, 4500));
    QCOMPARE(bl.geometry().topLeft(), QPoint(600, 100));
}

void TestScreens::monitorChangeKeepsAPanelThatStillFits() {
    Harness h;
    h.desk.setMonitors({Left1080, Right1080});
    h.startToPanel();
    BlForm& bl = h.prog->bl();
    bl.dragTo(QPoint(1000, 500));
    // The right monitor goes; a smaller one takes the left one's place.
    h.desk.setMonitors({QRect(0, 0, 1280, 1024)});
    QCOMPARE(QPoint(bl.Left(), bl.Top()), QPoint(15000, 7500));
    // Smaller still: the figure would be cut off at the bottom.
    h.desk.setMonitors({QRect(0, 0, 1280, 800)});
    QCOMPARE(QPoint(bl.Left(), bl.Top()), QPoint(9000, 1500));
}

void TestScreens::conversions_data() {
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QPoint>("logical");
    QTest::addColumn<QPoint>("physical");

    // The primary at 0, 0; Qt keeps a monitor's corner physical.
    QTest::newRow("1") << 1.0 << QPoint(33, 47) << QPoint(33, 47);
    QTest::newRow("1.25") << 1.25 << QPoint(33, 47) << QPoint(41, 59);
    QTest::newRow("1.5") << 1.5 << QPoint(33, 47) << QPoint(50, 71);
    QTest::newRow("2") << 2.0 << QPoint(33, 47) << QPoint(66, 94);
    QTest::newRow("3") << 3.0 << QPoint(33, 47) << QPoint(99, 141);
}

void TestScreens::conversions() {
    QFETCH(double, ratio);
    QFETCH(QPoint, logical);
    QFETCH(QPoint, physical);
    const QList<screens::Monitor> one{{QRect(0, 0, 1000, 800), ratio}};
    QCOMPARE(screens::toPhysical(logical, one), physical);
    QCOMPARE(screens::toLogical(physical, one), logical);
    // Every physical pixel belongs to the logical pixel that covers it.
    QCOMPARE(screens::toLogical(physical + QPoint(int(ratio) - 1, 0), one), logical);

    // A second monitor at ratio 2 right of this one: its corner is the same
    // point in both systems, offsets inside it are doubled.
    const QRect second(int(std::lround(1000 * ratio)), 0, 640, 400);
    const QList<screens::Monitor> two{{QRect(0, 0, 1000, 800), ratio}, {second, 2.0}};
    QCOMPARE(screens::toPhysical(second.topLeft() + QPoint(10, 5), two),
             second.topLeft() + QPoint(20, 10));
    QCOMPARE(screens::toLogical(second.topLeft() + QPoint(21, 11), two),
             second.topLeft() + QPoint(10, 5));
    QCOMPARE(screens::toPhysical(logical, two), physical);
}

void TestScreens::seamBetweenMonitors() {
    // A 2560-pixel monitor at 1.5 is 1707 logical pixels wide, which makes
    // 2561 again: the next monitor's first column is still the next one's.
    const QList<screens::Monitor> seam{{QRect(0, 0, 1707, 1067), 1.5},
                                       {QRect(2560, 0, 1920, 1080), 1.0}};
    QCOMPARE(screens::toLogical(QPoint(2560, 10), seam), QPoint(2560, 10));
    QCOMPARE(screens::toLogical(QPoint(2559, 10), seam), QPoint(1706, 7));
}

void TestScreens::cornerShowsPixelUnderTarget_data() {
    QTest::addColumn<double>("ratio");
    for (double r : {1.0, 1.25, 1.5, 1.75, 2.0, 3.0})
        QTest::newRow(qPrintable(QString::number(r))) << r;
}

// Wherever the pointer, the device pixel under it lies in the block that
// shows the cross's centre pixel (12, 12), as nearest-neighbour drawing lays
// the blocks out (a device pixel shows the picture pixel its centre falls
// in). At fractional ratios some physical corners cannot be reached, and the
// pixel under the pointer may be the next device pixel: still on the cross.
void TestScreens::cornerShowsPixelUnderTarget() {
    QFETCH(double, ratio);
    const bool whole = ratio == std::floor(ratio);
    const QList<screens::Monitor> one{{QRect(0, 0, 2000, 2000), ratio}};
    int exact = 0;
    for (int x = 300; x < 340; ++x) {
        const QPoint target(x, 2 * x + 1);
        const QPoint corner = screens::topLeftShowingPixelAt(target, QPoint(12, 12), one);
        const QPoint device = target - screens::toPhysical(corner, one);
        for (const int d : {device.x(), device.y()}) {
            const int shown = int(std::floor((d + 0.5) / ratio));
            if (shown == 12) {
                ++exact;
                continue;
            }
            QVERIFY2(!whole, qPrintable(QStringLiteral("%1 shows pixel %2").arg(d).arg(shown)));
            // One device pixel off at most.
            const int near = int(std::floor((d + (shown < 12 ? 1 : -1) + 0.5) / ratio));
            QCOMPARE(near, 12);
        }
    }
    if (!whole) QVERIFY(exact >= 40); // most places are exact
}

QTEST_MAIN(TestScreens)
#include "tst_screens.moc"
