// Sending a pressed phrase: clipboard, badge, and both send modes, with the
// timers ticked by hand against the fake desktop's clock.
#include "autotalk/tsz.h"
#include "panel/bl.h"
#include "panel/notices.h"
#include "support/harness.h"

#include <QtTest>

using namespace rd;
using rd::test::Harness;

namespace {

constexpr QPoint Point1{300, 400}; // the chat program's input box
constexpr QPoint Point2{520, 430}; // its send button
constexpr QPoint AgentCursor{40, 50};

const QString FirstPhrase = QStringLiteral("亲，您好！");
const QString SecondPhrase = QStringLiteral("好的，马上为您发货。");

// A panel with set 1 shown; rows 3 and 8 hold the two phrases, row 9 is empty.
struct Panel {
    Harness h;
    BlForm* bl = nullptr;

    explicit Panel(std::int32_t sendMode) {
        h.startToPanel();
        store::Store& s = h.prog->store;
        s.PhraseSet1[3] = store::field(QStringLiteral("  ") + FirstPhrase);
        s.PhraseSet1[8] = store::field(SecondPhrase);
        s.PhraseSet1[9] = store::field(QString());
        s.SendMode = sendMode;
        s.Point1X = Point1.x();
        s.Point1Y = Point1.y();
        s.Point2X = Point2.x();
        s.Point2Y = Point2.y();
        bl = &h.prog->bl();
        bl->An_MouseDown(1);
        // Ticks are driven by hand; the badge and animation stay out of the way.
        bl->TimHD->SetEnabled(false);
        h.desk.placeCursor(AgentCursor);
        h.desk.clear();
    }

    OkForm& badge() { return h.prog->ok(); }

    // The pointer comes to the row, then presses on its text.
    void press(int row) {
        bl->L1_MouseMove(row);
        bl->L1_MouseDown(row);
    }

    // The calls that put something into the chat program, as
    // "<ms> <call> <argument>".
    QStringList trace() const {
        QStringList out;
        for (const auto& c : h.desk.calls()) {
            if (c.what == QLatin1String("sendCtrlV")) {
                out << QStringLiteral("%1 sendCtrlV %2")
                           .arg(c.time)
                           .arg(c.args.value(0).toString());
            } else if (c.what == QLatin1String("leftClick") ||
                       c.what == QLatin1String("setCursorPos") ||
                       c.what == QLatin1String("cursorPos")) {
                const QPoint p = c.args.value(0).toPoint();
                out << QStringLiteral("%1 %2 %3,%4").arg(c.time).arg(c.what).arg(p.x()).arg(p.y());
            }
        }
        return out;
    }

    bool syncedBeforeEachClick() const {
        QString previous;
        for (const auto& c : h.desk.calls()) {
            if (c.what == QLatin1String("leftClick") && previous != QLatin1String("sync"))
                return false;
            previous = c.what;
        }
        return true;
    }
};

} // namespace

class TestPanelSend : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pressPutsPhraseOnClipboardAndBadgeAtRow_data();
    void pressPutsPhraseOnClipboardAndBadgeAtRow();
    void emptyRowSendsNothing_data();
    void emptyRowSendsNothing();
    void manualSend_data();
    void manualSend();
    void automaticSend_data();
    void automaticSend();
    void refusedPointCancelsAutomaticPart_data();
    void refusedPointCancelsAutomaticPart();
    void damagedSendModeOnlyCopies_data();
    void damagedSendModeOnlyCopies();
    void clickOnOwnWindowStopsSend_data();
    void clickOnOwnWindowStopsSend();
};

void TestPanelSend::pressPutsPhraseOnClipboardAndBadgeAtRow_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("manual, left button") << 1 << Qt::LeftButton;
    QTest::newRow("manual, right button") << 1 << Qt::RightButton;
    QTest::newRow("automatic, right button") << 2 << Qt::RightButton;
}

