// Automatic talk: the settings menu, the target-point window with its
// crosshairs and checks, and the test send.
#include "autotalk/tsz.h"
#include "autotalk/tuo.h"
#include "autotalk/tuo3.h"
#include "autotalk/zhlp.h"
#include "library/blb.h"
#include "panel/bl.h"
#include "support/harness.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <QtTest>

using namespace rd;
using rd::test::Harness;
using rd::test::readFile;

namespace {

// Length of a Mouse.dat file: five 4-byte fields at offsets 9, 14, 19, 24 and 29, so the last one
// ends at 29 + 4 = 33.
constexpr int MouseSize = 33;

// Encodes a signed 32-bit value as four little-endian bytes, so 0x01020304 becomes 04 03 02 01. It
// builds the test files and also the bytes a test expects to find after a write.
QByteArray le32(std::int32_t v) {
    QByteArray b(4, '\0');
    qToLittleEndian<std::int32_t>(v, b.data());
    return b;
}

// A "Mouse.dat" whose never-used bytes are not zero, so a write that strays
// from its field shows.
QByteArray mouseFile(std::int32_t p1x, std::int32_t p1y, std::int32_t p2x, std::int32_t p2y,
                     std::int32_t mode) {
    // The 0x5A filler stays in bytes 0..8 and in the single bytes 13, 18, 23 and 28 that separate
    // the fields.
    QByteArray b(MouseSize, '\x5A');
    // Layout: point 1 X and Y at 9 and 14, point 2 X and Y at 19 and 24, send mode at 29. Each
    // field is a little-endian int32.
    b.replace(9, 4, le32(p1x));
    b.replace(14, 4, le32(p1y));
    b.replace(19, 4, le32(p2x));
    b.replace(24, 4, le32(p2y));
    b.replace(29, 4, le32(mode));
    return b;
}

// QVERIFY and QCOMPARE fail by returning from this helper, not from the calling test. A failed
// write is recorded, but the test goes on to its next line.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // Truncate keeps the tail of a longer earlier file from surviving the rewrite.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The file sits in the harness's own directory, so each Harness works on a separate copy.
QString mousePath(const Harness& h) {
    return h.dir.file(QStringLiteral("Mouse.dat"));
}

// The panel's settings button.
void pressSettings(Harness& h) {
    // The panel button handlers take the button index. Index 6 is the one that toggles the menu.
    h.prog->bl().An_MouseDown(6);
}

// A start with points 1 and 2 stored (100,200 and 300,400, automatic talk
// on), then the settings window opened from the panel's menu.
TszForm& openSettingsWithPoints(Harness& h) {
    // The file is written before the start so the program reads these values when it starts. Menu
    // button 3 then switches automatic talk on, which also shows the settings window (see
    // menuButtonsDriveLibraryAndSettings).
    writeFile(mousePath(h), mouseFile(100, 200, 300, 400, 2));
    h.startToPanel();
    pressSettings(h);
    h.prog->zHlp->An_MouseDown(3);
    return h.prog->Tsz();
}

// One 500 ms tick of the test timer, only while it runs.
void tickTest(Harness& h) {
    // The fake desktop clock moves first, so calls made by the tick carry times that are multiples
    // of 500 (testSend expects 500, 1000, 1500). The handler is called by hand and only while
    // TimCs is enabled, so ticks after the test send stops change nothing.
    h.desk.advance(500);
    TszForm& tsz = h.prog->Tsz();
    if (tsz.TimCs->Enabled()) tsz.TimCs_Timer();
}

// The settings window's pixel rectangle of a crosshair button on screen.
QRect buttonOnScreen(TszForm& tsz, int k) {
    // Left() and Top() are in twips; dividing by 15 gives pixels. The button's geometry is
    // relative to the window, so it is shifted to screen. Example: a window at 8985, 5400 twips is
    // at 599, 360, so button 2 at 14, 31 is at 613, 391 on screen.
    return tsz.An(k).geometry().translated(tsz.Left() / 15, tsz.Top() / 15);
}

} // namespace

// Each slot is one test, and a slot ending in _data supplies the rows for the test of the same
// name.
class TestAutotalk : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void menuToggleAndPlacement_data();
    void menuToggleAndPlacement();
    void menuHover();
    void modeDot_data();
    void modeDot();
    void menuButtonsWriteOnlyTheMode_data();
    void menuButtonsWriteOnlyTheMode();
    void menuButtonsDriveLibraryAndSettings_data();
    void menuButtonsDriveLibraryAndSettings();
    void settingsWindowLoadsBesidePanel();
    void crosshairFollowsAndRecords_data();
    void crosshairFollowsAndRecords();
    void crosshairLetsClicksThroughButItsCentre();
    void crosshairTickSlowsWhileThePointerRests();
    void crosshairButtonWhileLabelShownOpensNothing();
    void pointChecks_data();
    void pointChecks();
    void bothChecksRefuseAtOnce();
    void testSend_data();
    void testSend();
    void refusedPointStopsTestBeforeAnyClick();
    void testKeepsRunningWhileHidden();
    void markerLetsTheClickThrough();
    void testSendNeverClicksOwnWindow_data();
    void testSendNeverClicksOwnWindow();
    void unwritableMouseFile_data();
    void unwritableMouseFile();
};

// ------------------------------------------------------------------ menu

void TestAutotalk::menuToggleAndPlacement_data() {
    // Steps: "settings" (panel button), "close" (menu button 4),
    // "panel X Y" (the panel dragged to pixels X, Y).
    QTest::addColumn<QStringList>("steps");
    // Whether the menu is loaded and visible after all steps.
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QPoint>("at"); // menu top-left, pixels, when shown

    // The panel stands at 600, 100 after a first start.
    QTest::newRow("first press shows at start-up place")
        << QStringList{"settings"} << true << QPoint(480, 460);
    // A second press of the panel button takes the menu away entirely: the test checks that it is
    // unloaded, not just hidden.
    QTest::newRow("second press closes")
        << QStringList{"settings", "settings"} << false << QPoint();
    // The menu is placed relative to the panel when the program starts. It is 120 px left of and
    // 360 px below the panel: 600 - 120 = 480 and 100 + 360 = 460. Dragging the panel alone does
    // not move it.
    QTest::newRow("first show after a drag keeps the start-up place")
        << QStringList{"panel 300 50", "settings"} << true << QPoint(480, 460);
    // Reloaded after being closed, the menu takes the same offset from the panel's new place: 300
    // - 120 = 180 and 50 + 360 = 410.
    QTest::newRow("reopened after the panel button follows the panel")
        << QStringList{"settings", "settings", "panel 300 50", "settings"} << true
        << QPoint(180, 410);
    // Same offset after the menu's own close button: 700 - 120 = 580 and 20 + 360 = 380.
    QTest::newRow("reopened after its own close follows the panel")
        << QStringList{"settings", "close", "panel 700 20", "settings"} << true << QPoint(580, 380);
    QTest::newRow("own close") << QStringList{"settings", "close"} << false << QPoint();
}

