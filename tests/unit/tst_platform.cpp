#include "platform/fakedesktop.h"
#include "platform/x11desktop.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <memory>

using rd::FakeDesktop;
using rd::X11Desktop;

class TestPlatform : public QObject {
    Q_OBJECT

private slots:
    void fakeRecordsCallsInOrderWithTheirTimes();
    void fakeClicksLandWhereTheCursorIsAtThatMoment();
    void fakePasteCarriesTheClipboardOfThatMoment();
    void fakeRandomReplaysTheScript_data();
    void fakeRandomReplaysTheScript();
    void fakeClearKeepsTheDesktopState();
    void pressRecorderAnswers_data();
    void pressRecorderAnswers();

    void x11LockIsHeldForTheObjectsLifetime();
    void x11WithoutDisplayDegradesQuietly();
    void x11ClipboardIsTheSystemClipboard();
    void x11RandomStaysBelowOne();
};

void TestPlatform::fakeRecordsCallsInOrderWithTheirTimes() {
    FakeDesktop d;
    d.setNow(1000);
    d.setButtons(true, false);
    QVERIFY(d.leftButtonDown());
    QVERIFY(!d.rightButtonDown());
    d.advance(200);
    d.setCursorPos(5, 6);
    d.advance(300);
    d.sync();
    d.leftClick();

    const QStringList expectedNames{"leftButtonDown", "rightButtonDown", "setCursorPos", "sync",
                                    "leftClick"};
    const QList<qint64> expectedTimes{1000, 1000, 1200, 1500, 1500};
    QStringList names;
    QList<qint64> times;
    for (const auto& c : d.calls()) {
        names << c.what;
        times << c.time;
    }
    QCOMPARE(names, expectedNames);
    QCOMPARE(times, expectedTimes);
    QCOMPARE(d.calls().at(0).args, QVariantList{true});
    QCOMPARE(d.calls().at(1).args, QVariantList{false});
    QCOMPARE(d.now(), qint64(1500));
}

void TestPlatform::fakeClicksLandWhereTheCursorIsAtThatMoment() {
    FakeDesktop d;
    d.placeCursor({10, 20}); // the agent moved the mouse: not a call
    d.leftClick();
    d.setCursorPos(300, 400);
    QCOMPARE(d.cursorPos(), QPoint(300, 400));
    d.leftClick();
    d.placeCursor({7, 8});
    d.leftClick();
    d.setCursorPos(1, 1); // after the last click: must not rewrite earlier ones

    QCOMPARE(d.clicks(), (QList<QPoint>{{10, 20}, {300, 400}, {7, 8}}));
    QCOMPARE(d.count("leftClick"), 3);
    QCOMPARE(d.count("setCursorPos"), 2);
    QCOMPARE(d.cursor(), QPoint(1, 1));
}

void TestPlatform::fakePasteCarriesTheClipboardOfThatMoment() {
    FakeDesktop d;
    d.sendCtrlV(); // nothing ever copied
    d.advance(100);
    d.clipboardClear();
    d.clipboardSetText(QStringLiteral("您好！"));
    d.sendCtrlV();
    d.advance(500);
    d.clipboardClear();
    d.sendCtrlV();
    d.clipboardSetText(QStringLiteral("later"));

    const auto pastes = d.pastes();
    QCOMPARE(pastes.size(), 3);
    QCOMPARE(pastes.at(0).text, QString());
    QCOMPARE(pastes.at(0).time, qint64(0));
    QCOMPARE(pastes.at(1).text, QStringLiteral("您好！"));
    QCOMPARE(pastes.at(1).time, qint64(100));
    QCOMPARE(pastes.at(2).text, QString());
    QCOMPARE(pastes.at(2).time, qint64(600));
    QCOMPARE(d.clipboardText(), QStringLiteral("later"));
}

void TestPlatform::fakeRandomReplaysTheScript_data() {
    QTest::addColumn<QList<double>>("script");
    QTest::addColumn<QList<double>>("expected");
    QTest::newRow("default") << QList<double>{} << QList<double>{0.5, 0.5};
    QTest::newRow("in turn, then again") << QList<double>{0.1, 0.9} << QList<double>{0.1, 0.9, 0.1};
    QTest::newRow("single") << QList<double>{0.0} << QList<double>{0.0, 0.0};
}

