// The send sequence: one run at a time across the panel's sends, the test
// send and the find window's paste; what takes over from what, the
// own-window guard, the end of a waiting paste, the checked paste at the
// classic 500 ms steps and at the fast pace. Timers are ticked by hand.
#include "autotalk/tsz.h"
#include "autotalk/tuo3.h"
#include "find/finder.h"
#include "find/findform.h"
#include "panel/bl.h"
#include "panel/notices.h"
#include "send/sequence.h"
#include "support/harness.h"

#include <QtTest>

using namespace rd;
using rd::test::Harness;

namespace {

constexpr QPoint Point1{300, 400};
constexpr QPoint Point2{520, 430};
constexpr QPoint AgentCursor{40, 50};
constexpr quint64 ChatWindow = 0x2a00007;
// The chat program's hidden window that asks for the clipboard, another
// program's, and a clipboard manager's, which reads every new text at once.
constexpr quint64 ChatReader = 0x2a00001;
constexpr quint64 OtherReader = 0x3c00001;
constexpr quint64 ManagerReader = 0x4e00001;
const QString OtherTitle = QStringLiteral("Notes");
const QString Hello = QStringLiteral("您好！");

// A shown panel with set 1 open, both points on the chat program and the
// settings window loaded (hidden), every timer ticked by hand.
struct SendDesk {
    Harness h;
    BlForm* bl = nullptr;
    QString phraseA, phraseB; // rows 1 and 2

    SendDesk() {
        h.startToPanel();
        store::Store& s = h.prog->store;
        s.Point1X = Point1.x();
        s.Point1Y = Point1.y();
        s.Point2X = Point2.x();
        s.Point2Y = Point2.y();
        phraseA = QStringLiteral("亲，您好！");
        phraseB = QStringLiteral("好的，马上为您发货。");
        s.PhraseSet1[1] = store::field(phraseA);
        s.PhraseSet1[2] = store::field(phraseB);
        s.PhraseSet1[3] = store::field(QStringLiteral("在的"));
        bl = &h.prog->bl();
        bl->An_MouseDown(1);
        bl->TimHD->SetEnabled(false);
        h.prog->Tsz();
        h.desk.placeCursor(AgentCursor);
        h.desk.clear();
    }
    SendSequence& seq() { return h.prog->sending; }
    TszForm* tsz() { return h.prog->Tsz.get(); }

    void press(int row) {
        // The press is on our own window: it is no click for a waiting send.
        h.desk.pressButton(PressRecorder::LeftButton, true);
        bl->L1_MouseMove(row);
        bl->L1_MouseDown(row);
        h.desk.releaseButton(PressRecorder::LeftButton);
    }
    static void tick(forms::Timer* t, const std::function<void()>& handler) {
        // A stopped timer does not tick.
        if (t && t->Enabled()) handler();
    }