void TestAutotalk::menuToggleAndPlacement() {
    QFETCH(QStringList, steps);
    QFETCH(bool, shown);
    QFETCH(QPoint, at);
    Harness h;
    h.startToPanel();
    // The menu form already exists after start-up but is not shown until the settings button is
    // pressed.
    QVERIFY(h.prog->zHlp.Loaded());
    QVERIFY(!h.prog->zHlp->isVisible());
    for (const QString& step : steps) {
        // Words of the step; "panel" steps carry pixel X and Y in w[1] and w[2].
        const QStringList w = step.split(QLatin1Char(' '));
        if (w[0] == QLatin1String("settings"))
            pressSettings(h);
        else if (w[0] == QLatin1String("close"))
            h.prog->zHlp->An_MouseDown(4);
        else
            h.prog->bl().Move(w[1].toInt() * 15, w[2].toInt() * 15);
        // Run between steps so that each step sees the window state left by the one before.
        Harness::flush();
    }
    // Shown means loaded and visible. When not shown, the menu must also be unloaded, not merely
    // hidden.
    QCOMPARE(h.prog->zHlp.Loaded() && h.prog->zHlp->isVisible(), shown);
    if (!shown) {
        QVERIFY(!h.prog->zHlp.Loaded());
        return;
    }
    ZHlpForm& m = h.prog->zHlp();
    // The pixel size 120 x 87 and the twip size 1800 x 1305 agree at 15 twips per pixel.
    QCOMPARE(m.geometry(), QRect(at, QSize(120, 87)));
    QCOMPARE(m.Width(), 1800);
    QCOMPARE(m.Height(), 1305);
    QVERIFY(m.Keyed());
    QVERIFY(m.windowFlags() & Qt::WindowStaysOnTopHint);
    // Buttons are numbered 1..4; rects[0] is unused so that the index matches the button number.
    QCOMPARE(m.ButtonCount, 4);
    const QRect rects[5] = {
        {}, {10, 3, 107, 19}, {10, 26, 86, 19}, {10, 49, 86, 19}, {36, 71, 48, 16}};
    for (int k = 1; k <= 4; ++k) {
        QCOMPARE(m.An(k).geometry(), rects[k]);
        // AnB(k) is a highlight with the same rectangle as button k. It stays hidden until the
        // pointer is over that button.
        QCOMPARE(m.AnB(k).geometry(), rects[k]);
        QVERIFY(!m.AnB(k).Visible());
        // childAt at the centre must return the button itself, so no other child covers it.
        QCOMPARE(m.childAt(rects[k].center()), &m.An(k));
    }
    QVERIFY(h.errors.isEmpty());
}

// Hovering button k shows only highlight k and sets its tooltip. A move over the form background
// hides every highlight. The same rule is then checked on the settings window.
void TestAutotalk::menuHover() {
    Harness h;
    h.startToPanel();
    ZHlpForm& m = h.prog->zHlp();
    // Expected tooltips by button number; entry 0 is unused.
    const QString texts[5] = {{}, "打开备用语句库", "关闭自动发话", "启动自动发话", "关闭菜单"};
    for (int k = 1; k <= 4; ++k) {
        m.An_MouseMove(k);
        for (int i = 1; i <= 4; ++i)
            QCOMPARE(m.AnB(i).Visible(), i == k);
        QCOMPARE(m.An(k).ToolTipText(), texts[k]);
    }
    // A move over the background clears the highlight left by the last hovered button.
    m.Form_MouseMove();
    for (int i = 1; i <= 4; ++i)
        QVERIFY(!m.AnB(i).Visible());

    pressSettings(h);
    TszForm& t = h.prog->Tsz();
    // Tooltips of the settings window's four buttons, by number.
    const QString tszTexts[5] = {{},
                                 "退出自动设置",
                                 "点击十字标，移动到聊天工具发话框内。",
                                 "点击十字标，移动到聊天工具确定按钮上。",
                                 "测试一下效果。"};
    for (int k = 1; k <= 4; ++k) {
        t.An_MouseMove(k);
        for (int i = 1; i <= 4; ++i)
            QCOMPARE(t.AnB(i).Visible(), i == k);
        QCOMPARE(t.An(k).ToolTipText(), tszTexts[k]);
    }
    t.Form_MouseMove();
    for (int i = 1; i <= 4; ++i)
        QVERIFY(!t.AnB(i).Visible());
}

// The stored send mode picks the row of the dot. Mode 1 ("off") puts it beside button 2 at y 26,
// and mode 2 ("on") beside button 3 at y 49, the same y as those buttons. Any other value leaves
// it outside the menu's area.
void TestAutotalk::modeDot_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<QRect>("dot"); // empty: not within the menu
    QTest::newRow("off") << 1 << QRect(97, 26, 20, 19);
    QTest::newRow("on") << 2 << QRect(97, 49, 20, 19);
    QTest::newRow("zero") << 0 << QRect();
    QTest::newRow("three") << 3 << QRect();
    QTest::newRow("negative") << -2 << QRect();
}

void TestAutotalk::modeDot() {
    QFETCH(int, stored);
    QFETCH(QRect, dot);
    Harness h;
    writeFile(mousePath(h), mouseFile(500, 600, 600, 600, stored));
    h.startToPanel();
    pressSettings(h);
    ZHlpForm& m = h.prog->zHlp();
    QVERIFY(m.isVisible());
    // A default QRect is null. Here that means only that the dot must not overlap the menu's own
    // rectangle.
    if (dot.isNull())
        QVERIFY(!m.rect().intersects(m.AnXs->geometry()));
    else
        QCOMPARE(m.AnXs->geometry(), dot);
    // Even outside the menu the dot still counts as visible.
    QVERIFY(m.AnXs->Visible());

    // The mode buttons always move the dot, whatever was stored.
    m.An_MouseDown(3);
    QCOMPARE(m.AnXs->geometry(), QRect(97, 49, 20, 19));
    m.An_MouseDown(2);
    QCOMPARE(m.AnXs->geometry(), QRect(97, 26, 20, 19));
}

