// Target points that follow the chat window: the corner arithmetic, finding
// the window again in a fake window list, the file that keeps the windows,
// and the automatic send and test send on top of them with every fallback.
#include "autotalk/tsz.h"
#include "autotalk/tuo.h"
#include "autotalk/tuo3.h"
#include "follow/chatwindow.h"
#include "integration/tray.h"
#include "panel/bl.h"
#include "support/harness.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

using namespace rd;
using namespace rd::follow;
using rd::test::Harness;
using rd::test::readFile;

namespace {

// The class of the chat windows and anchors here; chooseWindow passes over any window whose class
// differs from the anchor's, as the editor rows show.
const QString ChatClass = QStringLiteral("chat.Chat");

// Builds one entry of a fake window list. Minimised windows and the program's own windows are the
// two kinds that both chooseWindow and windowAt skip.
TopWindow window(quint64 id, const QString& cls, const QString& title, QRect client,
                 bool minimised = false, bool own = false) {
    TopWindow w;
    w.id = id;
    w.windowClass = cls;
    w.title = title;
    w.client = client;
    // A title bar of 20 and borders of 2, as a window manager draws them.
    w.frame = client.adjusted(-2, -20, 2, 2);
    w.minimised = minimised;
    w.own = own;
    return w;
}

// The chat window of the integration tests, its input box near its
// bottom-left corner and its send button near its bottom-right one.
constexpr QRect ChatAt{100, 100, 800, 600};
constexpr QPoint InputAt{160, 660};  // 60 from the left, 40 from the bottom
constexpr QPoint ButtonAt{860, 680}; // 40 from the right, 20 from the bottom

// Keeps the input box's offsets from the left and bottom edges, so ChatAt gives back InputAt:
// 100+60=160 and 100+600-40=660.
QPoint inputIn(QRect r) {
    return {r.x() + 60, r.y() + r.height() - 40};
}
// The right and bottom edges are x+width and y+height, one past the last pixel, so ChatAt gives
// 100+800-40=860 and 100+600-20=680, which is ButtonAt.
QPoint buttonIn(QRect r) {
    return {r.x() + r.width() - 40, r.y() + r.height() - 20};
}

} // namespace

class TestFollow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cornerArithmetic_data();
    void cornerArithmetic();
    void chooseWindow_data();
    void chooseWindow();
    void topmostAtPoint();
    void fileRoundTrip();
    void damagedFile_data();
    void damagedFile();
    void calibrationRemembersTheWindow();
    void calibrationHint_data();
    void calibrationHint();
    void sendFollowsOrFallsBack_data();
    void sendFollowsOrFallsBack();
    void coveredWindow_data();
    void coveredWindow();
    void testSendFollows();
    void settingFile();
    void trayToggle();
};

// ---------------------------------------------------------- arithmetic