    // One letter a step:
    //   1, 2  the send mode      P, Q  press row 1, row 2 on the panel
    //   T     the test button    U     the settings window closed
    //   l     a left tap in the chat program
    //   w, p, c, t  a tick of TimIF, Tim1, Tim2, TimCs
    //   r, o, m  the clipboard read by the chat program, by another
    //            program, by a clipboard manager
    //   f     the chat window takes the keyboard (the window manager's
    //         answer to a click)
    //   e     what was deferred to the event loop runs
    void play(const QString& script) {
        for (QChar ch : script) {
            switch (ch.toLatin1()) {
            case '1':
            case '2':
                h.prog->store.SendMode = ch.digitValue();
                break;
            case 'P':
                press(1);
                break;
            case 'Q':
                press(2);
                break;
            case 'T':
                tsz()->An_MouseDown(4);
                break;
            case 'U':
                h.prog->Tsz.Unload();
                Harness::flush();
                break;
            case 'l':
                h.desk.pressButton(PressRecorder::LeftButton, false);
                h.desk.releaseButton(PressRecorder::LeftButton);
                break;
            case 'w':
                tick(bl->TimIF, [this] { bl->TimIF_Timer(); });
                break;
            case 'p':
                tick(bl->Tim1, [this] { bl->Tim1_Timer(); });
                break;
            case 'c':
                tick(bl->Tim2, [this] { bl->Tim2_Timer(); });
                break;
            case 't':
                if (TszForm* t = tsz()) tick(t->TimCs, [t] { t->TimCs_Timer(); });
                break;
            case 'r':
                h.desk.readClipboard(ChatReader);
                break;
            case 'o':
                h.desk.readClipboard(OtherReader);
                break;
            case 'm':
                h.desk.readClipboard(ManagerReader);
                break;
            case 'f':
                h.desk.setFocusedWindow(ChatWindow);
                break;
            case 'e':
                // Only what was deferred (posted), never a real timer's
                // tick: at the fast pace they tick every 10 ms, and a slow
                // machine would slip extra steps into the script.
                QCoreApplication::sendPostedEvents();
                break;
            default:
                QFAIL("unknown script letter");
            }
        }
    }
    QStringList pastes() const {
        QStringList out;
        for (const auto& p : h.desk.pastes())
            out << p.text;
        return out;
    }
    // The desktop tells who reads the clipboard; the chat window lies under
    // both points and the agent's pointer, another program's window beside
    // it. Without `windowsKnown` no window is listed at all.
    void checkReads(bool windowsKnown = true) {
        h.desk.setClipboardReadsSeen(true);
        h.desk.setProgramOf(ChatReader, ChatWindow);
        if (!windowsKnown) return;
        WindowList list;
        TopWindow chat;
        chat.id = ChatWindow;
        chat.title = QStringLiteral("Chat");
        chat.client = chat.frame = QRect(0, 0, 800, 600);
        TopWindow other;
        other.id = OtherReader;
        other.title = OtherTitle;
        other.client = other.frame = QRect(800, 0, 400, 600);
        list.windows = {chat, other};
        h.desk.setWindows(list);
    }
    // The settings file holds these lines, read as at start-up.
    void settings(const QByteArray& lines) {
        QFile conf(h.prog->settingsFile);
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write("[General]\n" + lines);
        conf.close();
        h.prog->sender.loadSettings();
    }
    // What reached the chat program, a letter each: 1 and 2 a click at the
    // input box and at the send button, v a Ctrl+V, b the pointer back
    // where the agent left it; ? any other click.
    QString record() const {
        QString out;
        for (const FakeDesktop::Call& c : h.desk.calls()) {
            if (c.what == QLatin1String("leftClick")) {
                const QPoint at = c.args.value(0).toPoint();
                out += QLatin1Char(at == Point1 ? '1' : at == Point2 ? '2' : '?');
            } else if (c.what == QLatin1String("sendCtrlV")) {
                out += QLatin1Char('v');
            } else if (c.what == QLatin1String("setCursorPos") &&
                       c.args.value(0).toPoint() == AgentCursor) {
                out += QLatin1Char('b');
            }
        }
        return out;
    }
    bool anyTimerRunning() {
        TszForm* t = tsz();
        return bl->TimIF->Enabled() || bl->Tim1->Enabled() || bl->Tim2->Enabled() ||
               (t && t->TimCs->Enabled());
    }
};

} // namespace

class TestSend : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void oneRunAtATime_data();
    void oneRunAtATime();
    void ownWindowGuardLeavesNothingRunning_data();
    void ownWindowGuardLeavesNothingRunning();
    void endWaitingPaste_data();
    void endWaitingPaste();
    void findWindowEndsOnlyAPasteWaitingForTheFocus();
    void countsWaitForTheTestSend();
    void checkedAutomaticSend_data();
    void checkedAutomaticSend();
    void checkedPasteOfSendModeOne_data();
    void checkedPasteOfSendModeOne();
    void checkedFindPaste();
    void uncheckedWhenTurnedOff();
    void fastPace_data();
    void fastPace();
    void paceSetting_data();
    void paceSetting();
};