// Each row gives the stored mode, the menu presses and the mode expected both in memory and at
// offset 29. Buttons 2 and 3 write 1 and 2 and so replace damaged values such as 9 or -1. Buttons
// 1 and 4 write nothing, so a stored 7 is still 7.
void TestAutotalk::menuButtonsWriteOnlyTheMode_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<QList<int>>("presses");
    QTest::addColumn<int>("mode"); // SendMode afterwards, in memory and in the file
    QTest::newRow("on") << 1 << QList<int>{3} << 2;
    QTest::newRow("off") << 2 << QList<int>{2} << 1;
    QTest::newRow("on twice closes settings, still on") << 1 << QList<int>{3, 3} << 2;
    QTest::newRow("on, then off") << 1 << QList<int>{3, 2} << 1;
    QTest::newRow("damaged mode repaired by off") << 9 << QList<int>{2} << 1;
    QTest::newRow("damaged mode repaired by on") << -1 << QList<int>{3} << 2;
    QTest::newRow("library button leaves the file") << 1 << QList<int>{1, 1} << 1;
    QTest::newRow("close button leaves the file") << 7 << QList<int>{4} << 7;
}

void TestAutotalk::menuButtonsWriteOnlyTheMode() {
    QFETCH(int, stored);
    QFETCH(QList<int>, presses);
    QFETCH(int, mode);
    Harness h;
    // Odd point values (negative, large, a byte pattern, -1) make any rewrite of the point fields
    // show in the byte compare. Only the mode at offset 29 may differ from these bytes.
    const QByteArray before = mouseFile(-7, 123456, 0x01020304, -1, stored);
    writeFile(mousePath(h), before);
    h.startToPanel();
    pressSettings(h);
    for (int k : presses) {
        // Pressing stops once the menu has been unloaded.
        if (!h.prog->zHlp.Loaded()) break;
        h.prog->zHlp->An_MouseDown(k);
    }
    QByteArray expected = before;
    expected.replace(29, 4, le32(mode));
    QCOMPARE(readFile(mousePath(h)), expected);
    QCOMPARE(h.prog->store.SendMode, mode);
    QVERIFY(h.errors.isEmpty());
}

// The settings window is "closed" when not loaded, "hidden" when loaded but not visible, and
// "shown" otherwise. "Off" loads it without showing it. "On" shows it, or closes it if it is
// already shown. The library button hides it. The menu's close button leaves it as it is.
void TestAutotalk::menuButtonsDriveLibraryAndSettings_data() {
    QTest::addColumn<QList<int>>("presses");
    QTest::addColumn<bool>("libraryShown");
    QTest::addColumn<QString>("settings"); // "closed", "hidden" or "shown"
    QTest::newRow("library") << QList<int>{1} << true << "hidden";
    QTest::newRow("library twice") << QList<int>{1, 1} << false << "hidden";
    QTest::newRow("off loads settings hidden") << QList<int>{2} << false << "hidden";
    QTest::newRow("on shows settings") << QList<int>{3} << false << "shown";
    QTest::newRow("on twice closes settings") << QList<int>{3, 3} << false << "closed";
    QTest::newRow("off hides shown settings") << QList<int>{3, 2} << false << "hidden";
    QTest::newRow("library hides shown settings") << QList<int>{3, 1} << true << "hidden";
    QTest::newRow("hidden settings shown again") << QList<int>{3, 2, 3} << false << "shown";
    QTest::newRow("menu close leaves settings") << QList<int>{3, 4} << false << "shown";
}

void TestAutotalk::menuButtonsDriveLibraryAndSettings() {
    QFETCH(QList<int>, presses);
    QFETCH(bool, libraryShown);
    QFETCH(QString, settings);
    Harness h;
    h.startToPanel();
    pressSettings(h);
    for (int k : presses) {
        h.prog->zHlp->An_MouseDown(k);
        Harness::flush();
    }
    QCOMPARE(h.prog->blB->isVisible(), libraryShown);
    // Loaded() is checked first, so isVisible() is only asked of a loaded window.
    const QString state = !h.prog->Tsz.Loaded()            ? QStringLiteral("closed")
                          : h.prog->Tsz.get()->isVisible() ? QStringLiteral("shown")
                                                           : QStringLiteral("hidden");
    QCOMPARE(state, settings);
}

// A fresh settings window sits 1 px left of the panel and 260 px below it: 600 - 1 = 599 and 100 +
// 260 = 360. The 500 ms test timer stays off until the test button is pressed, and both refusal
// notices start hidden.
void TestAutotalk::settingsWindowLoadsBesidePanel() {
    Harness h;
    h.startToPanel();
    pressSettings(h);
    h.prog->zHlp->An_MouseDown(3);
    TszForm& t = h.prog->Tsz();
    QCOMPARE(t.geometry(), QRect(599, 360, 396, 223));
    QVERIFY(!t.TimCs->Enabled());
    QCOMPARE(t.TimCs->Interval(), 500);
    QVERIFY(!t.ImEro1->Visible());
    QVERIFY(!t.ImEro2->Visible());
    // The two refusal notices sit just right of crosshair buttons 2 and 3 (x 42 against their x 14
    // and 15).
    QCOMPARE(t.ImEro1->geometry(), QRect(42, 36, 130, 20));
    QCOMPARE(t.ImEro2->geometry(), QRect(42, 75, 130, 20));
    const QRect rects[5] = {
        {}, {326, 5, 55, 20}, {14, 31, 31, 30}, {15, 69, 30, 30}, {271, 105, 82, 19}};
    for (int k = 1; k <= 4; ++k) {
        QCOMPARE(t.An(k).geometry(), rects[k]);
        QCOMPARE(t.childAt(rects[k].center()), &t.An(k));
    }

    // Kept where it was while only hidden; a fresh load follows the panel.
    h.prog->bl().Move(300 * 15, 40 * 15);
    // "Off" only hides the window and "on" shows it again, so it keeps 599, 360 although the panel
    // has moved.
    h.prog->zHlp->An_MouseDown(2);
    h.prog->zHlp->An_MouseDown(3);
    QCOMPARE(h.prog->Tsz->geometry().topLeft(), QPoint(599, 360));
    // Button 1 unloads the window once flushed. The next "on" loads a fresh one at 300 - 1 = 299
    // and 40 + 260 = 300.
    h.prog->Tsz->An_MouseDown(1);
    Harness::flush();
    QVERIFY(!h.prog->Tsz.Loaded());
    h.prog->zHlp->An_MouseDown(3);
    QCOMPARE(h.prog->Tsz->geometry().topLeft(), QPoint(299, 300));
}

// ------------------------------------------------------------------ crosshairs

void TestAutotalk::crosshairFollowsAndRecords_data() {
    QTest::addColumn<int>("which");
    QTest::newRow("input box") << 1;
    QTest::newRow("send button") << 2;
}