void TestFollow::cornerArithmetic_data() {
    QTest::addColumn<QRect>("before");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QRect>("after");
    QTest::addColumn<QPoint>("expected"); // (-1, -1): falls outside
    // What farFromCorners must report for the anchor taken on before. It is true only in rows
    // whose horizontal offset is 400 or 560, and false where every offset is 60 or less.
    QTest::addColumn<bool>("far");

    const QRect r(100, 100, 800, 600); // right edge at x 900, bottom at y 700
    QTest::newRow("unmoved") << r << QPoint(160, 660) << r << QPoint(160, 660) << false;
    // (160,660) is 60 from the left and 700-660=40 from the bottom, so after the move it lands at
    // 300+60=360 and 40+600-40=600.
    QTest::newRow("moved") << r << QPoint(160, 660) << QRect(300, 40, 800, 600) << QPoint(360, 600)
                           << false;
    QTest::newRow("near top-left, larger")
        << r << QPoint(130, 150) << QRect(100, 100, 1200, 900) << QPoint(130, 150) << false;
    // 850 is 50 from the right edge at 900, so it lands at 100+1200-50=1250; its y, 20 from the
    // top, stays 120.
    QTest::newRow("near top-right, larger")
        << r << QPoint(850, 120) << QRect(100, 100, 1200, 900) << QPoint(1250, 120) << false;
    // 690 is 10 above the bottom edge at 700, so in the smaller window it becomes 100+300-10=390.
    QTest::newRow("near bottom-left, smaller")
        << r << QPoint(120, 690) << QRect(100, 100, 400, 300) << QPoint(120, 390) << false;
    QTest::newRow("near bottom-right, smaller and moved")
        << r << QPoint(860, 680) << QRect(0, 0, 400, 300) << QPoint(360, 280) << false;
    QTest::newRow("first pixel stays first")
        << r << QPoint(100, 100) << QRect(5, 6, 50, 50) << QPoint(5, 6) << false;
    // 899 and 699 are each 1 from the right and bottom edges, giving 5+50-1=54 and 6+50-1=55.
    QTest::newRow("last pixel stays last")
        << r << QPoint(899, 699) << QRect(5, 6, 50, 50) << QPoint(54, 55) << false;
    // 500 is 400 from both side edges and 400 is 300 from both top and bottom. Each tie goes to
    // the left and top edge, so it lands at (400,300).
    QTest::newRow("exact middle counts from the left and top")
        << r << QPoint(500, 400) << QRect(0, 0, 1000, 1000) << QPoint(400, 300) << true;
    // 560 from the left beats 840 from the right, so the left offset is kept, and 560 still fits a
    // window 900 wide.
    QTest::newRow("middle of a wide input box, window narrower")
        << QRect(0, 0, 1400, 800) << QPoint(560, 760) << QRect(0, 0, 900, 800) << QPoint(560, 760)
        << true;
    // The kept left offset of 560 does not fit in a width of 500, so no point is placed.
    QTest::newRow("middle of a wide input box, window shrunk below the offset")
        << QRect(0, 0, 1400, 800) << QPoint(560, 760) << QRect(0, 0, 500, 800) << QPoint(-1, -1)
        << true;
    // 60 from the left exceeds the new width of 50, and 40 from the bottom exceeds the height of
    // 30.
    QTest::newRow("shrunk below both offsets")
        << r << QPoint(160, 660) << QRect(100, 100, 50, 30) << QPoint(-1, -1) << false;
}

void TestFollow::cornerArithmetic() {
    QFETCH(QRect, before);
    QFETCH(QPoint, point);
    QFETCH(QRect, after);
    QFETCH(QPoint, expected);
    QFETCH(bool, far);
    // The offsets are measured on a window whose client rect is before. Only the rect and the
    // point matter to the arithmetic.
    const Anchor a = anchorFor(point, window(1, ChatClass, {}, before));
    // The clicked point is kept as it was next to the offsets, for use when no window can be
    // followed.
    QCOMPARE(a.fixed, point);
    QCOMPARE(farFromCorners(a), far);
    // An empty optional means the point falls outside the window after the change.
    const std::optional<QPoint> p = place(a, after);
    if (expected == QPoint(-1, -1)) {
        QVERIFY2(!p, qPrintable(QStringLiteral("placed at %1,%2").arg(p->x()).arg(p->y())));
    } else {
        QVERIFY(p);
        QCOMPARE(*p, expected);
    }
}

// ------------------------------------------------------- window choice

