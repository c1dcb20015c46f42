// The main panel's phrase list, its buttons, hover marks, animation, drag
// and exit, on the fake desktop.
#include "autotalk/zhlp.h"
#include "panel/bl.h"
#include "panel/notices.h"
#include "support/harness.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QtEndian>
#include <QtTest>

using namespace rd;
using rd::test::Harness;
using rd::test::readFile;

namespace {

constexpr int PanelWidthPixels = 349; // 5235 twips

// What row k of set n must show.
QString rowText(Harness& h, int n, int k) {
    return store::shown(h.prog->store.table(n)[k]);
}

// The set the list shows (0 when rolled up); fails when rows disagree.
int shownSet(Harness& h) {
    BlForm& bl = h.prog->bl();
    int visible = 0;
    for (int k = 1; k <= 30; ++k) {
        if (bl.L1(k).Visible() != bl.ImB(k).Visible()) return -1;
        visible += bl.L1(k).Visible() ? 1 : 0;
    }
    if (visible == 0) return 0;
    if (visible != 30) return -1;
    for (int n = 1; n <= 5; ++n) {
        bool all = true;
        for (int k = 1; k <= 30 && all; ++k)
            all = bl.L1(k).Caption() == rowText(h, n, k);
        if (all) return n;
    }
    return -1;
}

QList<int> openFlags(const BlForm& bl) {
    return {bl.SetOpen[1], bl.SetOpen[2], bl.SetOpen[3], bl.SetOpen[4], bl.SetOpen[5]};
}

// A press and release with the given button on a widget, as the desktop
// would deliver it.
void pressAndRelease(QWidget* w, Qt::MouseButton button, QPoint at) {
    QTest::mousePress(w, button, {}, at);
    QTest::mouseRelease(w, button, {}, at);
}

qint64 pictureKey(const forms::Image& im) {
    return im.Picture().cacheKey();
}

// True when `upper` lies in front of `lower`, its sibling, where the pointer
// finds it first.
bool inFront(const QWidget* upper, const QWidget* lower) {
    const QObjectList& stack = upper->parentWidget()->children();
    return stack.indexOf(upper) > stack.indexOf(lower);
}

} // namespace

class TestPanelList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startsRolledUp();
    void listStates_data();
    void listStates();
    void rollUpWaitsForTheRelease();
    void setButtonHandledInsideAnKs_data();
    void setButtonHandledInsideAnKs();
    void rowGeometry_data();
    void rowGeometry();
    void everyRowOnItsPitch();
    void longPhraseIsCutAtThePanelEdge();
    void phraseWithLineBreakStaysInItsRow_data();
    void phraseWithLineBreakStaysInItsRow();
    void rowHover_data();
    void rowHover();
    void buttonHover_data();
    void buttonHover();
    void eyeAnimatesOnlyWhileOn();
    void editIconCyclesAlsoWhileHidden();
    void animationTickSleepsWhileNothingMoves();
    void settingsButtonToggles();
    void exitStoresPositionAndEnds();
    void exitEndsEvenWhenPositionCannotBeStored();
};

void TestPanelList::startsRolledUp() {
    Harness h;
    h.startToPanel();
    BlForm& bl = h.prog->bl();
    QVERIFY(bl.isVisible());
    QCOMPARE(shownSet(h), 0);
    QVERIFY(!bl.ImHD->Visible());
    QCOMPARE(openFlags(bl), (QList<int>{0, 0, 0, 0, 0}));
    QCOMPARE(h.prog->CurSet, std::int16_t(0));
}