// Pressing button 2 loads crosshair Tuo1 for point 1; button 3 loads Tuo2 for point 2. Only the
// pressed one is loaded. The file's points 11, 22 and 33, 44 show which field is written.
void TestAutotalk::crosshairFollowsAndRecords() {
    QFETCH(int, which);
    Harness h;
    const QByteArray before = mouseFile(11, 22, 33, 44, 2);
    writeFile(mousePath(h), before);
    h.startToPanel();
    pressSettings(h);
    h.prog->zHlp->An_MouseDown(3);
    TszForm& t = h.prog->Tsz();

    // The crosshair opens centred on the pointer: 620 - 12 = 608 and 400 - 12 = 388. It is 135 x
    // 25 px, with the 25 px cross on the left and the label beside it.
    h.desk.placeCursor({620, 400});
    t.An_MouseDown(which == 1 ? 2 : 3);
    TuoForm* cross = which == 1 ? static_cast<TuoForm*>(h.prog->Tuo1.get())
                                : static_cast<TuoForm*>(h.prog->Tuo2.get());
    QVERIFY(cross);
    QVERIFY(cross->isVisible());
    QVERIFY(!(which == 1 ? h.prog->Tuo2.Loaded() : h.prog->Tuo1.Loaded()));
    QCOMPARE(cross->geometry(), QRect(608, 388, 135, 25));
    QVERIFY(cross->Tim->Enabled());
    // One step per frame of the (60 Hz) screen: at least the 10 ms tick.
    QCOMPARE(cross->Tim->Interval(), 17);
    QVERIFY(!cross->TimEnd->Enabled());
    QVERIFY(!cross->ImTs->Visible());
    // The label sits right of the cross at x 25 and stays hidden until a point is taken.
    QCOMPARE(cross->ImTs->geometry(), QRect(25, 4, 109, 17));

    // The agent carries it away: each tick puts the cross's centre under the
    // pointer, moved as a follower (the desktop's cheap move).
    const QList<QPoint> path{{700, 300}, {5, 3}, {1500, 900}, {1234, 567}};
    // The path includes 5, 3, which puts the window at -7, -9, partly off screen. Each tick makes
    // exactly one moveFollower call, and Left() stays the pixel value times 15.
    for (const QPoint& p : path) {
        h.desk.placeCursor(p);
        const int moves = h.desk.count(QStringLiteral("moveFollower"));
        cross->Tim_Timer();
        QCOMPARE(cross->geometry().topLeft(), p - QPoint(12, 12));
        QCOMPARE(cross->Left(), (p.x() - 12) * 15);
        QCOMPARE(h.desk.count(QStringLiteral("moveFollower")), moves + 1);
    }
    QCOMPARE(h.desk.count(QStringLiteral("releaseFollower")), 0);
    // Nothing is stored while it only follows.
    QCOMPARE(readFile(mousePath(h)), before);

    // Taking the point stops following, hands the window back, shows the label and starts TimEnd,
    // which closes the crosshair a second later.
    cross->Form_MouseDown();
    QVERIFY(!cross->Tim->Enabled());
    // Done following: the window is Qt's to move again.
    QCOMPARE(h.desk.count(QStringLiteral("releaseFollower")), 1);
    QVERIFY(cross->TimEnd->Enabled());
    QCOMPARE(cross->TimEnd->Interval(), 1000);
    QVERIFY(cross->ImTs->Visible());
    // The cross stays put once clicked.
    h.desk.placeCursor({10, 10});
    // The window stays at the last pointer 1234, 567 minus 12, even after the pointer moves again.
    QCOMPARE(cross->geometry().topLeft(), QPoint(1222, 555));

    // Only the chosen point's two fields change: offsets 9 and 14 for point 1, or 19 and 24 for
    // point 2. Both get the last pointer position. Memory matches, and the mode stays 2.
    QByteArray expected = before;
    expected.replace(which == 1 ? 9 : 19, 4, le32(1234));
    expected.replace(which == 1 ? 14 : 24, 4, le32(567));
    QCOMPARE(readFile(mousePath(h)), expected);
    const store::Store& s = h.prog->store;
    QCOMPARE(QPoint(s.Point1X, s.Point1Y), which == 1 ? QPoint(1234, 567) : QPoint(11, 22));
    QCOMPARE(QPoint(s.Point2X, s.Point2Y), which == 2 ? QPoint(1234, 567) : QPoint(33, 44));
    QCOMPARE(s.SendMode, 2);

    // TimEnd's tick unloads the crosshair once the flush has run.
    cross->TimEnd_Timer();
    Harness::flush();
    QVERIFY(!h.prog->Tuo1.Loaded());
    QVERIFY(!h.prog->Tuo2.Loaded());
    QVERIFY(h.errors.isEmpty());
}

// The crosshair is shown directly, without the settings window, to check its window flags and the
// mask that lets clicks through.
void TestAutotalk::crosshairLetsClicksThroughButItsCentre() {
    Harness h;
    h.startToPanel();
    h.desk.placeCursor({400, 400});
    h.prog->Tuo1.Show();
    TuoForm& cross = h.prog->Tuo1();
    QVERIFY(cross.Keyed());
    QVERIFY(cross.windowFlags() & Qt::WindowStaysOnTopHint);
    // Moved a hundred times a second: by the display server alone, and
    // without waking for every motion event over it.
    QVERIFY(cross.windowFlags() & Qt::X11BypassWindowManagerHint);
    QCOMPARE(h.desk.count(QStringLiteral("ignorePointerMotion")), 1);
    cross.rebuildShape();
    // The click lands on the cross itself; beside it, the window lets it through.
    QVERIFY(cross.mask().contains(QPoint(12, 12)));
    QVERIFY(!cross.mask().contains(QPoint(80, 12)));
    // Following the pointer moves the window only; its shape is not redrawn.
    QCoreApplication::processEvents();
    const int rebuilds = cross.shapeRebuilds();
    // 50 follow steps end with the pointer at 450, 350, giving 450 - 12 = 438 and 350 - 12 = 338.
    // The rebuild count must not change.
    for (int i = 1; i <= 50; ++i) {
        h.desk.placeCursor({400 + i, 400 - i});
        cross.Tim_Timer();
        QCoreApplication::processEvents();
    }
    QCOMPARE(cross.shapeRebuilds(), rebuilds);
    QCOMPARE(cross.geometry().topLeft(), QPoint(438, 338));

    cross.Form_MouseDown();
    cross.rebuildShape();
    // Once the point is taken the label is part of the mask, so the mask reaches beyond the 25 px
    // cross.
    QVERIFY(cross.mask().boundingRect().right() > 25); // the "ok" label
}