void TestFollow::chooseWindow_data() {
    // The anchor: class chat.Chat, title "客服 - 小王".
    QTest::addColumn<QList<TopWindow>>("windows"); // topmost first
    // 0 means no window is active.
    QTest::addColumn<quint64>("active");
    QTest::addColumn<quint64>("expected"); // 0: none

    const QString title = QStringLiteral("客服 - 小王");
    const QRect r(0, 0, 500, 400);
    // Same title as the anchor but another class, so the title alone never makes it chosen.
    const TopWindow editor = window(5, QStringLiteral("editor.Editor"), title, r);
    const TopWindow chatA = window(10, ChatClass, QStringLiteral("客服 - 小李"), r);
    const TopWindow chatB = window(11, ChatClass, title, r);

    QTest::newRow("the only window of its class")
        << QList<TopWindow>{editor, chatB} << quint64(5) << quint64(11);
    QTest::newRow("none of its class") << QList<TopWindow>{editor} << quint64(5) << quint64(0);
    QTest::newRow("empty desktop") << QList<TopWindow>{} << quint64(0) << quint64(0);
    // A matching title wins over stacking order: chatB lies below chatA and is still chosen.
    QTest::newRow("two of its class: the same title, though lower")
        << QList<TopWindow>{editor, chatA, chatB} << quint64(5) << quint64(11);
    QTest::newRow("two of its class, no title matches: the topmost")
        << QList<TopWindow>{window(12, ChatClass, QStringLiteral("x"), r), editor, chatA}
        << quint64(0) << quint64(12);
    // chatA is active and of the anchor's class, so it beats chatB, even though chatB has the
    // matching title and is topmost.
    QTest::newRow("the active window of its class before the same title")
        << QList<TopWindow>{chatB, chatA} << quint64(10) << quint64(10);
    QTest::newRow("an active window of another class is passed over")
        << QList<TopWindow>{editor, chatA, chatB} << quint64(5) << quint64(11);
    // The minimised window with the matching title is skipped, which leaves chatA despite its
    // other title.
    QTest::newRow("a minimised window is never chosen")
        << QList<TopWindow>{window(11, ChatClass, title, r, true), chatA} << quint64(0)
        << quint64(10);
    QTest::newRow("only minimised ones")
        << QList<TopWindow>{window(11, ChatClass, title, r, true)} << quint64(11) << quint64(0);
    QTest::newRow("this program's own windows are never chosen")
        << QList<TopWindow>{window(20, ChatClass, title, r, false, true)} << quint64(20)
        << quint64(0);
}

void TestFollow::chooseWindow() {
    QFETCH(QList<TopWindow>, windows);
    QFETCH(quint64, active);
    QFETCH(quint64, expected);
    // The anchor's own window id 1 is in none of the lists, so only class, title, activity, state
    // and order decide.
    const Anchor a = anchorFor(
        {10, 10}, window(1, ChatClass, QStringLiteral("客服 - 小王"), QRect(0, 0, 500, 400)));
    // The windows, the active id and one screen of 1920 by 1080.
    const WindowList list{windows, active, {QRect(0, 0, 1920, 1080)}};
    const int i = follow::chooseWindow(a, list);
    // chooseWindow returns an index into the list, or a negative value when no window fits. Here
    // it is turned into an id for the comparison.
    QCOMPARE(i < 0 ? quint64(0) : windows.at(i).id, expected);
}

void TestFollow::topmostAtPoint() {
    // The list runs topmost first. windowAt returns an index into it, or -1.
    const WindowList list{
        {window(1, QStringLiteral("own.Own"), {}, QRect(0, 0, 100, 100), false, true),
         window(2, QStringLiteral("min.Min"), {}, QRect(0, 0, 100, 100), true),
         window(3, QStringLiteral("a.A"), {}, QRect(50, 50, 100, 100)),
         window(4, QStringLiteral("b.B"), {}, QRect(0, 0, 300, 300))},
        0,
        {}};
    // The own window (index 0) and the minimised one (index 1) both cover (10,10) and are skipped.
    // Window a's frame starts at (48,30), so index 3, window b, is found.
    QCOMPARE(windowAt({10, 10}, list), 3);
    // (60,60) lies inside a's client rect, and a is above b, so index 2.
    QCOMPARE(windowAt({60, 60}, list), 2);
    // The frame counts: a title bar covers what lies under it.
    QCOMPARE(windowAt({60, 35}, list), 2);
    // b's frame ends at x 302, so no window lies at (400,400).
    QCOMPARE(windowAt({400, 400}, list), -1);
}

// ---------------------------------------------------------------- file