void TestPanelList::listStates_data() {
    // Steps: "1".."5" a set button, "bg" a press and release on the panel's
    // face, "bar" a press and release on row 3's bar.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QList<int>>("open");
    QTest::addColumn<int>("curSet");

    QTest::newRow("open") << QStringList{"2"} << 2 << QList<int>{0, 1, 0, 0, 0} << 2;
    QTest::newRow("close with the same button")
        << QStringList{"2", "2"} << 0 << QList<int>{0, 0, 0, 0, 0} << 2;
    QTest::newRow("switch") << QStringList{"3", "1"} << 1 << QList<int>{1, 0, 0, 0, 0} << 1;
    QTest::newRow("switch back and close")
        << QStringList{"3", "1", "3", "3"} << 0 << QList<int>{0, 0, 0, 0, 0} << 3;
    QTest::newRow("reopen after close")
        << QStringList{"5", "5", "5"} << 5 << QList<int>{0, 0, 0, 0, 1} << 5;
    QTest::newRow("background press rolls up")
        << QStringList{"4", "bg"} << 0 << QList<int>{0, 0, 0, 0, 0} << 4;
    QTest::newRow("after a background press the button opens again")
        << QStringList{"4", "bg", "4"} << 4 << QList<int>{0, 0, 0, 1, 0} << 4;
    QTest::newRow("background press while closed")
        << QStringList{"bg"} << 0 << QList<int>{0, 0, 0, 0, 0} << 0;
    QTest::newRow("press on a bar does nothing")
        << QStringList{"2", "bar"} << 2 << QList<int>{0, 1, 0, 0, 0} << 2;
}

void TestPanelList::listStates() {
    QFETCH(QStringList, steps);
    QFETCH(int, shown);
    QFETCH(QList<int>, open);
    QFETCH(int, curSet);
    Harness h;
    h.startToPanel();
    BlForm& bl = h.prog->bl();
    const QPoint where = bl.pos();
    for (const QString& s : steps) {
        if (s == QLatin1String("bg"))
            pressAndRelease(&bl, Qt::LeftButton, QPoint(10, 100));
        else if (s == QLatin1String("bar"))
            pressAndRelease(&bl.ImB(3), Qt::LeftButton, QPoint(bl.ImB(3).Width() - 2, 8));
        else
            bl.An_MouseDown(s.toInt());
    }
    QCOMPARE(shownSet(h), shown);
    QCOMPARE(openFlags(bl), open);
    QCOMPARE(h.prog->CurSet, std::int16_t(curSet));
    QVERIFY(!bl.ImHD->Visible());
    QVERIFY(!bl.Dragging());
    QCOMPARE(bl.pos(), where); // a press without movement never moves the panel
}

void TestPanelList::rollUpWaitsForTheRelease() {
    Harness h;
    h.startToPanel();
    BlForm& bl = h.prog->bl();
    bl.An_MouseDown(2);
    // Any button starts the drag.
    QTest::mousePress(&bl, Qt::RightButton, {}, QPoint(10, 100));
    QVERIFY(bl.Dragging());
    QCOMPARE(shownSet(h), 2);
    QTest::mouseRelease(&bl, Qt::RightButton, {}, QPoint(10, 100));
    QCOMPARE(shownSet(h), 0);
    QCOMPARE(openFlags(bl), (QList<int>{0, 0, 0, 0, 0}));
}

void TestPanelList::setButtonHandledInsideAnKs_data() {
    // A press on button `inner` waits in the event queue when button `outer`
    // is pressed; AnKs lets it run in the middle.
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<int>("inner");
    QTest::addColumn<int>("outer");

    QTest::newRow("closed, two buttons") << QList<int>{} << 2 << 4;
    QTest::newRow("open on the inner set") << QList<int>{2} << 3 << 5;
    QTest::newRow("same button twice") << QList<int>{} << 3 << 3;
    QTest::newRow("queued press closes the set open before") << QList<int>{4} << 4 << 2;
}

void TestPanelList::setButtonHandledInsideAnKs() {
    QFETCH(QList<int>, before);
    QFETCH(int, inner);
    QFETCH(int, outer);
    Harness h;
    h.startToPanel();
    BlForm& bl = h.prog->bl();
    for (int k : before)
        bl.An_MouseDown(k);
    bool innerRan = false;
    QMetaObject::invokeMethod(
        &bl,
        [&] {
            bl.An_MouseDown(inner);
            innerRan = true;
        },
        Qt::QueuedConnection);
    bl.An_MouseDown(outer);
    QVERIFY(innerRan);

    QCOMPARE(shownSet(h), outer);
    QCOMPARE(h.prog->CurSet, std::int16_t(outer));
    QList<int> expected{0, 0, 0, 0, 0};
    expected[outer - 1] = 1;
    QCOMPARE(openFlags(bl), expected);
    // The button of the set shown rolls the list up.
    bl.An_MouseDown(outer);
    QCOMPARE(shownSet(h), 0);
}