void TestPanelSend::pressPutsPhraseOnClipboardAndBadgeAtRow() {
    QFETCH(int, mode);
    QFETCH(Qt::MouseButton, button);
    Panel p(mode);
    p.bl->L1_MouseMove(3);
    QTest::mousePress(&p.bl->L1(3), button, {}, QPoint(2, 2));
    QTest::mouseRelease(&p.bl->L1(3), button, {}, QPoint(2, 2));

    QCOMPARE(p.h.desk.clipboardText(), FirstPhrase);
    QCOMPARE(p.h.desk.count(QStringLiteral("clipboardClear")), 1);
    OkForm& ok = p.badge();
    QVERIFY(ok.isVisible());
    // Beside the row, where the edit icon stands: (81, 2 + 32 - 3) panel pixels.
    QCOMPARE(ok.Left(), p.bl->Left() + 81 * 15);
    QCOMPARE(ok.Top(), p.bl->Top() + 31 * 15);
    QCOMPARE(ok.Width(), 300);
    QVERIFY(ok.Tim->Enabled());
    QCOMPARE(p.bl->TimIF->Enabled(), mode == 1);
    QCOMPARE(p.bl->Tim2->Enabled(), mode == 2);
    QVERIFY(!p.bl->Dragging()); // a press on a phrase never moves the panel
    QCOMPARE(p.h.desk.count(QStringLiteral("sendCtrlV")), 0);
    QCOMPARE(p.h.desk.count(QStringLiteral("leftClick")), 0);
}

void TestPanelSend::emptyRowSendsNothing_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("manual") << 1;
    QTest::newRow("automatic") << 2;
}

void TestPanelSend::emptyRowSendsNothing() {
    QFETCH(int, mode);
    Panel p(mode);
    p.h.desk.clipboardSetText(QStringLiteral("earlier"));
    p.h.desk.clear();
    p.press(9);
    QVERIFY(p.h.desk.calls().isEmpty());
    QCOMPARE(p.h.desk.clipboardText(), QStringLiteral("earlier"));
    QVERIFY(!p.badge().isVisible());
    QVERIFY(!p.bl->TimIF->Enabled());
    QVERIFY(!p.bl->Tim2->Enabled());
}

void TestPanelSend::manualSend_data() {
    // Read in order: '.' is one 100 ms tick of TimIF; every other letter is
    // something the agent does before the next tick.
    //   P  presses the first phrase (row 3) with the left button and lets go
    //   H  presses the first phrase with the left button and keeps it down
    //   h  the same with the right button
    //   Q  presses the second phrase (row 8) and lets go
    //   G  presses the second phrase and keeps the left button down
    //   l, r   a tap of the left or right button elsewhere (the chat program)
    //   L      the left button pressed elsewhere and held
    //   o, O   a tap, or a held press, on one of the panel's own buttons
    //   u      every button released
    //   x      the program's own synthetic click (an automatic send's)
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("stopTick");   // tick that stopped the wait; 0 = still waiting
    QTest::addColumn<QString>("pasted"); // empty: no paste

    QTest::newRow("tap between two ticks") << "P.....l." << 6 << FirstPhrase;
    QTest::newRow("tap before the fourth tick is seen at the fourth")
        << "P.l..." << 4 << FirstPhrase;
    QTest::newRow("tap before the phrase press is forgotten")
        << "lP" + QString(20, QLatin1Char('.')) << 0 << QString();
    QTest::newRow("press held elsewhere") << "P.....L..u" << 6 << FirstPhrase;
    QTest::newRow("phrase press still held at the fourth tick") << "H....u" << 4 << FirstPhrase;
    QTest::newRow("phrase press let go just before the fourth tick")
        << "H...u" + QString(10, QLatin1Char('.')) << 0 << QString();
    QTest::newRow("right-button phrase press held at the fourth tick")
        << "h....u" << 4 << QString();
    QTest::newRow("tap on an own window between ticks") << "P.....o..o.." << 0 << QString();
    QTest::newRow("press on an own window held over ticks") << "P...O.....u.." << 0 << QString();
    QTest::newRow("left and right taps in one tick") << "P.....lr." << 6 << QString();
    QTest::newRow("right tap") << "P.....r." << 6 << QString();
    QTest::newRow("right, then a left tap is too late") << "P....r.l." << 5 << QString();
    QTest::newRow("left, then a right tap is too late") << "P....l.r." << 5 << FirstPhrase;
    QTest::newRow("no press for a long time")
        << "P" + QString(300, QLatin1Char('.')) << 0 << QString();
    QTest::newRow("second phrase press pastes nothing by itself")
        << "P..Q" + QString(20, QLatin1Char('.')) << 0 << QString();
    QTest::newRow("second phrase press, then a tap") << "P..Q..l..." << 6 << SecondPhrase;
    QTest::newRow("second phrase press held restarts the four ticks")
        << "P..G....u" << 6 << SecondPhrase;
    QTest::newRow("the program's own click is not the agent's") << "P.....x...." << 0 << QString();
}