void TestFollow::fileRoundTrip() {
    Anchors in;
    // A title with a line break in it, which the file must keep on one line.
    in.point[0] = anchorFor({160, 660}, window(1, ChatClass, QStringLiteral("在线客服\n第二行"),
                                               QRect(100, 100, 800, 600)));
    // A negative point, a window reaching left of the screen, a class with spaces and an empty
    // title must all come back unchanged.
    in.point[1] = anchorFor(
        {-20, 5}, window(2, QStringLiteral("a b.A B"), QString(), QRect(-100, 0, 90, 40)));
    const QByteArray text = serialize(in);
    QVERIFY(text.startsWith("Replydeck chat windows 1\n"));
    QVERIFY(!text.contains("在线客服\n")); // one line per title
    const Anchors out = parse(text);
    QVERIFY(out.point[0] && out.point[1]);
    // The line break comes back as a single space.
    QCOMPARE(out.point[0]->title, QStringLiteral("在线客服 第二行"));
    QVERIFY(*out.point[1] == *in.point[1]);
    // Apart from that title, the first anchor compares equal to the one that went in.
    Anchor first = *in.point[0];
    first.title = out.point[0]->title;
    QVERIFY(*out.point[0] == first);

    // One point only.
    Anchors one;
    // With only point 2 set, point 1 stays empty after the round trip.
    one.point[1] = in.point[1];
    const Anchors back = parse(serialize(one));
    QVERIFY(!back.point[0]);
    QVERIFY(back.point[1] && *back.point[1] == *in.point[1]);

    QTemporaryDir dir;
    // A missing file loads as no points at all.
    QVERIFY(!load(dir.filePath(QStringLiteral("missing.txt"))).point[0]);
    const QString path = dir.filePath(QStringLiteral("ChatWindow.txt"));
    store::Error err;
    QVERIFY(save(path, in, &err));
    // The saved file holds exactly the bytes that serialize produced.
    QCOMPARE(readFile(path), text);
    QVERIFY(load(path).point[1]);
    // Hidden files are listed too, so any file written along the way would show up here. Only the
    // target file may remain.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("ChatWindow.txt")});
}

void TestFollow::damagedFile_data() {
    QTest::addColumn<QByteArray>("text");
    // The well-formed file: a header, the point number, the clicked point, the class, the title,
    // the client rect and the edges with offsets, each line ending in a newline.
    const QByteArray good = "Replydeck chat windows 1\npoint 1\nat 160 660\nclass chat.Chat\n"
                            "title t\nclient 100 100 800 600\nedge left 60 bottom 40\n";
    // Checked first, so each row below is known to fail on its one change alone.
    QVERIFY(parse(good).point[0]); // the rows below differ from it in one thing
    // Returns a copy of the good text with every occurrence of from replaced by to.
    auto with = [&](const char* from, const char* to) {
        QByteArray t = good;
        return t.replace(from, to);
    };
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("other header") << with("windows 1", "windows 2");
    // Dropping the last 10 bytes cuts into the edge line.
    QTest::newRow("cut short") << good.left(good.size() - 10);
    QTest::newRow("no final newline") << good.chopped(1);
    QTest::newRow("bad number") << with("at 160 660", "at 160 6x0");
    QTest::newRow("missing number") << with("at 160 660", "at 160");
    QTest::newRow("unknown edge") << with("edge left", "edge middle");
    QTest::newRow("negative distance") << with("left 60", "left -60");
    // A width of 0 makes an empty client rect.
    QTest::newRow("empty window") << with("800 600", "0 600");
    QTest::newRow("no class") << with("class chat.Chat", "class");
    QTest::newRow("lines out of order")
        << with("at 160 660\nclass chat.Chat", "class chat.Chat\nat 160 660");
    QTest::newRow("point 3") << with("point 1", "point 3");
    // Appends a second copy of the point 1 block after the whole file.
    QTest::newRow("point twice") << good + good.mid(good.indexOf("point"));
    // The explicit length of 10 keeps the embedded zero byte and everything after it.
    QTest::newRow("binary") << QByteArray("\x00\xff\x10garbage", 10);
}

void TestFollow::damagedFile() {
    QFETCH(QByteArray, text);
    const Anchors a = parse(text);
    // Any single defect leaves both points empty, so the whole file is rejected, not only the bad
    // point.
    QVERIFY(!a.point[0] && !a.point[1]);
}

// ------------------------------------------------- calibration and send

namespace {

// A panel in send mode 2 with the chat window on a fake desktop. The points
// are calibrated with the crosshairs on that window.
struct Desk {
    Harness h;
    BlForm* bl = nullptr;

    Desk() {
        h.desk.setScreen(1920, 1080);
        // The chat window is on the desktop before the program starts.
        showChat(ChatAt);
        h.startToPanel();
        // Send mode 2 is set in the store directly after the start.
        h.prog->store.SendMode = 2;
        bl = &h.prog->bl();
    }