void TestSend::oneRunAtATime_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QList<QPoint>>("clicks");
    QTest::addColumn<QStringList>("pastes"); // "A", "B": the rows' phrases
    QTest::addColumn<QPoint>("cursor");

    // Two click runs never click and paste into each other: the later one
    // takes over, and the earlier one has put the pointer back.
    QTest::newRow("test send during an automatic send")
        << "2PcTctctctct" << QList<QPoint>{Point1, Point1, Point2} << QStringList{Hello}
        << AgentCursor;
    QTest::newRow("automatic send during the test send")
        << "2TtPtctctctc" << QList<QPoint>{Point1, Point1, Point2} << QStringList{"A"}
        << AgentCursor;
    // A wait for the agent's click left running would paste the phrase of
    // the automatic send a second time at her next click.
    QTest::newRow("automatic send while a click is awaited")
        << "1Pww2Qwcwcwcwclwwwwwp" << QList<QPoint>{Point1, Point2} << QStringList{"B"}
        << AgentCursor;
    // The automatic send stopped past its first click puts the pointer back.
    QTest::newRow("press in send mode 1 during an automatic send")
        << "2Pc1Qcccclwwwwp" << QList<QPoint>{Point1} << QStringList{"B"} << AgentCursor;
    // Closing the settings window ends the test with it; the next send runs
    // whole, and puts the pointer back where that test left it.
    QTest::newRow("settings window closed during the test")
        << "2TtUtPcccc" << QList<QPoint>{Point1, Point1, Point2} << QStringList{"A"} << Point1;
}

void TestSend::oneRunAtATime() {
    QFETCH(QString, script);
    QFETCH(QList<QPoint>, clicks);
    QFETCH(QStringList, pastes);
    QFETCH(QPoint, cursor);
    SendDesk r;
    r.play(script);
    QCOMPARE(r.h.desk.clicks(), clicks);
    QStringList expected;
    for (const QString& p : pastes)
        expected << (p == QLatin1String("A") ? r.phraseA : p == QLatin1String("B") ? r.phraseB : p);
    QCOMPARE(r.pastes(), expected);
    QCOMPARE(r.h.desk.cursor(), cursor);
    QVERIFY(!r.seq().busy());
    QVERIFY(!r.anyTimerRunning());
}

void TestSend::ownWindowGuardLeavesNothingRunning_data() {
    QTest::addColumn<bool>("test"); // the test send, else the automatic send
    QTest::addColumn<int>("point"); // the point put on a phrase row of the panel
    QTest::addColumn<QList<QPoint>>("clicksBefore");
    QTest::addColumn<int>("pastesBefore");
    QTest::newRow("automatic send, input box") << false << 1 << QList<QPoint>{} << 0;
    QTest::newRow("automatic send, send button") << false << 2 << QList<QPoint>{Point1} << 1;
    QTest::newRow("test send, input box") << true << 1 << QList<QPoint>{} << 0;
    QTest::newRow("test send, send button") << true << 2 << QList<QPoint>{Point1} << 1;
}

void TestSend::ownWindowGuardLeavesNothingRunning() {
    QFETCH(bool, test);
    QFETCH(int, point);
    QFETCH(QList<QPoint>, clicksBefore);
    QFETCH(int, pastesBefore);
    SendDesk r;
    QCoreApplication::processEvents(); // the panel's shape is built
    // A send before, so a pointer saved then is there to be wrongly used.
    r.play(QStringLiteral("2Pcccc"));
    const QPoint moved(60, 70);
    r.h.desk.placeCursor(moved);
    r.h.desk.clear();

    forms::Label& row = r.bl->L1(3);
    const QPoint onRow = row.mapToGlobal(row.rect().center());
    QVERIFY(r.h.desk.ownWindowAt(onRow.x(), onRow.y()));
    store::Store& s = r.h.prog->store;
    (point == 1 ? s.Point1X : s.Point2X) = onRow.x();
    (point == 1 ? s.Point1Y : s.Point2Y) = onRow.y();
    r.play(test ? QStringLiteral("Ttttttt") : QStringLiteral("Pcccccc"));

    QCOMPARE(r.h.desk.clicks(), clicksBefore);
    QCOMPARE(r.h.desk.pastes().size(), pastesBefore);
    // Untouched before the first click, back where the agent left it after.
    QCOMPARE(r.h.desk.cursor(), moved);
    QCOMPARE(r.h.desk.count(QStringLiteral("setCursorPos")), point == 1 ? 0 : 3);
    QCOMPARE(r.h.notices.size(), 1);
    QVERIFY(!r.seq().busy());
    QVERIFY(!r.anyTimerRunning());
    QVERIFY(!r.h.prog->ok().isVisible());
    QVERIFY(!r.h.prog->Tuo3().isVisible());

    // The point put right, the next send of either kind runs its four steps.
    (point == 1 ? s.Point1X : s.Point2X) = (point == 1 ? Point1 : Point2).x();
    (point == 1 ? s.Point1Y : s.Point2Y) = (point == 1 ? Point1 : Point2).y();
    r.h.desk.clear();
    r.play(test ? QStringLiteral("Pcccc") : QStringLiteral("Ttttt"));
    QCOMPARE(r.h.desk.clicks(), (QList<QPoint>{Point1, Point2}));
    QCOMPARE(r.h.desk.pastes().size(), 1);
    QCOMPARE(r.h.desk.cursor(), moved);
    QVERIFY(!r.seq().busy());
}