void TestPlatform::fakeRandomReplaysTheScript() {
    QFETCH(QList<double>, script);
    QFETCH(QList<double>, expected);
    FakeDesktop d;
    if (!script.isEmpty()) {
        d.setRandomValues({0.7});
        d.random(); // a new script starts from its own beginning
        d.setRandomValues(script);
    }
    d.clear();
    QList<double> drawn;
    for (qsizetype i = 0; i < expected.size(); ++i)
        drawn << d.random();
    QCOMPARE(drawn, expected);
    QCOMPARE(d.count("random"), expected.size());
    QCOMPARE(d.calls().last().args, QVariantList{expected.last()});
}

void TestPlatform::pressRecorderAnswers_data() {
    // The press stream as one X connection delivers it, one token each:
    //   pB:T  raw press of button B at server time T      sB:T  the same, sent by us
    //   oB:T  that press delivered to one of our windows  uB    raw release of button B
    //   w     a new wait starts (from a press handler)    ?     a question
    // Answers: "L", "R", "LR" or "-" for each question.
    QTest::addColumn<QString>("stream");
    QTest::addColumn<QString>("answers");
    QTest::newRow("tap elsewhere between two questions") << "w p1:5 u1 ? ?"
                                                         << "L -";
    QTest::newRow("tap on our window") << "w p1:5 o1:5 u1 ? ?"
                                       << "- -";
    QTest::newRow("our window got another press") << "w p1:5 o1:4 u1 ?"
                                                  << "L";
    QTest::newRow("held elsewhere, then let go") << "w p1:5 ? ? u1 ?"
                                                 << "L L -";
    QTest::newRow("held on our window") << "w p1:5 o1:5 ? ? u1 ?"
                                        << "- - -";
    QTest::newRow("the press that started the wait, held") << "p1:5 o1:5 w ? ? u1 ?"
                                                           << "L L -";
    QTest::newRow("the press that started the wait, let go") << "p1:5 o1:5 w u1 ?"
                                                             << "-";
    QTest::newRow("right press started the wait, held") << "p3:5 o3:5 w ? u3"
                                                        << "R";
    QTest::newRow("a later press on our window, held") << "p1:5 o1:5 u1 w p1:9 o1:9 ? u1 ?"
                                                       << "- -";
    QTest::newRow("tap before the wait is forgotten") << "p1:5 u1 w ?"
                                                      << "-";
    QTest::newRow("a new wait forgets what was not asked") << "w p1:5 u1 w ?"
                                                           << "-";
    QTest::newRow("both buttons between two questions") << "w p1:5 u1 p3:6 u3 ?"
                                                        << "LR";
    QTest::newRow("left, then right in the next interval") << "w p1:5 u1 ? p3:6 u3 ?"
                                                           << "L R";
    QTest::newRow("wheel steps and the middle button") << "w p4:5 u4 p5:6 u5 p2:7 u2 ?"
                                                       << "-";
    QTest::newRow("owner still open at a question") << "w p1:5 ? o1:5 u1 ?"
                                                    << "L -";
    QTest::newRow("the next press settles the open one") << "w p1:5 p3:6 o3:6 u3 u1 ?"
                                                         << "L";
    QTest::newRow("our own synthetic click") << "w s1:5 u1 ? ?"
                                             << "- -";
    QTest::newRow("agent's tap after our click") << "w s1:5 u1 p1:8 u1 ?"
                                                 << "L";
}