    // The chat window, with an unrelated window below it.
    void showChat(QRect client, const QString& title = QStringLiteral("客服工作台")) {
        // The chat window comes first, so it is topmost, and it is active. The terminal's frame
        // ends at y 1052, which leaves a strip no window covers at the bottom of the screen.
        h.desk.setWindows({{window(0x400001, ChatClass, title, client),
                            window(0x500001, QStringLiteral("term.Term"), QStringLiteral("shell"),
                                   QRect(0, 0, 1920, 1050))},
                           0x400001,
                           {}});
    }

    void calibrate(int k, QPoint at) {
        // Point 1 passes 2 and point 2 passes 3.
        h.prog->Tsz().An_MouseDown(k == 1 ? 2 : 3);
        // The cursor is placed before the tick and the press, so both see the calibration point.
        h.desk.placeCursor(at);
        TuoForm* cross = k == 1 ? static_cast<TuoForm*>(h.prog->Tuo1.get())
                                : static_cast<TuoForm*>(h.prog->Tuo2.get());
        cross->Tim_Timer();
        // The cross itself lies under the pointer, as on a real desktop.
        h.desk.windows().windows.prepend(
            window(0x900000 + k, QStringLiteral("replydeck.replydeck"), QStringLiteral("cross"),
                   QRect(at.x() - 12, at.y() - 12, 135, 25), false, true));
        cross->Form_MouseDown();
        h.desk.windows().windows.removeFirst();
        cross->TimEnd_Timer();
        // Lets queued events run before the test checks the results.
        Harness::flush();
    }

    void calibrateBoth() {
        calibrate(1, InputAt);
        calibrate(2, ButtonAt);
        // After both points are set, Tsz is unloaded before any send.
        h.prog->Tsz.Unload();
        Harness::flush();
    }

    // A phrase pressed, then the send's four ticks.
    void send() {
        // Clears the recorded calls, so each check sees only this send's calls.
        h.desk.clear();
        bl->SendPhrase(QStringLiteral("亲，在的"), 0, 0);
        // At most four half-second ticks. The loop stops as soon as Tim2 is disabled.
        for (int i = 0; i < 4 && bl->Tim2->Enabled(); ++i) {
            h.desk.advance(500);
            bl->Tim2_Timer();
        }
    }
};

} // namespace

void TestFollow::calibrationRemembersTheWindow() {
    Desk d;
    d.calibrate(1, InputAt);
    // The anchors are saved under ChatWindow.txt in the program's directory.
    const QString path = d.h.dir.file(QStringLiteral("ChatWindow.txt"));
    Anchors a = load(path);
    QVERIFY(a.point[0]);
    QVERIFY(!a.point[1]);
    QCOMPARE(a.point[0]->fixed, InputAt);
    QCOMPARE(a.point[0]->windowClass, ChatClass);
    QCOMPARE(a.point[0]->title, QStringLiteral("客服工作台"));
    QCOMPARE(a.point[0]->client, ChatAt);
    // InputAt is 60 from the left against 740 from the right, and 40 from the bottom against 560
    // from the top.
    QVERIFY(!a.point[0]->fromRight && a.point[0]->fromBottom);
    QCOMPARE(QPoint(a.point[0]->dx, a.point[0]->dy), QPoint(60, 40));

    // Point 2 leaves point 1's record as it was.
    const QByteArray before = readFile(path);
    d.calibrate(2, ButtonAt);
    a = load(path);
    QVERIFY(a.point[0] && a.point[1]);
    // Point 1's lines stay first and unchanged, byte for byte.
    QVERIFY(readFile(path).startsWith(before));
    // ButtonAt is 40 from the right and 20 from the bottom.
    QVERIFY(a.point[1]->fromRight && a.point[1]->fromBottom);

    // Recorded on the bare desktop: nothing to follow for that point.
    d.calibrate(2, QPoint(1900, 1070));
    a = load(path);
    QVERIFY(a.point[0]);
    QVERIFY(!a.point[1]);
    // The fixed point is still stored, and the calibration raises no notice.
    QCOMPARE(d.h.prog->store.Point2X, 1900);
    QVERIFY(d.h.notices.isEmpty());
}