void TestSend::endWaitingPaste_data() {
    // What runs when another paste makes a waiting one pointless.
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<QString>("after"); // what then follows
    QTest::addColumn<int>("pastes");
    QTest::newRow("a wait for the agent's click ends") << "1Pww" << true << "lwwwwwp" << 0;
    // The agent's click has been seen: her paste comes.
    QTest::newRow("a paste after the click goes on") << "1Plwwww" << false << "p" << 1;
    QTest::newRow("an automatic send goes on") << "2Pc" << false << "ccc" << 1;
    QTest::newRow("a test send goes on") << "2Tt" << false << "ttt" << 1;
}

void TestSend::endWaitingPaste() {
    QFETCH(QString, before);
    QFETCH(bool, ends);
    QFETCH(QString, after);
    QFETCH(int, pastes);
    SendDesk r;
    r.play(before);
    QVERIFY(r.seq().busy());
    r.seq().endWaitingPaste();
    QCOMPARE(r.seq().busy(), !ends);
    r.play(after);
    QCOMPARE(r.h.desk.pastes().size(), pastes);
    QVERIFY(!r.seq().busy());
    QVERIFY(!r.anyTimerRunning());
}

void TestSend::findWindowEndsOnlyAPasteWaitingForTheFocus() {
    SendDesk r;
    find::Finder& finder = *r.h.prog->finder;
    r.h.desk.setFocusedWindow(ChatWindow);
    r.h.prog->store.SendMode = 1;
    const auto send = [&](const QString& query) {
        finder.window()->setQuery(query);
        const QString chosen = finder.window()->chosenText();
        finder.window()->enter();
        return chosen;
    };

    // A panel send waits for a click; opening the find window leaves it be.
    r.play(QStringLiteral("Pww"));
    r.h.desk.pressHotkey();
    QCOMPARE(r.seq().state(), SendSequence::State::WaitingForClick);
    finder.close(true);

    // The find window's paste waits for a focus that does not come back
    // (and the panel's wait has ended); opening the window again gives that
    // paste up, and the next find sends once, not twice.
    r.h.desk.pressHotkey();
    r.h.desk.setActivationRefused(true);
    r.h.desk.setFocusedWindow(0x999);
    send(QStringLiteral("nh"));
    QCOMPARE(r.seq().state(), SendSequence::State::PastingOnFocus);
    QVERIFY(!r.bl->TimIF->Enabled());
    r.h.desk.pressHotkey();
    QCOMPARE(r.seq().state(), SendSequence::State::Idle);
    QVERIFY(!finder.focusTimer.isActive());
    r.h.desk.setActivationRefused(false);
    const QString second = send(QStringLiteral("xiexie"));
    QVERIFY(!second.isEmpty());
    for (int i = 0; i < 5 && finder.focusTimer.isActive(); ++i)
        finder.focusTick();
    QCOMPARE(r.pastes(), QStringList{second});
    QVERIFY(!r.seq().busy());
}