void TestPanelSend::manualSend() {
    QFETCH(QString, script);
    QFETCH(int, stopTick);
    QFETCH(QString, pasted);
    constexpr int Left = PressRecorder::LeftButton;
    constexpr int Right = PressRecorder::RightButton;
    Panel p(1);
    FakeDesktop& desk = p.h.desk;
    int tick = 0;
    int stoppedAt = 0;
    // The phrase is sent from the press on the panel, as Qt delivers it.
    const auto pressPhrase = [&](int row, int button) {
        desk.pressButton(button, true);
        p.bl->L1_MouseMove(row);
        p.bl->L1_MouseDown(row);
    };
    const auto tap = [&](int button, bool own) {
        desk.pressButton(button, own);
        desk.releaseButton(button);
    };
    const auto releaseAll = [&] {
        desk.releaseButton(Left);
        desk.releaseButton(Right);
    };
    for (QChar c : script) {
        switch (c.toLatin1()) {
        case 'P':
            pressPhrase(3, Left), desk.releaseButton(Left);
            break;
        case 'H':
            pressPhrase(3, Left);
            break;
        case 'h':
            pressPhrase(3, Right);
            break;
        case 'Q':
            pressPhrase(8, Left), desk.releaseButton(Left);
            break;
        case 'G':
            pressPhrase(8, Left);
            break;
        case 'l':
            tap(Left, false);
            break;
        case 'r':
            tap(Right, false);
            break;
        case 'L':
            desk.pressButton(Left, false);
            break;
        case 'o':
            tap(Left, true);
            break;
        case 'O':
            desk.pressButton(Left, true);
            break;
        case 'u':
            releaseAll();
            break;
        case 'x':
            desk.leftClick();
            break;
        case '.':
            desk.advance(100);
            ++tick;
            if (!p.bl->TimIF->Enabled()) break; // a stopped timer does not tick
            p.bl->TimIF_Timer();
            if (!p.bl->TimIF->Enabled()) stoppedAt = tick;
            break;
        default:
            QFAIL("unknown script letter");
        }
    }
    QCOMPARE(stoppedAt, stopTick);
    QCOMPARE(p.bl->TimIF->Enabled(), stopTick == 0);
    QCOMPARE(p.bl->Tim1->Enabled(), !pasted.isEmpty());
    // Every tick before the fourth after the last phrase press leaves the
    // buttons alone; from then on each tick asks exactly once.
    QVERIFY(desk.count(QStringLiteral("agentButtons")) <= tick);

    const qint64 seen = desk.now();
    desk.advance(200);
    if (p.bl->Tim1->Enabled()) p.bl->Tim1_Timer();
    QVERIFY(!p.bl->Tim1->Enabled());
    const auto pastes = desk.pastes();
    if (pasted.isEmpty()) {
        QVERIFY(pastes.isEmpty());
    } else {
        QCOMPARE(pastes.size(), 1);
        QCOMPARE(pastes.first().text, pasted);
        QCOMPARE(pastes.first().time, seen + 200);
    }
    // Whatever happened, the phrase stays on the clipboard for a paste by hand.
    const bool second = script.contains(QLatin1Char('Q')) || script.contains(QLatin1Char('G'));
    QCOMPARE(desk.clipboardText(), second ? SecondPhrase : FirstPhrase);
    QCOMPARE(desk.count(QStringLiteral("leftClick")), script.count(QLatin1Char('x')));
}

void TestPanelSend::automaticSend_data() {
    // One character per 500 ms tick of Tim2, 'P' a press on the second phrase
    // between ticks, 'M' the agent moving the mouse to (700, 700).
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("pasted");

    QTest::newRow("four steps")
        << "TTTT" << QStringList{"500 cursorPos 40,50",           "500 setCursorPos 300,400",
                                 "500 leftClick 300,400",         "1000 setCursorPos 300,400",
                                 "1000 sendCtrlV " + FirstPhrase, "1500 setCursorPos 520,430",
                                 "1500 leftClick 520,430",        "2000 setCursorPos 40,50"}
        << FirstPhrase;
    QTest::newRow("the agent moves the mouse during the send")
        << "TMTTT" << QStringList{"500 cursorPos 40,50",           "500 setCursorPos 300,400",
                                  "500 leftClick 300,400",         "1000 setCursorPos 300,400",
                                  "1000 sendCtrlV " + FirstPhrase, "1500 setCursorPos 520,430",
                                  "1500 leftClick 520,430",        "2000 setCursorPos 40,50"}
        << FirstPhrase;
    QTest::newRow("second press between steps 1 and 2")
        << "TPTTTT" << QStringList{"500 cursorPos 40,50",       "500 setCursorPos 300,400",
                                   "500 leftClick 300,400",     "1000 cursorPos 300,400",
                                   "1000 setCursorPos 300,400", "1000 leftClick 300,400",
                                   "1500 setCursorPos 300,400", "1500 sendCtrlV " + SecondPhrase,
                                   "2000 setCursorPos 520,430", "2000 leftClick 520,430",
                                   "2500 setCursorPos 300,400"}
        << SecondPhrase;
}