// With a desktop that reports a resting pointer, a tick on a still pointer asks once to be woken
// by motion and slows to RestLookMs. A further still tick does not ask again. A reported move
// restores the follow rate at once; an unreported one is found by the slow look.
void TestAutotalk::crosshairTickSlowsWhileThePointerRests() {
    Harness h;
    h.startToPanel();
    h.desk.setPointerRests(true);
    h.desk.placeCursor({400, 400});
    h.prog->Tuo1.Show();
    TuoForm& cross = h.prog->Tuo1();
    // The tick starts at the screen's follow rate, not the slower rest rate.
    QCOMPARE(cross.Tim->Interval(), TuoForm::followStepMs(cross.screen()));
    // Still: the desktop will tell of the next move, and the tick only looks
    // now and then.
    cross.Tim_Timer();
    QCOMPARE(h.desk.count(QStringLiteral("wakeOnPointerMotion")), 1);
    QVERIFY(cross.Tim->Enabled());
    QCOMPARE(cross.Tim->Interval(), TuoForm::RestLookMs);
    cross.Tim_Timer();
    QCOMPARE(h.desk.count(QStringLiteral("wakeOnPointerMotion")), 1);

    // The agent's move wakes it: placed at once, then followed every tick.
    h.desk.movePointer({500, 300});
    QCOMPARE(cross.Tim->Interval(), TuoForm::followStepMs(cross.screen()));
    QCoreApplication::processEvents();
    // A reported move places the cross within the event loop, without waiting for a tick: 500 - 12
    // = 488 and 300 - 12 = 288.
    QCOMPARE(cross.geometry().topLeft(), QPoint(488, 288));

    // Another program moves the pointer (no motion is told): the slow look
    // finds it and following goes on at full rate.
    cross.Tim_Timer();
    QCOMPARE(cross.Tim->Interval(), TuoForm::RestLookMs);
    h.desk.placeCursor({700, 200});
    cross.Tim_Timer();
    // placeCursor gives no motion notice, so the slow tick finds 700, 200 and puts the cross at
    // 688, 188.
    QCOMPARE(cross.geometry().topLeft(), QPoint(688, 188));
    QCOMPARE(cross.Tim->Interval(), TuoForm::followStepMs(cross.screen()));

    // Once the point is taken a move wakes nothing: the cross stays.
    cross.Tim_Timer();
    cross.Form_MouseDown();
    h.desk.movePointer({10, 10});
    QCoreApplication::processEvents();
    QVERIFY(!cross.Tim->Enabled());
    QCOMPARE(cross.geometry().topLeft(), QPoint(688, 188));

    // Without such a desktop the tick never slows.
    Harness plain;
    plain.startToPanel();
    plain.desk.placeCursor({400, 400});
    plain.prog->Tuo2.Show();
    for (int i = 0; i < 10; ++i)
        plain.prog->Tuo2->Tim_Timer();
    QCOMPARE(plain.prog->Tuo2->Tim->Interval(), TuoForm::followStepMs(plain.prog->Tuo2->screen()));
    // Both crosshairs are taken and closed so that neither is left following when the test ends.
    cross.TimEnd_Timer();
    plain.prog->Tuo2->Form_MouseDown();
    plain.prog->Tuo2->TimEnd_Timer();
    Harness::flush();
}

// While the label shows after a point is taken, pressing button 2 again keeps the same window and
// does not start following again. A second click on that window keeps the first point (100, 100,
// window at 88, 88). After TimEnd, a press loads a fresh crosshair at the new pointer: 900 - 12 =
// 888.
void TestAutotalk::crosshairButtonWhileLabelShownOpensNothing() {
    Harness h;
    h.startToPanel();
    pressSettings(h);
    h.prog->zHlp->An_MouseDown(3);
    TszForm& t = h.prog->Tsz();
    h.desk.placeCursor({100, 100});
    t.An_MouseDown(2);
    TuoForm* first = h.prog->Tuo1.get();
    first->Form_MouseDown();
    h.desk.placeCursor({900, 900});
    t.An_MouseDown(2);
    QCOMPARE(h.prog->Tuo1.get(), first);
    QVERIFY(!first->Tim->Enabled());
    QCOMPARE(first->geometry().topLeft(), QPoint(88, 88));
    // A second click on the fixed window does not record its label's place.
    first->Form_MouseDown();
    QCOMPARE(QPoint(h.prog->store.Point1X, h.prog->store.Point1Y), QPoint(100, 100));
    first->TimEnd_Timer();
    Harness::flush();
    QVERIFY(!h.prog->Tuo1.Loaded());
    t.An_MouseDown(2);
    QVERIFY(h.prog->Tuo1.Loaded());
    QCOMPARE(h.prog->Tuo1->geometry().topLeft(), QPoint(888, 888));
}

// ------------------------------------------------------------------ checks