void TestSend::countsWaitForTheTestSend() {
    SendDesk r;
    find::Finder& finder = *r.h.prog->finder;
    r.play(QStringLiteral("2PccccTt"));
    QVERIFY(finder.saveTimer.isActive());
    finder.saveTimer.stop();
    finder.saveTick();
    QVERIFY(!QFile::exists(finder.counts().path()));
    QVERIFY(finder.saveTimer.isActive());
    r.play(QStringLiteral("ttt"));
    finder.saveTick();
    QVERIFY(QFile::exists(finder.counts().path()));
}

void TestSend::checkedAutomaticSend_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("windowsKnown");
    QTest::addColumn<bool>("sent");      // the send button clicked (and the phrase counted)
    QTest::addColumn<QString>("notice"); // a part of what the agent is told; empty: nothing
    // The classic 500 ms steps: each tick of Tim2 is 500 ms; the fourth tick
    // is step 3, due 1 s after the paste; the read may come up to 1.5 s
    // after that.
    QTest::newRow("read before step 3") << "2Pccrcc" << true << true << "";
    QTest::newRow("read just after step 3 was due") << "2Pcccrcc" << true << true << "";
    QTest::newRow("read 1 s after step 3 was due") << "2Pcccccrcc" << true << true << "";
    QTest::newRow("never read") << "2Pcccccccccc" << true << false << "did not take the phrase";
    QTest::newRow("read 2 s after step 3 was due: too late")
        << "2Pccccccrcc" << true << false << "did not take the phrase";
    // The chat program had the text before the paste (it looks at every new
    // clipboard): that says nothing about the paste.
    QTest::newRow("read by the chat program before the paste only")
        << "2Prcccccccc" << true << false << "did not take the phrase";
    QTest::newRow("read by another program") << "2Pccocccccc" << true << false << OtherTitle;
    // A clipboard manager reads every new text at once and again later; it
    // is neither the chat program nor named as the one that took it.
    QTest::newRow("clipboard manager, chat window under the click")
        << "2Pmccmcccccc" << true << false << "did not take the phrase";
    QTest::newRow("clipboard manager, no window known")
        << "2Pmccmcccccc" << false << false << "did not take the phrase";
    QTest::newRow("clipboard manager, then the reader, no window known")
        << "2Pmccmcrcc" << false << true << "";
    QTest::newRow("test send read") << "2Tttrtt" << true << true << "";
    QTest::newRow("test send never read")
        << "2Tttttttt" << true << false << "test send was stopped";
}

void TestSend::checkedAutomaticSend() {
    QFETCH(QString, script);
    QFETCH(bool, windowsKnown);
    QFETCH(bool, sent);
    QFETCH(QString, notice);
    SendDesk r;
    r.settings("sendPace=classic\n");
    r.checkReads(windowsKnown);
    QSignalSpy counted(&r.h.prog->sender, &Sender::phraseSent);
    r.play(script);

    const bool test = script.contains(QLatin1Char('T'));
    QCOMPARE(r.h.desk.clicks(), sent ? QList<QPoint>({Point1, Point2}) : QList<QPoint>{Point1});
    QCOMPARE(r.h.desk.pastes().size(), 1);
    // The test send is never counted; a phrase only once its send was pressed.
    QCOMPARE(counted.size(), sent && !test ? 1 : 0);
    if (notice.isEmpty()) {
        QCOMPARE(r.h.notices, QStringList{});
    } else {
        QCOMPARE(r.h.notices.size(), 1);
        QVERIFY2(r.h.notices.first().contains(notice), qPrintable(r.h.notices.first()));
        if (notice != OtherTitle)
            QVERIFY2(!r.h.notices.first().contains(QStringLiteral("instead")),
                     qPrintable(r.h.notices.first()));
    }
    // Whatever came of it: the pointer is back, the text stays on the
    // clipboard, nothing goes on.
    QCOMPARE(r.h.desk.cursor(), AgentCursor);
    QCOMPARE(r.h.desk.clipboardText(), test ? Hello : r.phraseA);
    QVERIFY(!r.h.prog->ok().isVisible());
    QVERIFY(!r.seq().busy());
    QVERIFY(!r.anyTimerRunning());
}