void TestPanelSend::automaticSend() {
    QFETCH(QString, script);
    QFETCH(QStringList, expected);
    QFETCH(QString, pasted);
    Panel p(2);
    p.press(3);
    QVERIFY(p.bl->Tim2->Enabled());
    QCOMPARE(p.bl->Tim2->Interval(), 500);
    OkForm& ok = p.badge();
    for (QChar c : script) {
        if (c == QLatin1Char('P')) {
            p.press(8);
            continue;
        }
        if (c == QLatin1Char('M')) {
            p.h.desk.placeCursor({700, 700});
            continue;
        }
        p.h.desk.advance(500);
        QVERIFY(p.bl->Tim2->Enabled());
        p.bl->Tim2_Timer();
        // The badge marks the point just used, then goes with the send.
        if (p.h.prog->sending.SendStep == 3) {
            QVERIFY(ok.isVisible());
            QCOMPARE(QPoint(ok.Left(), ok.Top()), Point1 * 15);
        } else if (p.h.prog->sending.SendStep == 4) {
            QVERIFY(ok.isVisible());
            QCOMPARE(QPoint(ok.Left(), ok.Top()), Point2 * 15);
        }
    }
    QVERIFY(!p.bl->Tim2->Enabled());
    QVERIFY(!ok.isVisible());
    QCOMPARE(p.trace(), expected);
    QCOMPARE(p.h.desk.pastes().size(), 1);
    QCOMPARE(p.h.desk.pastes().first().text, pasted);
    QVERIFY(p.syncedBeforeEachClick());
    QVERIFY(!p.bl->TimIF->Enabled());
    QVERIFY(!p.bl->Tim1->Enabled());
}

void TestPanelSend::refusedPointCancelsAutomaticPart_data() {
    QTest::addColumn<bool>("onButton1"); // point 1 on the red crosshair button
    QTest::addColumn<bool>("onButton2"); // point 2 on the blue one
    QTest::addColumn<bool>("windowShown");
    QTest::addColumn<bool>("sends");

    QTest::newRow("point 1 refused") << true << false << true << false;
    QTest::newRow("point 2 refused") << false << true << true << false;
    QTest::newRow("both refused, both warned") << true << true << true << false;
    QTest::newRow("window closed: nothing refused") << true << true << false << true;
}

void TestPanelSend::refusedPointCancelsAutomaticPart() {
    QFETCH(bool, onButton1);
    QFETCH(bool, onButton2);
    QFETCH(bool, windowShown);
    QFETCH(bool, sends);
    Panel p(2);
    TszForm& tsz = p.h.prog->Tsz();
    if (windowShown) p.h.prog->Tsz.Show();
    const QPoint origin(tsz.Left() / 15, tsz.Top() / 15);
    store::Store& s = p.h.prog->store;
    if (onButton1) {
        const QPoint c = origin + tsz.An(2).geometry().center();
        s.Point1X = c.x();
        s.Point1Y = c.y();
    }
    if (onButton2) {
        const QPoint c = origin + tsz.An(3).geometry().center();
        s.Point2X = c.x();
        s.Point2Y = c.y();
    }
    p.press(3);
    QCOMPARE(p.bl->Tim2->Enabled(), sends);
    QCOMPARE(tsz.ImEro1->Visible(), windowShown && onButton1);
    QCOMPARE(tsz.ImEro2->Visible(), windowShown && onButton2);
    QCOMPARE(p.h.desk.clipboardText(), FirstPhrase);
    QVERIFY(p.badge().isVisible());
    QCOMPARE(p.h.desk.count(QStringLiteral("leftClick")), 0);
    QCOMPARE(p.h.desk.count(QStringLiteral("sendCtrlV")), 0);
    QVERIFY(!p.bl->TimIF->Enabled());
}

void TestPanelSend::damagedSendModeOnlyCopies_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("0") << 0;
    QTest::newRow("7") << 7;
    QTest::newRow("negative") << -1;
}