void TestPanelList::rowGeometry_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");

    QTest::newRow("plain") << QStringLiteral("亲，您好！") << QStringLiteral("亲，您好！");
    QTest::newRow("blanks before and after") << QStringLiteral("   在的，请问有什么可以帮您？    ")
                                             << QStringLiteral("在的，请问有什么可以帮您？");
    QTest::newRow("inner blanks kept") << QStringLiteral(" a  b ") << QStringLiteral("a  b");
    QTest::newRow("empty slot") << QString() << QString();
    QTest::newRow("full field, no blank")
        << QString(100, QChar(0x957F)) << QString(100, QChar(0x957F));
}

void TestPanelList::rowGeometry() {
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    Harness h;
    h.startToPanel();
    const int row = 7;
    h.prog->store.PhraseSet4[row] = store::field(stored);
    BlForm& bl = h.prog->bl();
    bl.An_MouseDown(4);

    const forms::Label& text = bl.L1(row);
    const forms::Image& bar = bl.ImB(row);
    const int rowY = 2 + 16 * (row - 1);
    QCOMPARE(text.Caption(), shown);
    QCOMPARE(text.pos(), QPoint(116, rowY));
    QCOMPARE(bar.pos(), QPoint(96, rowY - 2));
    QCOMPARE(bar.Height(), 16);
    QCOMPARE(text.BackStyle(), 0);
    if (shown.isEmpty()) {
        QCOMPARE(bar.Width(), 15);
    } else {
        const int textWidth = QFontMetrics(text.font()).size(0, shown).width();
        QCOMPARE(text.Width(), textWidth);
        QCOMPARE(bar.Width(), textWidth + 22);
    }
    // The label lies above its bar, where the pointer finds it.
    QVERIFY(inFront(&text, &bar));
}

void TestPanelList::everyRowOnItsPitch() {
    Harness h;
    h.startToPanel();
    BlForm& bl = h.prog->bl();
    bl.An_MouseDown(3);
    for (int k = 1; k <= 30; ++k) {
        QCOMPARE(bl.L1(k).pos(), QPoint(116, 2 + 16 * (k - 1)));
        QCOMPARE(bl.ImB(k).pos(), QPoint(96, 16 * (k - 1)));
        QVERIFY(bl.L1(k).Caption() != QLatin1String("estesrt"));
    }
    QCOMPARE(bl.L1(30).Top(), 466);
    QCOMPARE(bl.ImB(30).Top(), 464);
    QVERIFY(!bl.L1(0).Visible());
    QVERIFY(!bl.ImB(0).Visible());
}

void TestPanelList::longPhraseIsCutAtThePanelEdge() {
    Harness h;
    h.startToPanel();
    const QString longText(60, QChar(0x957F));
    h.prog->store.PhraseSet1[2] = store::field(longText);
    BlForm& bl = h.prog->bl();
    bl.An_MouseDown(1);
    forms::Label& text = bl.L1(2);
    QVERIFY(text.Left() + text.Width() > PanelWidthPixels);
    // What shows ends at the panel's edge; the label keeps its whole text.
    QCOMPARE(text.visibleRegion().boundingRect().right(), PanelWidthPixels - 116 - 1);
    QCOMPARE(text.Caption(), longText);
    bl.L1_MouseMove(2);
    QCOMPARE(text.ToolTipText(), longText);
}

void TestPanelList::phraseWithLineBreakStaysInItsRow_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("CR LF, as the editor stores it")
        << QStringLiteral("第一行\r\n第二行") << QStringLiteral("第一行");
    QTest::newRow("three lines, the second longer")
        << QStringLiteral("短\r\n很长很长很长的第二行\r\n三") << QStringLiteral("短");
}