void TestSend::checkedPasteOfSendModeOne_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("hint"); // a part of the notice; empty: none
    // The agent's click, then the paste at the 'p'; Tim1 ticks every 200 ms,
    // and the paste may be read up to 1.5 s later.
    QTest::newRow("read at once") << "1Plwwwwprp"
                                  << "";
    QTest::newRow("read 1.4 s later") << "1Plwwwwppppppprp"
                                      << "";
    QTest::newRow("never read") << "1Plwwwwppppppppppp"
                                << "Nothing took the phrase";
    QTest::newRow("read only by a clipboard manager") << "1Pmlwwwwpmppppppppp"
                                                      << "Nothing took the phrase";
    QTest::newRow("read by another program") << "1Plwwwwpoppppppppp" << OtherTitle;
}

void TestSend::checkedPasteOfSendModeOne() {
    QFETCH(QString, script);
    QFETCH(QString, hint);
    SendDesk r;
    r.checkReads();
    r.play(script);
    QCOMPARE(r.pastes(), QStringList{r.phraseA});
    QCOMPARE(r.h.hints.size(), hint.isEmpty() ? 0 : 1);
    if (!hint.isEmpty()) QVERIFY2(r.h.hints.first().contains(hint), qPrintable(r.h.hints.first()));
    QCOMPARE(r.h.desk.clipboardText(), r.phraseA);
    QCOMPARE(r.h.notices, QStringList{});
    QVERIFY(!r.seq().busy());
    QVERIFY(!r.anyTimerRunning());
}

void TestSend::checkedFindPaste() {
    // The find window's paste in send mode 1 goes to the window that had the
    // focus; another program reading it instead is named.
    for (const bool chatReads : {true, false}) {
        SendDesk r;
        r.checkReads();
        find::Finder& finder = *r.h.prog->finder;
        r.h.desk.setFocusedWindow(ChatWindow);
        r.h.prog->store.SendMode = 1;
        r.h.desk.pressHotkey();
        finder.window()->setQuery(QStringLiteral("nh"));
        finder.window()->enter();
        QVERIFY(finder.focusTimer.isActive());
        finder.focusTick();
        QCOMPARE(r.h.desk.pastes().size(), 1);
        QCOMPARE(r.seq().state(), SendSequence::State::CheckingPaste);
        r.h.desk.readClipboard(chatReads ? ChatReader : OtherReader);
        for (int i = 0; i < 100 && finder.focusTimer.isActive(); ++i)
            finder.focusTick();
        QVERIFY(!finder.focusTimer.isActive());
        QCOMPARE(r.h.hints.size(), chatReads ? 0 : 1);
        if (!chatReads) QVERIFY2(r.h.hints.first().contains(OtherTitle), qPrintable(r.h.hints[0]));
        QVERIFY(!r.seq().busy());
    }
}

void TestSend::uncheckedWhenTurnedOff() {
    // checkedPaste=false: the blind steps, counted at the press, even where
    // the desktop would tell.
    SendDesk r;
    QFile conf(r.h.prog->settingsFile);
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write("[General]\ncheckedPaste=false\n");
    conf.close();
    r.h.prog->sender.loadSettings();
    QVERIFY(!r.h.prog->sender.checkedPaste());
    r.checkReads();
    QSignalSpy counted(&r.h.prog->sender, &Sender::phraseSent);
    r.play(QStringLiteral("2Pcccc"));
    QCOMPARE(r.h.desk.clicks(), (QList<QPoint>{Point1, Point2}));
    QCOMPARE(counted.size(), 1);
    QVERIFY(r.h.notices.isEmpty());
}

namespace {
QString ticks(int n, char tick = 'c') {
    return QString(n, QLatin1Char(tick));
}
} // namespace