void TestFollow::calibrationHint_data() {
    QTest::addColumn<int>("point");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("hint");
    QTest::newRow("input box near a corner") << 1 << InputAt << false;
    // (500,660) is 400 from both side edges of ChatAt, so it is far from the corners.
    QTest::newRow("input box in the middle of a wide window") << 1 << QPoint(500, 660) << true;
    QTest::newRow("button near a corner") << 2 << ButtonAt << false;
    // (600,400) is 300 from the right and 300 from both top and bottom.
    QTest::newRow("button far from the corners") << 2 << QPoint(600, 400) << true;
    // With no window under the point there is no anchor, and so no hint.
    QTest::newRow("no window under the point") << 1 << QPoint(1900, 1070) << false;
}

void TestFollow::calibrationHint() {
    QFETCH(int, point);
    QFETCH(QPoint, at);
    QFETCH(bool, hint);
    Desk d;
    d.calibrate(point, at);
    QCOMPARE(d.h.hints.size(), hint ? 1 : 0);
    // Only the wording of point 1's hint is checked: it must mention the send button.
    if (hint && point == 1) QVERIFY(d.h.hints.first().contains(QStringLiteral("send button")));
}

void TestFollow::sendFollowsOrFallsBack_data() {
    // Changes after calibrating both points on the chat window at ChatAt:
    // "chat X Y W H" (moved or resized), "close", "minimise", "title T",
    // "off" (followChatWindow false), "point1 X Y" (Mouse.dat's point 1
    // changed without the crosshair), "file TEXT" (the file replaced).
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QPoint>("click1");
    QTest::addColumn<QPoint>("click2");

    // For moved, inputIn gives (460,760) and buttonIn gives (1160,780).
    const QRect moved(400, 200, 800, 600);
    const QRect larger(50, 60, 1200, 900);
    const QRect smaller(300, 300, 400, 300);
    QTest::newRow("not moved: the recorded points") << QStringList{} << InputAt << ButtonAt;
    QTest::newRow("moved") << QStringList{"chat 400 200 800 600"} << inputIn(moved)
                           << buttonIn(moved);
    QTest::newRow("larger") << QStringList{"chat 50 60 1200 900"} << inputIn(larger)
                            << buttonIn(larger);
    QTest::newRow("smaller") << QStringList{"chat 300 300 400 300"} << inputIn(smaller)
                             << buttonIn(smaller);
    // Another title with the same class: the only chat window is still followed.
    QTest::newRow("another title, same class")
        << QStringList{"chat 400 200 800 600", "title x"} << inputIn(moved) << buttonIn(moved);
    QTest::newRow("closed: fixed points") << QStringList{"close"} << InputAt << ButtonAt;
    QTest::newRow("moved, then minimised: fixed points")
        << QStringList{"chat 400 200 800 600", "minimise"} << InputAt << ButtonAt;
    // 50 by 30 cannot hold point 1's offsets of 60 and 40. Both clicks fall back together, even
    // though point 2's offsets of 40 and 20 would fit.
    QTest::newRow("shrunk below the offsets: fixed points")
        << QStringList{"chat 400 200 50 30"} << InputAt << ButtonAt;
    QTest::newRow("following off: fixed points after a move")
        << QStringList{"chat 400 200 800 600", "off"} << InputAt << ButtonAt;
    // Once point 1 changes outside calibration, the button click also falls back to its stored
    // point, although the window moved.
    QTest::newRow("point 1 changed another way: fixed points")
        << QStringList{"chat 400 200 800 600", "point1 170 650"} << QPoint(170, 650) << ButtonAt;
    // A header and a bare point line fail to parse, as in damagedFile.
    QTest::newRow("damaged file: fixed points")
        << QStringList{"chat 400 200 800 600", "file Replydeck chat windows 1\npoint 1\n"}
        << InputAt << ButtonAt;
    QTest::newRow("missing file: fixed points")
        << QStringList{"chat 400 200 800 600", "file"} << InputAt << ButtonAt;
}