void TestPanelList::phraseWithLineBreakStaysInItsRow() {
    QFETCH(QString, text);
    QFETCH(QString, firstLine);
    Harness h;
    h.startToPanel();
    h.prog->store.PhraseSet1[4] = store::field(text);
    h.prog->store.PhraseSet1[5] = store::field(firstLine);
    BlForm& bl = h.prog->bl();
    bl.An_MouseDown(1);
    forms::Label& row = bl.L1(4);
    // One line high and as wide as its first line, like a one-line phrase:
    // nothing of it covers the next row.
    QCOMPARE(row.size(), bl.L1(5).size());
    QVERIFY(row.geometry().bottom() < bl.L1(5).geometry().top());
    QCOMPARE(bl.ImB(4).Width(), bl.ImB(5).Width());
    // The whole phrase is still what a press sends.
    QCOMPARE(row.Caption(), text);
}

void TestPanelList::rowHover_data() {
    // Steps: "Lk" pointer over row k's text, "Bk" over its bar, "icon" over
    // the edit icon, "form" over the panel's face. Row 5 of set 1 is empty.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("highlighted"); // 0: none
    QTest::addColumn<int>("iconRow");     // 0: icon hidden
    QTest::addColumn<int>("curSlot");
    QTest::addColumn<QString>("iconTip");

    QTest::newRow("row 4 then row 6 by its bar")
        << QStringList{"L4", "B6"} << 6 << 6 << 6 << QString();
    QTest::newRow("from row 4 to row 3") << QStringList{"L4", "L3"} << 3 << 3 << 3 << QString();
    QTest::newRow("empty row: no highlight, icon offers adding")
        << QStringList{"L4", "B5", "icon"} << 0 << 5 << 5 << QStringLiteral("添加");
    QTest::newRow("filled row: icon offers changing")
        << QStringList{"L5", "L4", "icon"} << 4 << 4 << 4 << QStringLiteral("修改");
    QTest::newRow("onto the face clears, slot stays")
        << QStringList{"L4", "form"} << 0 << 0 << 4 << QString();
}

void TestPanelList::rowHover() {
    QFETCH(QStringList, steps);
    QFETCH(int, highlighted);
    QFETCH(int, iconRow);
    QFETCH(int, curSlot);
    QFETCH(QString, iconTip);
    Harness h;
    h.startToPanel();
    h.prog->store.PhraseSet1[5] = store::field(QString());
    BlForm& bl = h.prog->bl();
    bl.An_MouseDown(1);
    bl.An_MouseMove(2);
    QCOMPARE(bl.EyeOn, 1);
    for (const QString& s : steps) {
        if (s == QLatin1String("icon"))
            bl.ImHD_MouseMove();
        else if (s == QLatin1String("form"))
            bl.Form_MouseMove();
        else if (s.startsWith(QLatin1Char('L')))
            bl.L1_MouseMove(s.mid(1).toInt());
        else
            bl.ImB_MouseMove(s.mid(1).toInt());
    }
    QCOMPARE(bl.EyeOn, 0);
    for (int k = 1; k <= 30; ++k)
        QCOMPARE(bl.L1(k).BackStyle(), k == highlighted ? 1 : 0);
    if (highlighted) QCOMPARE(bl.L1(highlighted).ToolTipText(), bl.L1(highlighted).Caption());
    QCOMPARE(bl.L1(5).ToolTipText(), QString()); // the empty row never gets one
    QCOMPARE(bl.ImHD->Visible(), iconRow != 0);
    if (iconRow) {
        QCOMPARE(bl.ImHD->geometry(), QRect(81, 2 + 16 * (iconRow - 1) - 3, 20, 15));
        // Nothing covers the icon where the pointer goes to press it.
        QVERIFY(inFront(bl.ImHD, &bl.ImB(iconRow)));
    }
    QCOMPARE(h.prog->CurSlot, std::int16_t(curSlot));
    if (!iconTip.isEmpty()) QCOMPARE(bl.ImHD->ToolTipText(), iconTip);
}