void TestPanelSend::damagedSendModeOnlyCopies() {
    QFETCH(int, mode);
    Panel p(mode);
    p.press(8);
    QCOMPARE(p.h.desk.clipboardText(), SecondPhrase);
    QVERIFY(p.badge().isVisible());
    QVERIFY(!p.bl->TimIF->Enabled());
    QVERIFY(!p.bl->Tim1->Enabled());
    QVERIFY(!p.bl->Tim2->Enabled());
    QCOMPARE(p.h.desk.count(QStringLiteral("sendCtrlV")), 0);
    QCOMPARE(p.h.desk.count(QStringLiteral("leftClick")), 0);
    QVERIFY(p.h.errors.isEmpty());
}

void TestPanelSend::clickOnOwnWindowStopsSend_data() {
    // Where a point is put at the moment of the send: "row" on the text of
    // phrase row 3 (the very row pressed), "tsz" on the settings window away
    // from its crosshair buttons, "clear" on a see-through part of the panel.
    QTest::addColumn<int>("point");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("input box on a phrase row: nothing clicked, pointer untouched")
        << 1 << "row" << QStringList{};
    QTest::newRow("input box on the settings window") << 1 << "tsz" << QStringList{};
    QTest::newRow("send button on a phrase row: pasted, not clicked, pointer back")
        << 2 << "row" << QStringList{"500 cursorPos 40,50",           "500 setCursorPos 300,400",
                                     "500 leftClick 300,400",         "1000 setCursorPos 300,400",
                                     "1000 sendCtrlV " + FirstPhrase, "1500 setCursorPos 40,50"};
    QTest::newRow("see-through part of the panel takes no click: sent")
        << 1 << "clear" << QStringList{"*"};
}

void TestPanelSend::clickOnOwnWindowStopsSend() {
    QFETCH(int, point);
    QFETCH(QString, place);
    QFETCH(QStringList, expected);
    Panel p(2);
    QCoreApplication::processEvents(); // the panel's shape is built
    QPoint at;
    if (place == QLatin1String("row")) {
        at = p.bl->L1(3).mapToGlobal(p.bl->L1(3).rect().center());
    } else if (place == QLatin1String("tsz")) {
        p.h.prog->Tsz.Show();
        TszForm& tsz = p.h.prog->Tsz();
        at = tsz.geometry().topLeft() + QPoint(200, 160);
        QVERIFY(!tsz.An(2).geometry().contains(at - tsz.geometry().topLeft()));
    } else {
        const QRect r = p.bl->geometry();
        QVERIFY(!p.bl->mask().isEmpty());
        for (int y = r.top(); y <= r.bottom() && at.isNull(); ++y)
            for (int x = r.left(); x <= r.right() && at.isNull(); ++x)
                if (!p.bl->mask().contains(QPoint(x, y) - r.topLeft())) at = QPoint(x, y);
        QVERIFY(!at.isNull());
    }
    QVERIFY(p.h.desk.ownWindowAt(at.x(), at.y()) == (place != QLatin1String("clear")));
    store::Store& s = p.h.prog->store;
    (point == 1 ? s.Point1X : s.Point2X) = at.x();
    (point == 1 ? s.Point1Y : s.Point2Y) = at.y();

    p.press(3);
    for (int tick = 0; tick < 10 && p.bl->Tim2->Enabled(); ++tick) {
        p.h.desk.advance(500);
        p.bl->Tim2_Timer();
    }
    QVERIFY(!p.bl->Tim2->Enabled());
    QVERIFY(!p.badge().isVisible());
    QCOMPARE(p.h.desk.clipboardText(), FirstPhrase);
    QCOMPARE(p.h.desk.cursor(), AgentCursor);
    if (expected == QStringList{"*"}) {
        QCOMPARE(p.h.desk.clicks().size(), 2);
        QVERIFY(p.h.notices.isEmpty());
        return;
    }
    QCOMPARE(p.trace(), expected);
    QCOMPARE(p.h.notices.size(), 1);
    const QString which = point == 1 ? QStringLiteral("input-box") : QStringLiteral("send-button");
    QVERIFY2(p.h.notices.first().contains(which), qPrintable(p.h.notices.first()));
    QVERIFY(p.h.notices.first().contains(QStringLiteral("(%1, %2)").arg(at.x()).arg(at.y())));
}

QTEST_MAIN(TestPanelSend)
#include "tst_panel_send.moc"