void TestFollow::sendFollowsOrFallsBack() {
    QFETCH(QStringList, changes);
    QFETCH(QPoint, click1);
    QFETCH(QPoint, click2);
    Desk d;
    d.calibrateBoth();
    // wins[0] is the chat window, because showChat puts it first.
    QVector<TopWindow>& wins = d.h.desk.windows().windows;
    for (const QString& c : changes) {
        const QStringList w = c.split(QLatin1Char(' '));
        if (w[0] == QLatin1String("chat")) {
            const QRect r(w[1].toInt(), w[2].toInt(), w[3].toInt(), w[4].toInt());
            wins[0].client = r;
            // The same borders that window() draws.
            wins[0].frame = r.adjusted(-2, -20, 2, 2);
        } else if (w[0] == QLatin1String("close")) {
            wins.removeFirst();
        } else if (w[0] == QLatin1String("minimise")) {
            wins[0].minimised = true;
        } else if (w[0] == QLatin1String("title")) {
            wins[0].title = w[1];
        } else if (w[0] == QLatin1String("off")) {
            d.h.prog->follow.setEnabled(false);
        } else if (w[0] == QLatin1String("point1")) {
            d.h.prog->store.Point1X = w[1].toInt();
            d.h.prog->store.Point1Y = w[2].toInt();
        } else if (w[0] == QLatin1String("file")) {
            const QString path = d.h.dir.file(QStringLiteral("ChatWindow.txt"));
            QFile::remove(path);
            // "file " is 5 characters long, so a bare "file" only deletes the file.
            if (c.size() > 5) QVERIFY(rd::test::writeFile(path, c.mid(5).toUtf8()));
        }
    }
    d.send();
    QCOMPARE(d.h.desk.clicks(), (QList<QPoint>{click1, click2}));
    QCOMPARE(d.h.desk.pastes().size(), 1);
    // The chat window is already topmost and active, so nothing is raised.
    QCOMPARE(d.h.desk.count(QStringLiteral("activateWindow")), 0);
    QVERIFY(d.h.notices.isEmpty());
    // The timeline is the usual one: clicks at 0.5 s and 1.5 s, cursor back at 2 s.
    QCOMPARE(d.h.desk.calls().last().time, 2000);
}

void TestFollow::coveredWindow_data() {
    // Another program's window over the moved chat window's send button.
    QTest::addColumn<bool>("wmRaises");  // the window manager honours the activation
    QTest::addColumn<bool>("offscreen"); // the chat window moved partly off the screen
    QTest::newRow("brought up once, then clicked") << true << false;
    QTest::newRow("still covered: nothing clicked") << false << false;
    QTest::newRow("off the screen: nothing clicked") << true << true;
}

void TestFollow::coveredWindow() {
    QFETCH(bool, wmRaises);
    QFETCH(bool, offscreen);
    Desk d;
    d.calibrateBoth();
    QVector<TopWindow>& wins = d.h.desk.windows().windows;
    // In the moved window the button at (1160,780) lies inside the mail window's frame, from
    // (998,580) to (1402,1002); the input box at (460,760) stays uncovered. Off the screen, the
    // button is at 1500+800-40=2260, past the 1920 edge.
    const QRect moved = offscreen ? QRect(1500, 200, 800, 600) : QRect(400, 200, 800, 600);
    wins[0].client = moved;
    wins[0].frame = moved.adjusted(-2, -20, 2, 2);
    if (!offscreen)
        wins.prepend(window(0x600001, QStringLiteral("mail.Mail"), QStringLiteral("mail"),
                            QRect(1000, 600, 400, 400)));
    // The top window becomes the active one: the mail window when it was added, otherwise the chat
    // window.
    d.h.desk.windows().active = wins.first().id;
    // When activation is refused, the chat window stays covered.
    d.h.desk.setActivationRefused(!wmRaises);

    d.send();
    const bool clicked = wmRaises && !offscreen;
    // Exactly one raise is tried when the window is on the screen, and none when it is partly off
    // it.
    QCOMPARE(d.h.desk.count(QStringLiteral("activateWindow")), offscreen ? 0 : 1);
    // Brought up at the press, half a second before the first click.
    for (const auto& c : d.h.desk.calls())
        if (c.what == QLatin1String("activateWindow")) QCOMPARE(c.time, 0);
    if (clicked) {
        QCOMPARE(d.h.desk.clicks(), (QList<QPoint>{inputIn(moved), buttonIn(moved)}));
        QVERIFY(d.h.notices.isEmpty());
    } else {
        QVERIFY(d.h.desk.clicks().isEmpty());
        QVERIFY(d.h.desk.pastes().isEmpty());
        QCOMPARE(d.h.desk.count(QStringLiteral("setCursorPos")), 0);
        // Exactly one notice, naming the chat window by its title.
        QCOMPARE(d.h.notices.size(), 1);
        QVERIFY(d.h.notices.first().contains(QStringLiteral("客服工作台")));
        // The phrase is left on the clipboard.
        QCOMPARE(d.h.desk.clipboardText(), QStringLiteral("亲，在的"));
        // The send's timer is stopped.
        QVERIFY(!d.bl->Tim2->Enabled());
    }
}