void TestPanelList::buttonHover_data() {
    // Steps: "An k" over button k, "row" over row 4, "form" over the face.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("hoverShown"); // 0: none
    QTest::addColumn<int>("eyeOn");

    QTest::newRow("face onto button 3") << QStringList{"form", "An 3"} << 3 << 1;
    QTest::newRow("button 3 onto a row keeps its mark") << QStringList{"An 3", "row"} << 3 << 0;
    QTest::newRow("button 6 onto button 7") << QStringList{"An 6", "An 7"} << 7 << 0;
    QTest::newRow("buttons 6 and 7 leave the eye running")
        << QStringList{"An 1", "An 6", "An 7"} << 7 << 1;
    QTest::newRow("row then button 7 leaves the eye stopped")
        << QStringList{"An 1", "row", "An 7"} << 7 << 0;
    QTest::newRow("onto the face clears") << QStringList{"An 5", "form"} << 0 << 0;
}

void TestPanelList::buttonHover() {
    QFETCH(QStringList, steps);
    QFETCH(int, hoverShown);
    QFETCH(int, eyeOn);
    Harness h;
    h.startToPanel();
    BlForm& bl = h.prog->bl();
    bl.An_MouseDown(2);
    for (const QString& s : steps) {
        if (s == QLatin1String("form"))
            bl.Form_MouseMove();
        else if (s == QLatin1String("row"))
            bl.L1_MouseMove(4);
        else
            bl.An_MouseMove(s.mid(3).toInt());
    }
    for (int k = 1; k <= 7; ++k)
        QCOMPARE(bl.AnB(k).Visible(), k == hoverShown);
    QCOMPARE(bl.EyeOn, eyeOn);
    if (hoverShown == 6) QCOMPARE(bl.An(6).ToolTipText(), QStringLiteral("设置"));
    if (hoverShown == 7) QCOMPARE(bl.An(7).ToolTipText(), QStringLiteral("退出"));
    for (int k = 1; k <= 5; ++k)
        QCOMPARE(bl.An(k).ToolTipText(), QString());
}

void TestPanelList::eyeAnimatesOnlyWhileOn() {
    Harness h;
    h.startToPanel();
    BlForm& bl = h.prog->bl();
    bl.An_MouseDown(3);
    bl.TimHD->SetEnabled(false); // ticks are driven by hand below
    QSet<qint64> distinct;
    for (int f = 1; f <= 10; ++f)
        distinct.insert(pictureKey(bl.eyeB(f)));
    QCOMPARE(distinct.size(), 10);
    auto frameShown = [&] {
        for (int f = 1; f <= 10; ++f)
            if (pictureKey(bl.eyeB(0)) == pictureKey(bl.eyeB(f))) return f;
        return 0;
    };
    QCOMPARE(frameShown(), 1);

    bl.An_MouseMove(6); // not a set button: the eye stays
    bl.TimHD_Timer();
    QCOMPARE(frameShown(), 1);

    bl.An_MouseMove(3);
    for (int tick = 1; tick <= 23; ++tick) {
        bl.TimHD_Timer();
        QCOMPARE(frameShown(), (tick - 1) % 10 + 1);
    }
    bl.L1_MouseMove(1); // stops on frame 3
    for (int tick = 0; tick < 4; ++tick)
        bl.TimHD_Timer();
    QCOMPARE(frameShown(), 3);
    bl.An_MouseMove(5); // resumes with the next frame
    bl.TimHD_Timer();
    QCOMPARE(frameShown(), 4);
}

void TestPanelList::editIconCyclesAlsoWhileHidden() {
    Harness h;
    h.startToPanel();
    BlForm& bl = h.prog->bl();
    QVERIFY(bl.TimHD->Enabled());
    QCOMPARE(bl.TimHD->Interval(), 200);
    bl.TimHD->SetEnabled(false); // ticks are driven by hand below
    QVERIFY(!bl.ImHD->Visible());
    const int expected[] = {1, 2, 3, 4, 5, 1, 2};
    for (int f : expected) {
        bl.TimHD_Timer();
        QCOMPARE(pictureKey(*bl.ImHD), pictureKey(bl.PcHD(f)));
        QCOMPARE(bl.HDFrame, f);
    }
    QVERIFY(!bl.ImHD->Visible());
}