void TestAutotalk::pointChecks_data() {
    // At 8985, 5400 twips (599, 360 pixels, where it loads beside a panel at
    // 600, 100) the red button spans x 613..644, y 391..421 and the blue one
    // x 614..644, y 429..459. At 8990 twips both start a third of a pixel
    // further right.
    QTest::addColumn<int>("which");
    // Twips; 8985 / 15 = 599 px exactly, while 8990 / 15 = 599.33.
    QTest::addColumn<int>("left"); // settings window left, twips
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QString>("settings"); // "shown", "hidden" or "closed"
    QTest::addColumn<bool>("refused");

    // Red button: 599 + 14 = 613 to 613 + 31 = 644 in x, and 360 + 31 = 391 to 391 + 30 = 421 in
    // y. Both edges count as inside.
    QTest::newRow("1 inside") << 1 << 8985 << QPoint(630, 400) << "shown" << true;
    QTest::newRow("1 left edge") << 1 << 8985 << QPoint(613, 400) << "shown" << true;
    QTest::newRow("1 left -1") << 1 << 8985 << QPoint(612, 400) << "shown" << false;
    QTest::newRow("1 right edge") << 1 << 8985 << QPoint(644, 400) << "shown" << true;
    QTest::newRow("1 right +1") << 1 << 8985 << QPoint(645, 400) << "shown" << false;
    QTest::newRow("1 top edge") << 1 << 8985 << QPoint(630, 391) << "shown" << true;
    QTest::newRow("1 top -1") << 1 << 8985 << QPoint(630, 390) << "shown" << false;
    QTest::newRow("1 bottom edge") << 1 << 8985 << QPoint(630, 421) << "shown" << true;
    QTest::newRow("1 bottom +1") << 1 << 8985 << QPoint(630, 422) << "shown" << false;
    QTest::newRow("1 corner") << 1 << 8985 << QPoint(644, 421) << "shown" << true;
    QTest::newRow("1 on the blue button") << 1 << 8985 << QPoint(630, 440) << "shown" << false;
    // At 8990 the red button starts at 613.33, so 613 falls outside while 614 and 644 (right edge
    // 644.33) are inside.
    QTest::newRow("1 fraction: 613 outside") << 1 << 8990 << QPoint(613, 400) << "shown" << false;
    QTest::newRow("1 fraction: 614 inside") << 1 << 8990 << QPoint(614, 400) << "shown" << true;
    QTest::newRow("1 fraction: 644 inside") << 1 << 8990 << QPoint(644, 400) << "shown" << true;
    // A point on a button counts as refused only while the settings window is shown. Hidden or
    // closed, it passes.
    QTest::newRow("1 inside, hidden") << 1 << 8985 << QPoint(630, 400) << "hidden" << false;
    QTest::newRow("1 inside, closed") << 1 << 8985 << QPoint(630, 400) << "closed" << false;

    // Blue button: 599 + 15 = 614 to 644 in x, and 360 + 69 = 429 to 459 in y. At 8990 it starts
    // at 614.33, so 614 falls outside.
    QTest::newRow("2 inside") << 2 << 8985 << QPoint(630, 440) << "shown" << true;
    QTest::newRow("2 left edge") << 2 << 8985 << QPoint(614, 440) << "shown" << true;
    QTest::newRow("2 left -1") << 2 << 8985 << QPoint(613, 440) << "shown" << false;
    QTest::newRow("2 right edge") << 2 << 8985 << QPoint(644, 440) << "shown" << true;
    QTest::newRow("2 right +1") << 2 << 8985 << QPoint(645, 440) << "shown" << false;
    QTest::newRow("2 top edge") << 2 << 8985 << QPoint(630, 429) << "shown" << true;
    QTest::newRow("2 top -1") << 2 << 8985 << QPoint(630, 428) << "shown" << false;
    QTest::newRow("2 bottom edge") << 2 << 8985 << QPoint(630, 459) << "shown" << true;
    QTest::newRow("2 bottom +1") << 2 << 8985 << QPoint(630, 460) << "shown" << false;
    QTest::newRow("2 on the red button") << 2 << 8985 << QPoint(630, 400) << "shown" << false;
    QTest::newRow("2 fraction: 614 outside") << 2 << 8990 << QPoint(614, 440) << "shown" << false;
    QTest::newRow("2 inside, hidden") << 2 << 8985 << QPoint(630, 440) << "hidden" << false;
    QTest::newRow("2 inside, closed") << 2 << 8985 << QPoint(630, 440) << "closed" << false;
}

// Only the point under test is placed; the other stays at 5, 5. The window is moved in twips to
// the row's left and to 5400 twips down (360 px). Each check returns its verdict and shows its own
// notice only when it refuses, and the other check stays false.
void TestAutotalk::pointChecks() {
    QFETCH(int, which);
    QFETCH(int, left);
    QFETCH(QPoint, point);
    QFETCH(QString, settings);
    QFETCH(bool, refused);
    Harness h;
    h.startToPanel();
    store::Store& s = h.prog->store;
    // The other point lies far away and is always accepted.
    s.Point1X = s.Point2X = 5;
    s.Point1Y = s.Point2Y = 5;
    (which == 1 ? s.Point1X : s.Point2X) = point.x();
    (which == 1 ? s.Point1Y : s.Point2Y) = point.y();
    if (settings == QLatin1String("closed")) {
        // Loaded by the check itself, beside the panel, but not shown.
        QVERIFY(!h.prog->Tsz.Loaded());
    } else {
        h.prog->Tsz().Move(left, 5400);
        if (settings == QLatin1String("shown")) h.prog->Tsz.Show();
    }
    TszForm& t = h.prog->Tsz();
    QCOMPARE(t.Left(), left);
    // IF_Ero1 checks point 1 and IF_Ero2 point 2.
    QCOMPARE(which == 1 ? t.IF_Ero1() : t.IF_Ero2(), refused);
    QCOMPARE(which == 2 ? t.IF_Ero1() : t.IF_Ero2(), false);
    QCOMPARE((which == 1 ? t.ImEro1 : t.ImEro2)->Visible(), refused);
    QVERIFY(!(which == 1 ? t.ImEro2 : t.ImEro1)->Visible());
}

// Each point is put on the screen centre of its own crosshair button. The test button then runs
// both checks: both notices show, the timer never starts and nothing is clicked.
void TestAutotalk::bothChecksRefuseAtOnce() {
    Harness h;
    h.startToPanel();
    pressSettings(h);
    h.prog->zHlp->An_MouseDown(3);
    TszForm& t = h.prog->Tsz();
    store::Store& s = h.prog->store;
    // Centres on screen, from buttonOnScreen's twip-to-pixel shift.
    const QPoint p1 = buttonOnScreen(t, 2).center();
    const QPoint p2 = buttonOnScreen(t, 3).center();
    s.Point1X = p1.x();
    s.Point1Y = p1.y();
    s.Point2X = p2.x();
    s.Point2Y = p2.y();
    t.An_MouseDown(4);
    QVERIFY(t.ImEro1->Visible());
    QVERIFY(t.ImEro2->Visible());
    QVERIFY(!t.TimCs->Enabled());
    // A move over the background takes both away.
    t.Form_MouseMove();
    QVERIFY(!t.ImEro1->Visible());
    QVERIFY(!t.ImEro2->Visible());
    QCOMPARE(h.desk.count("leftClick"), 0);
}

// ------------------------------------------------------------------ test send

void TestAutotalk::testSend_data() {
    // Points 1 and 2 at 100, 200 and 300, 400; the pointer at 50, 60 when
    // the first step runs, moved by the test afterwards.
    QTest::addColumn<QList<int>>("pressAfterTick"); // test button pressed again after these ticks
    QTest::addColumn<bool>("noticeBefore");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QList<QPoint>>("clicks");
    QTest::addColumn<int>("pastes");
    QTest::addColumn<QPoint>("cursorEnd");

    // A full test takes four 500 ms ticks: click point 1, paste, click point 2, then put the
    // pointer back and stop. Pressing again restarts at step 1 and reads the pointer again.
    // Pressed after step 2, it took 2 + 4 = 6 ticks with two pastes, and the pointer is restored
    // to p1, where the restart found it.
    const QPoint p1(100, 200), p2(300, 400), start(50, 60);
    QTest::newRow("one test") << QList<int>{} << false << 4 << QList<QPoint>{p1, p2} << 1 << start;
    QTest::newRow("notice from before is hidden")
        << QList<int>{} << true << 4 << QList<QPoint>{p1, p2} << 1 << start;
    QTest::newRow("pressed again after step 2")
        << QList<int>{2} << false << 6 << QList<QPoint>{p1, p1, p2} << 2 << p1;
    QTest::newRow("pressed again after step 1")
        << QList<int>{1} << false << 5 << QList<QPoint>{p1, p1, p2} << 1 << p1;
    // Pressed after step 3 it took 3 + 4 = 7 ticks, with both clicks twice. The restart found the
    // pointer on p2, so that is where it ends.
    QTest::newRow("pressed again after step 3")
        << QList<int>{3} << false << 7 << QList<QPoint>{p1, p2, p1, p2} << 2 << p2;
}