void TestFollow::testSendFollows() {
    Desk d;
    // Tsz is not unloaded here, because the test send starts from it.
    d.calibrate(1, InputAt);
    d.calibrate(2, ButtonAt);
    QVector<TopWindow>& wins = d.h.desk.windows().windows;
    const QRect moved(400, 200, 800, 600);
    wins[0].client = moved;
    wins[0].frame = moved.adjusted(-2, -20, 2, 2);
    TszForm& tsz = d.h.prog->Tsz();
    d.h.desk.clear();
    tsz.An_MouseDown(4);
    // At most four half-second ticks. The loop stops once TimCs is disabled.
    for (int i = 0; i < 4 && tsz.TimCs->Enabled(); ++i) {
        d.h.desk.advance(500);
        tsz.TimCs_Timer();
    }
    QCOMPARE(d.h.desk.clicks(), (QList<QPoint>{inputIn(moved), buttonIn(moved)}));
    // Tuo3 is moved, in twips, to the x of the moved button, 1160 pixels.
    QCOMPARE(d.h.prog->Tuo3->Left(), forms::pixelsToTwips(buttonIn(moved).x()));
    // The test send also pastes exactly once.
    QCOMPARE(d.h.desk.pastes().size(), 1);
}

void TestFollow::settingFile() {
    QTemporaryDir dir;
    // The Replydeck subdirectory does not exist yet in the temporary directory, so saving the
    // setting has to create it.
    const QString path = dir.filePath(QStringLiteral("Replydeck/Replydeck.conf"));
    Harness h;
    h.prog->settingsFile = path;
    Follower& f = h.prog->follow;
    f.loadSettings();
    QVERIFY(f.enabled()); // no file: on
    QVERIFY(f.setEnabled(false));
    QVERIFY(readFile(path).contains("followChatWindow=false"));
    Harness again;
    again.prog->settingsFile = path;
    // A second program started on the same file reads the saved false.
    again.prog->start();
    QVERIFY(!again.prog->follow.enabled());
    // A value that is neither true nor false reads as on.
    QVERIFY(rd::test::writeFile(path, "[General]\nfollowChatWindow=maybe\n"));
    again.prog->follow.loadSettings();
    QVERIFY(again.prog->follow.enabled());
}

void TestFollow::trayToggle() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Replydeck/Replydeck.conf"));
    Harness h;
    h.prog->settingsFile = path;
    h.prog->start();
    QVERIFY(h.prog->tray);
    QAction* entry = nullptr;
    for (QAction* a : h.prog->tray->menu().actions())
        if (a->text() == QStringLiteral("Follow the chat window")) entry = a;
    QVERIFY(entry);
    QVERIFY(entry->isCheckable());
    // Checked at start, because no settings file exists yet.
    QVERIFY(entry->isChecked());
    // Each trigger flips the check mark, the follower and the saved setting together.
    entry->trigger();
    QVERIFY(!entry->isChecked());
    QVERIFY(!h.prog->follow.enabled());
    QVERIFY(readFile(path).contains("followChatWindow=false"));
    entry->trigger();
    QVERIFY(h.prog->follow.enabled());
    QVERIFY(readFile(path).contains("followChatWindow=true"));
    // Neither toggle recorded an error.
    QVERIFY(h.errors.isEmpty());
}

QTEST_MAIN(TestFollow)
#include "tst_follow.moc"