void TestPanelList::animationTickSleepsWhileNothingMoves() {
    // With the edit icon hidden and the eye still, the tick changes nothing
    // on screen: it stops waking the program until one of them shows, and
    // the icon then shows the frame it has turned to meanwhile.
    Harness h;
    h.startToPanel();
    BlForm& bl = h.prog->bl();
    QVERIFY(!bl.ImHD->Visible());
    QCOMPARE(bl.EyeOn, 0);
    const auto inStep = [&] {
        return bl.HDFrame >= 1 && bl.HDFrame <= 5 &&
               pictureKey(*bl.ImHD) == pictureKey(bl.PcHD(bl.HDFrame));
    };
    bl.TimHD_Timer();
    QVERIFY(bl.TimHD->Dozing());
    QVERIFY(bl.TimHD->Enabled()); // still on, as far as anyone asks

    bl.ImB_MouseMove(2); // the icon shows beside row 2
    QVERIFY(!bl.TimHD->Dozing());
    QVERIFY(inStep());
    bl.TimHD_Timer();
    QVERIFY(!bl.TimHD->Dozing());
    QVERIFY(inStep());

    bl.Form_MouseMove(); // hidden again
    bl.TimHD_Timer();
    QVERIFY(bl.TimHD->Dozing());
    bl.An_MouseMove(6); // not a set button: the eye stays off
    QVERIFY(bl.TimHD->Dozing());
    bl.An_MouseMove(2); // the eye turns
    QVERIFY(!bl.TimHD->Dozing());
    QVERIFY(inStep());
    bl.TimHD_Timer();
    QVERIFY(!bl.TimHD->Dozing());
    bl.TimHD->SetEnabled(false);
}

void TestPanelList::settingsButtonToggles() {
    Harness h;
    h.startToPanel();
    QVERIFY(h.prog->zHlp.Loaded());
    const bool expected[] = {true, false, true, false};
    for (bool shown : expected) {
        h.prog->bl().An_MouseDown(6);
        Harness::flush();
        QCOMPARE(h.prog->zHlp.Loaded() && h.prog->zHlp->isVisible(), shown);
        if (!shown) QVERIFY(!h.prog->zHlp.Loaded());
    }
    QVERIFY(h.errors.isEmpty());
}

void TestPanelList::exitStoresPositionAndEnds() {
    Harness h;
    h.startToPanel();
    BlForm& bl = h.prog->bl();
    bl.An_MouseDown(2);
    bl.Move(3000, 4500); // 200, 300 pixels, as a drag would leave it
    bl.An_MouseDown(7);
    QVERIFY(h.prog->ended);
    QCOMPARE(h.endCalls, 1);
    QCOMPARE(h.prog->exitCode, 0);
    QVERIFY(!h.prog->bl.Loaded());
    QVERIFY(!h.prog->ok.Loaded());
    QVERIFY(!h.prog->blB.Loaded());
    QVERIFY(!h.prog->zHlp.Loaded());
    QVERIFY(!h.prog->Tuo3.Loaded());
    QVERIFY(h.errors.isEmpty());
    QByteArray expected(8, '\0');
    qToLittleEndian<std::int32_t>(200, expected.data());
    qToLittleEndian<std::int32_t>(300, expected.data() + 4);
    QCOMPARE(readFile(h.dir.file(QStringLiteral("Top.dat"))), expected);

    Harness::flush();
    h.make();
    h.startToPanel();
    QCOMPARE(h.prog->bl->Left(), 3000);
    QCOMPARE(h.prog->bl->Top(), 4500);
}

void TestPanelList::exitEndsEvenWhenPositionCannotBeStored() {
    Harness h;
    h.startToPanel();
    const QString top = h.dir.file(QStringLiteral("Top.dat"));
    QVERIFY(QFile::remove(top));
    QVERIFY(QDir().mkdir(top)); // a folder where the file belongs
    h.prog->bl().An_MouseDown(7);
    QCOMPARE(h.errors.size(), 1);
    QVERIFY2(h.errors.first().contains(QStringLiteral("Top.dat")), qPrintable(h.errors.first()));
    QVERIFY(h.prog->ended);
    QCOMPARE(h.endCalls, 1);
}

QTEST_MAIN(TestPanelList)
#include "tst_panel_list.moc"