void TestSend::fastPace_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("focused"); // the chat window has the keyboard all along
    QTest::addColumn<bool>("windowsKnown");
    QTest::addColumn<QString>("record"); // SendDesk::record()
    QTest::addColumn<QString>("pastes"); // A, B: the rows' phrases; H: the test's text
    QTest::addColumn<int>("counted");
    QTest::addColumn<QString>("notice"); // a part of what the agent is told; empty: nothing
    QTest::addColumn<bool>("busy");      // still under way at the end of the script
    const auto row = [](const char* name, const QString& script, const char* record,
                        const char* pastes, int counted, const QString& notice, bool busy,
                        bool focused = true, bool windowsKnown = true) {
        QTest::newRow(name) << script << focused << windowsKnown << QString::fromLatin1(record)
                            << QString::fromLatin1(pastes) << counted << notice << busy;
    };
    const QString none;
    const QString notTaken = QStringLiteral("did not take the phrase");

    // After the first click Tim2 ticks every 10 ms; the paste waits up to
    // 100 ms (10 ticks) for the keyboard, the read up to 2 s (200 ticks); after
    // the send button's click the pointer stays there 100 ms (10 ticks).
    const int focusTicks = SendSequence::FocusWaitMs / SendSequence::FastTickMs;
    const int readTicks = SendSequence::FastReadWaitMs / SendSequence::FastTickMs;
    const int settleTicks = SendSequence::SendSettleMs / SendSequence::FastTickMs;
    const QString settle = ticks(settleTicks);

    // Each step follows the one it needs, and nothing comes before it.
    row("the first click waits for the first tick", "2P", "", "", 0, none, true);
    row("the paste not in the click's own tick", "2Pc", "1", "", 0, none, true);
    row("the paste at the next tick, the focus seen", "2Pcc", "1v", "A", 0, none, true);
    row("the send as soon as it was read", "2Pccr", "1v2", "A", 1, none, true);
    row("read between ticks: sent on the read", "2Pcccccr", "1v2", "A", 1, none, true);
    row("the pointer on the send button to the end of the settle time",
        "2Pccr" + ticks(settleTicks - 1), "1v2", "A", 1, none, true);
    row("the pointer back after the settle time", "2Pccr" + settle, "1v2b", "A", 1, none, false);
    row("ticks and reads after the send change nothing", "2Pccr" + settle + "ccccr", "1v2b", "A", 1,
        none, false);
    row("read 1.5 s after the paste", "2Pcc" + ticks(150) + "r" + settle, "1v2b", "A", 1, none,
        false);
    // The keyboard: the focus change seen, or a short wait.
    row("no focus: no paste before the short wait", "2Pc" + ticks(focusTicks - 1), "1", "", 0, none,
        true, false);
    row("no focus: the paste after the short wait", "2Pc" + ticks(focusTicks) + "r" + settle,
        "1v2b", "A", 1, none, false, false);
    row("the focus comes after three ticks: the paste at the next", "2Pcccfc", "1v", "A", 0, none,
        true, false);
    row("the focus came between ticks: the paste waits for a tick", "2Pcccf", "1", "", 0, none,
        true, false);
    row("no window known: the short wait", "2Pm" + ticks(focusTicks) + "cmr" + settle, "1v2b", "A",
        1, none, false, true, false);
    // Confirmations that are none.
    row("read only before the paste", "2Pcrc" + ticks(readTicks), "1vb", "A", 0, notTaken, false);
    row("never read: the wait goes on to the limit", "2Pcc" + ticks(readTicks - 1), "1v", "A", 0,
        none, true);
    row("never read", "2Pcc" + ticks(readTicks), "1vb", "A", 0, notTaken, false);
    row("read after the limit", "2Pcc" + ticks(readTicks) + "r", "1vb", "A", 0, notTaken, false);
    row("read by another program", "2Pccoc" + ticks(readTicks) + "r", "1vb", "A", 0, OtherTitle,
        false);
    // The test send.
    row("test send read", "2Tttr" + ticks(settleTicks, 't'), "1v2b", "H", 0, none, false);
    row("test send never read", "2Ttt" + ticks(readTicks, 't'), "1vb", "H", 0,
        QStringLiteral("test send was stopped"), false);
    // A second press while a fast run goes on.
    row("a phrase pressed meanwhile waits while the first is unread",
        "2PccQ" + ticks(readTicks - 1) + "e", "1v", "A", 0, none, true);
    row("a phrase pressed meanwhile waits while the pointer is away",
        "2PccrQ" + ticks(settleTicks - 1) + "e", "1v2", "A", 1, none, true);
    row("a phrase pressed meanwhile goes once the first was sent",
        "2PccQr" + settle + "ecccr" + settle, "1v2b1v2b", "AB", 2, none, false);
    row("a phrase pressed meanwhile goes after the first was not taken",
        "2PccQ" + ticks(readTicks) + "ecccr" + settle, "1vb1v2b", "AB", 1, notTaken, false);
    row("the test send pressed again is not begun again", "2TttTtttr" + ticks(settleTicks, 't'),
        "1v2b", "H", 0, none, false);
    row("the test send takes over; the phrase waiting is dropped",
        "2PccQTettr" + ticks(settleTicks, 't') + "e" + ticks(20), "1vb1v2b", "AH", 0, none, false);
}