void TestPlatform::pressRecorderAnswers() {
    QFETCH(QString, stream);
    QFETCH(QString, answers);
    rd::PressRecorder r;
    QStringList got;
    for (const QString& token : stream.split(QLatin1Char(' '))) {
        const QChar kind = token.at(0);
        const int button = token.size() > 1 ? token.at(1).digitValue() : 0;
        const auto time = static_cast<quint32>(token.section(QLatin1Char(':'), 1).toUInt());
        if (kind == QLatin1Char('p')) {
            r.rawPress(time, button);
        } else if (kind == QLatin1Char('s')) {
            r.rawPress(time, button, true);
        } else if (kind == QLatin1Char('o')) {
            r.ownPress(time, button);
        } else if (kind == QLatin1Char('u')) {
            r.rawRelease(button);
        } else if (kind == QLatin1Char('w')) {
            r.startWatch();
        } else if (kind == QLatin1Char('?')) {
            const rd::AgentButtons b = r.ask();
            QString a;
            if (b.left) a += QLatin1Char('L');
            if (b.right) a += QLatin1Char('R');
            got << (a.isEmpty() ? QStringLiteral("-") : a);
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown token ") + token));
        }
    }
    QCOMPARE(got.join(QLatin1Char(' ')), answers);
}

void TestPlatform::fakeClearKeepsTheDesktopState() {
    FakeDesktop d;
    d.setCursorPos(3, 4);
    d.clipboardSetText(QStringLiteral("kept"));
    d.clear();
    QVERIFY(d.calls().isEmpty());
    d.leftClick();
    d.sendCtrlV();
    QCOMPARE(d.clicks(), QList<QPoint>{QPoint(3, 4)});
    QCOMPARE(d.pastes().at(0).text, QStringLiteral("kept"));
}

// The X11 desktop's tests run on the offscreen platform (see ctest's
// environment); there it must never reach for a real display.
static bool offscreen() {
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

void TestPlatform::x11LockIsHeldForTheObjectsLifetime() {
    QTemporaryDir runtime; // 0700, as Qt insists for a runtime folder
    QVERIFY(runtime.isValid());
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    auto restore = qScopeGuard([&] { qputenv("XDG_RUNTIME_DIR", saved); });

    auto first = std::make_unique<X11Desktop>();
    QVERIFY(!first->previousInstance());
    QVERIFY(!first->previousInstance()); // asking again is not a second copy
    {
        X11Desktop second;
        QVERIFY(second.previousInstance());
    }
    QVERIFY(!QDir(runtime.path()).entryList({"replydeck-*.lock"}, QDir::Files).isEmpty());
    first.reset();
    X11Desktop third;
    QVERIFY(!third.previousInstance());
}

void TestPlatform::x11WithoutDisplayDegradesQuietly() {
    if (!offscreen()) QSKIP("needs QT_QPA_PLATFORM=offscreen");
    X11Desktop d;
    QWidget w;
    d.prepareFloatingWindow(&w);
    d.prepareFloatingWindow(nullptr);
    d.setCursorPos(40, 50);
    QCOMPARE(d.cursorPos(), QPoint(40, 50));
    d.leftClick();
    d.sendCtrlV();
    d.sync();
    QVERIFY(!d.leftButtonDown());
    QVERIFY(!d.rightButtonDown());
    QVERIFY(d.twipsPerPixelX() > 0);
    QCOMPARE(d.screenWidthTwips() / d.twipsPerPixelX(),
             QGuiApplication::primaryScreen()->geometry().width() *
                 QGuiApplication::primaryScreen()->devicePixelRatio());
}

void TestPlatform::x11ClipboardIsTheSystemClipboard() {
    if (!offscreen()) QSKIP("needs QT_QPA_PLATFORM=offscreen");
    X11Desktop d;
    QClipboard* cb = QGuiApplication::clipboard();
    d.clipboardSetText(QStringLiteral("您好！"));
    QCOMPARE(cb->text(QClipboard::Clipboard), QStringLiteral("您好！"));
    d.clipboardClear();
    QCOMPARE(cb->text(QClipboard::Clipboard), QString());
}

void TestPlatform::x11RandomStaysBelowOne() {
    X11Desktop d;
    double lowest = 1, highest = 0;
    for (int i = 0; i < 10000; ++i) {
        const double r = d.random();
        QVERIFY2(r >= 0 && r < 1, qPrintable(QString::number(r, 'g', 17)));
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
    }
    // Spread over the whole range, not a constant or a narrow band.
    QVERIFY(lowest < 0.01);
    QVERIFY(highest > 0.99);
}

QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