void TestAutotalk::testSend() {
    QFETCH(QList<int>, pressAfterTick);
    QFETCH(bool, noticeBefore);
    QFETCH(int, ticks);
    QFETCH(QList<QPoint>, clicks);
    QFETCH(int, pastes);
    QFETCH(QPoint, cursorEnd);
    Harness h;
    TszForm& t = openSettingsWithPoints(h);
    Tuo3Form& marker = h.prog->Tuo3();
    if (noticeBefore) {
        t.ImEro1->show();
        t.ImEro2->show();
    }
    // The pointer is at 7, 7 at the press but at 50, 60 when the first tick runs. The expected end
    // at 50, 60 shows that the pointer is read at step 1, not at the press.
    h.desk.placeCursor({7, 7});
    // Calls from the setup are dropped, so counts and times cover only the test send, with time 0
    // at the press.
    h.desk.clear();
    h.desk.setNow(0);

    t.An_MouseDown(4);
    // The press only starts the timer at step 1; the clicking happens in the ticks.
    QVERIFY(t.TimCs->Enabled());
    QCOMPARE(h.prog->sending.SendStep, 1);
    QCOMPARE(h.desk.count("leftClick"), 0); // the first step comes 500 ms later

    h.desk.placeCursor({50, 60});
    for (int i = 1; i <= ticks; ++i) {
        QVERIFY2(t.TimCs->Enabled(), qPrintable(QStringLiteral("tick %1").arg(i)));
        tickTest(h);
        if (pressAfterTick.contains(i)) t.An_MouseDown(4);
        // The marker's top-left is put on the point about to be clicked: 100, 200 at tick 1, then
        // 300, 400 at tick 3. It is 25 x 25. This is checked only in runs without a second press.
        if (i == 1 && pressAfterTick.isEmpty()) {
            QVERIFY(marker.isVisible());
            QCOMPARE(marker.geometry(), QRect(100, 200, 25, 25));
        }
        if (i == 3 && pressAfterTick.isEmpty()) {
            QVERIFY(marker.isVisible());
            QCOMPARE(marker.geometry(), QRect(300, 400, 25, 25));
        }
    }
    // After the last tick the sequence has stopped its own timer.
    QVERIFY(!t.TimCs->Enabled());
    tickTest(h); // a stopped timer does nothing more

    QCOMPARE(h.desk.clicks(), clicks);
    const auto sent = h.desk.pastes();
    QCOMPARE(sent.size(), pastes);
    for (const auto& p : sent)
        QCOMPARE(p.text, QStringLiteral("您好！"));
    // After the run the clipboard still holds the pasted phrase.
    QCOMPARE(h.desk.clipboardText(), QStringLiteral("您好！"));
    QCOMPARE(h.desk.cursor(), cursorEnd);
    // The marker is hidden at the end, and so are notices shown before the press (row 2).
    QVERIFY(!marker.isVisible());
    QVERIFY(!t.ImEro1->Visible());
    QVERIFY(!t.ImEro2->Visible());

    // Every click comes after a sync, so it lands after our windows moved.
    const auto& calls = h.desk.calls();
    for (qsizetype i = 0; i < calls.size(); ++i)
        if (calls[i].what == QLatin1String("leftClick"))
            QCOMPARE(calls[i - 1].what, QStringLiteral("sync"));
    if (pressAfterTick.isEmpty()) {
        // Clicks at 0.5 s and 1.5 s, the paste at 1.0 s.
        QStringList clickTimes;
        for (const auto& c : calls)
            if (c.what == QLatin1String("leftClick")) clickTimes << QString::number(c.time);
        // With ticks every 500 ms from time 0, the clicks fall on ticks 1 and 3 and the paste on
        // tick 2.
        QCOMPARE(clickTimes, (QStringList{"500", "1500"}));
        QCOMPARE(sent.first().time, 1000);
    }
}

// Taking the point right where the pointer sits on the red button puts point 1 on the settings
// window's own button. The test is then refused before any pointer move, click or paste, even over
// five more ticks.
void TestAutotalk::refusedPointStopsTestBeforeAnyClick() {
    Harness h;
    h.startToPanel();
    pressSettings(h);
    h.prog->zHlp->An_MouseDown(3);
    TszForm& t = h.prog->Tsz();
    // Red crosshair pressed and clicked at once: the point is on its own button.
    const QPoint onButton = buttonOnScreen(t, 2).center();
    h.desk.placeCursor(onButton);
    t.An_MouseDown(2);
    h.prog->Tuo1->Form_MouseDown();
    // Setup calls are dropped so that the counts below cover only the refused test.
    h.desk.clear();

    t.An_MouseDown(4);
    QVERIFY(t.ImEro1->Visible());
    QVERIFY(!t.ImEro2->Visible());
    QVERIFY(!t.TimCs->Enabled());
    for (int i = 0; i < 5; ++i)
        tickTest(h);
    QCOMPARE(h.desk.count("leftClick"), 0);
    QCOMPARE(h.desk.count("sendCtrlV"), 0);
    QCOMPARE(h.desk.count("setCursorPos"), 0);

    // The same point passes once the settings window is hidden.
    h.prog->zHlp->An_MouseDown(2);
    QVERIFY(!t.IF_Ero1());
}

// One tick runs (click point 1). Hiding the settings window through "off" keeps it loaded, and
// three more ticks finish the paste and the second click.
void TestAutotalk::testKeepsRunningWhileHidden() {
    Harness h;
    TszForm& t = openSettingsWithPoints(h);
    t.An_MouseDown(4);
    tickTest(h);
    h.prog->zHlp->An_MouseDown(2); // hides the settings window only
    QVERIFY(h.prog->Tsz.Loaded());
    for (int i = 0; i < 3; ++i)
        tickTest(h);
    QCOMPARE(h.desk.clicks(), (QList<QPoint>{{100, 200}, {300, 400}}));
    QCOMPARE(h.desk.count("sendCtrlV"), 1);
}