void TestSend::fastPace() {
    QFETCH(QString, script);
    QFETCH(bool, focused);
    QFETCH(bool, windowsKnown);
    QFETCH(QString, record);
    QFETCH(QString, pastes);
    QFETCH(int, counted);
    QFETCH(QString, notice);
    QFETCH(bool, busy);
    SendDesk r;
    r.checkReads(windowsKnown);
    QVERIFY(r.h.prog->sender.fast());
    r.h.desk.setFocusedWindow(focused ? ChatWindow : OtherReader);
    QSignalSpy sent(&r.h.prog->sender, &Sender::phraseSent);
    r.play(script);

    QCOMPARE(r.record(), record);
    QStringList expected;
    for (const QChar p : pastes)
        expected << (p == 'A' ? r.phraseA : p == 'B' ? r.phraseB : Hello);
    QCOMPARE(r.pastes(), expected);
    QCOMPARE(sent.size(), counted);
    if (notice.isEmpty()) {
        QCOMPARE(r.h.notices, QStringList{});
    } else {
        QCOMPARE(r.h.notices.size(), 1);
        QVERIFY2(r.h.notices.first().contains(notice), qPrintable(r.h.notices.first()));
    }
    QCOMPARE(r.seq().busy(), busy);
    if (busy) return;
    QVERIFY(!r.anyTimerRunning());
    QCOMPARE(r.h.desk.cursor(), AgentCursor);
    // The timers tick at their own pace again for the next send.
    QCOMPARE(r.bl->Tim2->Interval(), 500);
    QCOMPARE(r.tsz()->TimCs->Interval(), 500);
    QVERIFY(!r.h.prog->ok().isVisible());
}

void TestSend::paceSetting_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("fast");
    // After the read: sent at once at the fast pace, at the next 500 ms step
    // otherwise (checked or blind alike); the pointer back at the next steps.
    QTest::newRow("none") << QByteArray() << true;
    QTest::newRow("fast") << QByteArray("sendPace=fast\n") << true;
    QTest::newRow("the classic steps") << QByteArray("sendPace=classic\n") << false;
    QTest::newRow("written in capitals") << QByteArray("sendPace=CLASSIC\n") << false;
    QTest::newRow("an unknown pace keeps the default") << QByteArray("sendPace=slow\n") << true;
    QTest::newRow("not checked: blind steps, whatever the pace")
        << QByteArray("checkedPaste=false\nsendPace=fast\n") << false;
}

void TestSend::paceSetting() {
    QFETCH(QByteArray, settings);
    QFETCH(bool, fast);
    SendDesk r;
    r.settings(settings);
    r.checkReads();
    r.h.desk.setFocusedWindow(ChatWindow);
    r.play(QStringLiteral("2Pccr"));
    QCOMPARE(r.record(), fast ? QStringLiteral("1v2") : QStringLiteral("1v"));
    r.play(QString(SendSequence::SendSettleMs / SendSequence::FastTickMs, QLatin1Char('c')));
    QCOMPARE(r.record(), QStringLiteral("1v2b"));
    QVERIFY(!r.seq().busy());
}

QTEST_MAIN(TestSend)
#include "tst_send.moc"