// The marker is loaded at start but hidden, at 0, 0, 25 x 25. It passes input through, so a click
// on the marked point reaches the window beneath.
void TestAutotalk::markerLetsTheClickThrough() {
    Harness h;
    h.startToPanel();
    Tuo3Form& marker = h.prog->Tuo3();
    QVERIFY(!marker.isVisible());
    QCOMPARE(marker.geometry(), QRect(0, 0, 25, 25));
    QVERIFY(marker.Keyed());
    QVERIFY(marker.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(marker.windowFlags() & Qt::WindowTransparentForInput);
}

// With point 1 on the panel's text, the test stops before any click or paste. With point 2 there,
// point 1 at 100, 200 is clicked and pasted into, and then the sequence stops. Either way the
// pointer is restored, the marker is hidden and one notice is given.
void TestAutotalk::testSendNeverClicksOwnWindow_data() {
    QTest::addColumn<int>("point"); // the point put on the panel's first phrase
    QTest::addColumn<QList<QPoint>>("clicks");
    QTest::addColumn<int>("pastes");
    QTest::newRow("input box") << 1 << QList<QPoint>{} << 0;
    QTest::newRow("send button") << 2 << QList<QPoint>{{100, 200}} << 1;
}

void TestAutotalk::testSendNeverClicksOwnWindow() {
    QFETCH(int, point);
    QFETCH(QList<QPoint>, clicks);
    QFETCH(int, pastes);
    Harness h;
    TszForm& t = openSettingsWithPoints(h);
    h.prog->bl().An_MouseDown(1);      // set 1 shown
    QCoreApplication::processEvents(); // and the panel's shape built with it
    // The first row of set 1 with a caption; its centre must lie on one of the program's own
    // windows.
    int k = 1;
    while (h.prog->bl().L1(k).Caption().isEmpty())
        ++k;
    forms::Label& row = h.prog->bl().L1(k);
    QVERIFY(h.desk.ownWindowAt(row.mapToGlobal(row.rect().center()).x(),
                               row.mapToGlobal(row.rect().center()).y()));
    const QPoint onRow = row.mapToGlobal(row.rect().center());
    store::Store& s = h.prog->store;
    (point == 1 ? s.Point1X : s.Point2X) = onRow.x();
    (point == 1 ? s.Point1Y : s.Point2Y) = onRow.y();
    // The pointer is placed here so the restore to 50, 60 can be checked.
    h.desk.placeCursor({50, 60});
    h.desk.clear();

    t.An_MouseDown(4);
    for (int i = 0; i < 6; ++i)
        tickTest(h);
    QVERIFY(!t.TimCs->Enabled());
    QCOMPARE(h.desk.clicks(), clicks);
    QCOMPARE(h.desk.pastes().size(), pastes);
    QCOMPARE(h.desk.cursor(), QPoint(50, 60));
    QVERIFY(!h.prog->Tuo3().isVisible());
    // Exactly one notice is expected, with the stop message.
    QCOMPARE(h.notices.size(), 1);
    QVERIFY(h.notices.first().contains(QStringLiteral("test send was stopped")));
}

// ------------------------------------------------------------------ write failure

void TestAutotalk::unwritableMouseFile_data() {
    // Each action writes to Mouse.dat after it has been turned into a directory.
    QTest::addColumn<QString>("action"); // "on", "off", "cross1", "cross2"
    QTest::newRow("automatic talk on") << "on";
    QTest::newRow("automatic talk off") << "off";
    QTest::newRow("input-box point") << "cross1";
    QTest::newRow("send-button point") << "cross2";
}

// A directory with the file's name makes every write fail. Each action must keep its value in
// memory and report exactly one error naming the file, and the directory must remain.
void TestAutotalk::unwritableMouseFile() {
    QFETCH(QString, action);
    Harness h;
    writeFile(mousePath(h), mouseFile(11, 22, 33, 44, 1));
    h.startToPanel();
    pressSettings(h);
    // The cross cases need the settings window, loaded by "on" while the file can still be
    // written. The only error therefore comes from taking the point.
    if (action.startsWith(QLatin1String("cross"))) h.prog->zHlp->An_MouseDown(3);
    // The file becomes something that cannot be written.
    QVERIFY(QFile::remove(mousePath(h)));
    QVERIFY(QDir().mkdir(mousePath(h)));
    QVERIFY(h.errors.isEmpty());

    store::Store& s = h.prog->store;
    ZHlpForm& m = h.prog->zHlp();
    if (action == QLatin1String("on")) {
        m.An_MouseDown(3);
        QCOMPARE(s.SendMode, 2); // holds for this run
        QCOMPARE(m.AnXs->geometry(), QRect(97, 49, 20, 19));
        QVERIFY(h.prog->Tsz->isVisible());
    } else if (action == QLatin1String("off")) {
        // The file holds mode 1, so memory is set to 2 first; "off" then has a change to store.
        s.SendMode = 2;
        m.An_MouseDown(2);
        QCOMPARE(s.SendMode, 1);
    } else {
        const int which = action == QLatin1String("cross1") ? 1 : 2;
        h.desk.placeCursor({321, 234});
        h.prog->Tsz->An_MouseDown(which == 1 ? 2 : 3);
        TuoForm* cross = which == 1 ? static_cast<TuoForm*>(h.prog->Tuo1.get())
                                    : static_cast<TuoForm*>(h.prog->Tuo2.get());
        QVERIFY(cross);
        // A QPointer, because the label may be deleted along with the crosshair.
        QPointer<forms::Image> label = cross->ImTs;
        // With the write failing, the crosshair is removed at once: no label and no TimEnd second.
        // The point is still taken into memory.
        cross->Form_MouseDown();
        // No "ok" for a point that is not kept; the window goes away.
        QVERIFY(label.isNull() || !label->Visible());
        QVERIFY(!cross->isVisible());
        QVERIFY(!h.prog->Tuo1.Loaded());
        QVERIFY(!h.prog->Tuo2.Loaded());
        Harness::flush();
        QCOMPARE(QPoint(s.Point1X, s.Point1Y), which == 1 ? QPoint(321, 234) : QPoint(11, 22));
        QCOMPARE(QPoint(s.Point2X, s.Point2Y), which == 2 ? QPoint(321, 234) : QPoint(33, 44));
        // The point in memory is the one the checks and the test use.
        h.desk.clear();
        // Four ticks run a full test. The click for the point under test comes first for point 1
        // and second for point 2, hence at(which - 1).
        h.prog->Tsz->An_MouseDown(4);
        for (int i = 0; i < 4; ++i)
            tickTest(h);
        QCOMPARE(h.desk.clicks().at(which - 1), QPoint(321, 234));
    }
    QCOMPARE(h.errors.size(), 1);
    QVERIFY2(h.errors[0].contains(QStringLiteral("Mouse.dat")), qPrintable(h.errors[0]));
    QVERIFY2(h.errors[0].contains(QStringLiteral("not be saved")), qPrintable(h.errors[0]));
    QVERIFY(QFileInfo(mousePath(h)).isDir());
}

// Creates the application object and runs every test slot of TestAutotalk in order.
QTEST_MAIN(TestAutotalk)
#include "tst_autotalk.moc"
