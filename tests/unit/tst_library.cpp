// The backup library window: loading "Data6.dat", layout, scrolling, hover,
// sending and editing rows, the title buttons and the sliding help panel.
#include "autotalk/zhlp.h"
#include "editor/ed.h"
#include "library/blb.h"
#include "library/helpslide.h"
#include "panel/bl.h"
#include "panel/notices.h"
#include "support/harness.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <cstring>

#include <sys/stat.h>

using namespace rd;
using rd::test::Harness;
using rd::test::readFile;

using Rows = QMap<int, QString>;

namespace {

// Frame colours drawn around number cells: black normally, and cyan (0,250,250) around the hovered
// cell.
const QColor Black(0, 0, 0);
const QColor Cyan(0, 250, 250);

// A library file as the program writes it: 199 unused zero bytes, then one
// 200-byte region per slot, GBK text padded with blanks.
QByteArray libraryFile(const Rows& phrases) {
    // Slot k's region starts at byte 199 + 200 × (k - 1), so slot 1 starts at 199 and slot 2 at
    // 399. The whole file is 20199 bytes.
    QByteArray bytes(199, '\0');
    for (int k = 1; k <= 100; ++k) {
        QByteArray region = store::toGbk(store::field(phrases.value(k)));
        // Pads each encoded phrase out to its 200-byte region with blanks.
        region.append(200 - region.size(), ' ');
        bytes += region;
    }
    return bytes;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The frame of number cell k on the list surface: colours of its four sides.
QList<QColor> cellFrame(const BlBForm& w, int k) {
    const QImage& s = w.PicB->Surface();
    const int top = 14 * (k - 1); // one pixel above the label
    const int bottom = top + 14;
    return {s.pixelColor(10, top), s.pixelColor(10, bottom), s.pixelColor(0, top + 7),
            s.pixelColor(19, top + 7)};
}

// Four identical side colours, the value cellFrame returns for a frame drawn in a single colour.
QList<QColor> framed(QColor c) {
    return {c, c, c, c};
}

} // namespace

class TestLibrary : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loads_data();
    void loads();
    void layout();
    void scrolls_data();
    void scrolls();
    void hoverFromNumberToPhrase();
    void titleButtonHover_data();
    void titleButtonHover();
    void sendsAtRow_data();
    void sendsAtRow();
    void emptyRowSendsNothing();
    void disabledWhileEditing();
    void exitKeepsPlace();
    void faceDragsListDoesNot();
    void helpSlide_data();
    void helpSlide();
    void unreadableFileIsReportedNotShownEmpty_data();
    void unreadableFileIsReportedNotShownEmpty();
};

// When the file is missing, rows 1 to 3 are seeded with sample phrases and the rest are blank.
// Blanks around a stored phrase are trimmed on load.
void TestLibrary::loads_data() {
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Rows>("rows"); // rows not named are empty

    Rows seeded{{1, QStringLiteral("添加语句-1")},
                {2, QStringLiteral("添加语句-2")},
                {3, QStringLiteral("添加语句-3")}};
    QTest::newRow("missing: seeded") << false << QByteArray() << seeded;
    QTest::newRow("present, all blank") << true << libraryFile({}) << Rows();
    const Rows own{{1, QStringLiteral("  前后有空格  ")},
                   {50, QStringLiteral("第五十")},
                   {100, QStringLiteral("最后一行")}};
    QTest::newRow("present with phrases") << true << libraryFile(own)
                                          << Rows{{1, QStringLiteral("前后有空格")},
                                                  {50, QStringLiteral("第五十")},
                                                  {100, QStringLiteral("最后一行")}};
    // Cut short in the middle of slot 2: what is there is read, the rest is blank.
    QByteArray cut = libraryFile(
        {{1, QStringLiteral("一")}, {2, QStringLiteral("abcdef")}, {3, QStringLiteral("c")}});
    // Keeps 399 bytes, the header and slot 1, plus three bytes of slot 2. Slot 2 then reads as
    // abc, and slot 3 onward is blank.
    cut.truncate(399 + 3);
    QTest::newRow("damaged: cut short")
        << true << cut << Rows{{1, QStringLiteral("一")}, {2, QStringLiteral("abc")}};
    QTest::newRow("damaged: empty file") << true << QByteArray() << Rows();
    QByteArray garbage = libraryFile({{4, QStringLiteral("ok")}});
    garbage[199] = char(0x81); // a lead byte followed by a blank forms no character
    // Index 199 is the first byte of slot 1, so the damage shows there as a single U+FFFD while
    // slot 4 still loads.
    QTest::newRow("damaged: broken bytes")
        << true << garbage << Rows{{1, QString(QChar(0xFFFD))}, {4, QStringLiteral("ok")}};
}

// Each of the 100 rows must show its number and its phrase and be visible, with no error reported
// and the program still running.
void TestLibrary::loads() {
    QFETCH(bool, present);
    QFETCH(QByteArray, content);
    QFETCH(Rows, rows);
    Harness h;
    const QString path = h.dir.file(QStringLiteral("Data6.dat"));
    if (present) writeFile(path, content);

    h.startToPanel();
    BlBForm& w = h.prog->blB();
    for (int k = 1; k <= 100; ++k) {
        QCOMPARE(w.LB(k).Caption(), QString::number(k));
        QCOMPARE(w.L1(k).Caption(), rows.value(k));
        QVERIFY(w.LB(k).Visible());
        QVERIFY(w.L1(k).Visible());
    }
    // A file that was present is left byte for byte as written. A missing one is created holding
    // the seeded phrases.
    if (present)
        QCOMPARE(readFile(path), content); // read, never written
    else
        QCOMPARE(readFile(path), libraryFile(rows));
    QVERIFY(h.errors.isEmpty());
    QVERIFY(!h.prog->ended);
}

// The window sits 3750 twips right of and 750 twips below the panel. The list surface is 1401
// pixels high, 100 rows of 14 plus one line. The scroll maximum 995 equals 1401 minus the
// 406-pixel viewport, so scrolling to the end brings the list's last pixel into view.
void TestLibrary::layout() {
    Harness h;
    h.startToPanel();
    BlForm& bl = h.prog->bl();
    BlBForm& w = h.prog->blB();
    QVERIFY(!w.isVisible()); // hidden at start-up
    QCOMPARE(QRect(w.Left(), w.Top(), w.Width(), w.Height()),
             QRect(bl.Left() + 3750, bl.Top() + 750, 3660, 7500));
    QVERIFY(w.Keyed());
    QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(w.windowFlags() & Qt::WindowDoesNotAcceptFocus);
    QCOMPARE(w.Pic0->geometry(), QRect(4, 19, 173, 406));
    QCOMPARE(w.PicB->geometry(), QRect(0, 0, 300, 1401));
    QCOMPARE(w.PicHlp->geometry(), QRect(0, 0, 173, 85));
    QVERIFY(!w.PicHlp->Visible());
    QCOMPARE(w.PicHlp->parentWidget(), w.Pic0);
    // Element 0 of each control array stays hidden, and rows 1 to 100 are the visible ones.
    QVERIFY(!w.LB(0).Visible());
    QVERIFY(!w.L1(0).Visible());
    for (int k : {1, 2, 100}) {
        QCOMPARE(w.LB(k).geometry(), QRect(1, 1 + 14 * (k - 1), 18, 13));
        QCOMPARE(w.L1(k).geometry(), QRect(20, 1 + 14 * (k - 1), 152, 13));
        QCOMPARE(w.LB(k).parentWidget(), w.PicB);
    }
    QCOMPARE(w.VScroll1->geometry(), QRect(180, 230, 8, 151));
    QCOMPARE(w.VScroll1->minimum(), 0);
    QCOMPARE(w.VScroll1->maximum(), 995);
    QCOMPARE(w.VScroll1->pageStep(), 175);
    QCOMPARE(w.VScroll1->singleStep(), 1);
    // An(1) is the help button and An(2) the exit button. AnB(k) covers An(k) and is shown only
    // while that button is hovered.
    QCOMPARE(w.ButtonCount, 2);
    QCOMPARE(w.An(1).geometry(), QRect(134, 1, 16, 14));
    QCOMPARE(w.An(2).geometry(), QRect(153, 1, 16, 14));
    QCOMPARE(w.AnB(2).geometry(), QRect(153, 1, 16, 14));
    QVERIFY(!w.AnB(1).Visible());
    QVERIFY(!w.TimHlp->Enabled());
    QCOMPARE(w.TimHlp->Interval(), 20);
}

// The list's top is minus the scroll value. At value 0, row 29's label spans 393 to 405, the last
// row inside the 406-pixel viewport. At 995, row 72 is the first whose top, 995, is not above the
// viewport. A page step from 0 gives 175, showing rows 14 to 41. From 900 it would reach 1075, so
// it is held at 995.
void TestLibrary::scrolls_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("troughClick");
    QTest::addColumn<int>("listTop");
    QTest::addColumn<int>("firstRow"); // the rows wholly in the viewport
    QTest::addColumn<int>("lastRow");
    QTest::newRow("top") << 0 << false << 0 << 1 << 29;
    QTest::newRow("end") << 995 << false << -995 << 72 << 100;
    QTest::newRow("one trough click") << 0 << true << -175 << 14 << 41;
    QTest::newRow("trough click near the end") << 900 << true << -995 << 72 << 100;
}

void TestLibrary::scrolls() {
    QFETCH(int, value);
    QFETCH(bool, troughClick);
    QFETCH(int, listTop);
    QFETCH(int, firstRow);
    QFETCH(int, lastRow);
    Harness h;
    h.startToPanel();
    BlBForm& w = h.prog->blB();
    w.VScroll1->SetValue(value);
    if (troughClick) w.VScroll1->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(w.PicB->Top(), listTop);
    QList<int> inView;
    for (int k = 1; k <= 100; ++k) {
        // Label positions are relative to the list surface, so adding the surface's offset places
        // them in the viewport. Only rows whose whole label fits are counted.
        const QRect r = w.L1(k).geometry().translated(w.PicB->pos());
        if (r.top() >= 0 && r.bottom() < w.Pic0->height()) inView << k;
    }
    QCOMPARE(inView.first(), firstRow);
    QCOMPARE(inView.last(), lastRow);
    QCOMPARE(inView.size(), lastRow - firstRow + 1);
}

// Hovering a number frames its cell in cyan and clears any earlier phrase highlight. Hovering a
// phrase turns every frame back to black and makes only that phrase's background opaque, with the
// full text as its tooltip.
void TestLibrary::hoverFromNumberToPhrase() {
    Harness h;
    Rows phrases{{5, QStringLiteral("一句很长很长很长很长很长很长很长很长很长的话，格子放不下")}};
    writeFile(h.dir.file(QStringLiteral("Data6.dat")), libraryFile(phrases));
    h.startToPanel();
    BlBForm& w = h.prog->blB();

    w.L1_MouseMove(2);
    w.LB_MouseMove(3);
    QCOMPARE(cellFrame(w, 3), framed(Cyan));
    QCOMPARE(cellFrame(w, 4).first(), Cyan); // shares cell 3's bottom line
    QCOMPARE(w.L1(2).BackStyle(), 0);

    w.L1_MouseMove(5);
    QCOMPARE(cellFrame(w, 3), framed(Black));
    QCOMPARE(cellFrame(w, 4), framed(Black));
    for (int k = 1; k <= 100; ++k)
        QCOMPARE(w.L1(k).BackStyle(), k == 5 ? 1 : 0);
    QCOMPARE(w.L1(5).ToolTipText(), phrases[5]);

    // Off the labels: nothing stays marked.
    w.LB_MouseMove(99);
    // Moving onto the list surface between labels, or onto the form itself, clears both the cyan
    // frame and the opaque phrase.
    w.PicB_MouseMove();
    QCOMPARE(cellFrame(w, 99), framed(Black));
    QCOMPARE(w.L1(5).BackStyle(), 0);
    w.L1_MouseMove(7);
    w.Form_MouseMove();
    QCOMPARE(w.L1(7).BackStyle(), 0);
}

// Hovering the other title button and then this one leaves only this button's highlight shown.
// Moving onto a row then hides it.
void TestLibrary::titleButtonHover_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("tip");
    QTest::newRow("help") << 1 << QStringLiteral("说明");
    QTest::newRow("exit") << 2 << QStringLiteral("退出备用语句库");
}

void TestLibrary::titleButtonHover() {
    QFETCH(int, button);
    QFETCH(QString, tip);
    Harness h;
    h.startToPanel();
    BlBForm& w = h.prog->blB();
    w.An_MouseMove(3 - button);
    w.An_MouseMove(button);
    QVERIFY(w.AnB(button).Visible());
    QVERIFY(!w.AnB(3 - button).Visible());
    QCOMPARE(w.An(button).ToolTipText(), tip);
    w.L1_MouseMove(1);
    QVERIFY(!w.AnB(button).Visible());
}

// Each case puts a phrase in the chosen row only and scrolls before clicking, so the expected
// positions also check the scroll offset.
void TestLibrary::sendsAtRow_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("scroll");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("row 1, left") << 1 << 0 << Qt::LeftButton;
    QTest::newRow("row 29, right button") << 29 << 0 << Qt::RightButton;
    QTest::newRow("row 100 at the end") << 100 << 995 << Qt::LeftButton;
    QTest::newRow("row 20 one page down") << 20 << 175 << Qt::LeftButton;
}

void TestLibrary::sendsAtRow() {
    QFETCH(int, row);
    QFETCH(int, scroll);
    QFETCH(Qt::MouseButton, button);
    Harness h;
    const QString phrase = QStringLiteral("第%1行的话").arg(row);
    writeFile(h.dir.file(QStringLiteral("Data6.dat")), libraryFile({{row, phrase}}));
    h.startToPanel();
    h.prog->store.SendMode = 1;
    BlBForm& w = h.prog->blB();
    h.prog->blB.Show();
    w.VScroll1->SetValue(scroll);
    h.desk.clear();

    QTest::mouseClick(&w.L1(row), button);
    // Expected positions are in twips. With row 20 scrolled by 175, the label's top is 267 pixels,
    // so the badge goes 15 × 267 + 270 - 15 × 175 = 1650 twips below the window's top.
    const int labelTop = 1 + 14 * (row - 1);
    QCOMPARE(h.desk.clipboardText(), phrase);
    OkForm& badge = h.prog->ok();
    QVERIFY(badge.isVisible());
    QCOMPARE(QPoint(badge.Left(), badge.Top()),
             QPoint(w.Left() + 45, w.Top() + 15 * labelTop + 270 - 15 * scroll));
    // Sending a phrase leaves the library window shown and enabled.
    QVERIFY(w.isVisible());
    QVERIFY(w.isEnabled());

    // The number opens the editor one row lower, whichever button.
    QTest::mouseClick(&w.LB(row), button);
    QVERIFY(h.prog->ED.Loaded());
    EdForm& ed = h.prog->ED();
    // The editor opens 225 twips lower than the badge and holds the clicked phrase.
    QCOMPARE(QPoint(ed.Left(), ed.Top()),
             QPoint(w.Left() + 75, w.Top() + 15 * labelTop + 495 - 15 * scroll));
    QCOMPARE(ed.Text2->Text(), phrase);
    QCOMPARE(h.prog->CurSet, 6);
    QCOMPARE(h.prog->CurSlot, row);
}

// Row 50 is blank in the seeded library, so a click must not touch the clipboard at all, show the
// badge or start the panel's TimIF timer.
void TestLibrary::emptyRowSendsNothing() {
    Harness h;
    h.startToPanel();
    h.prog->store.SendMode = 1;
    BlBForm& w = h.prog->blB();
    h.prog->blB.Show();
    h.desk.clear();
    QTest::mouseClick(&w.L1(50), Qt::LeftButton);
    QCOMPARE(h.desk.count(QStringLiteral("clipboardClear")), 0);
    QCOMPARE(h.desk.count(QStringLiteral("clipboardSetText")), 0);
    QVERIFY(!h.prog->ok().isVisible());
    QVERIFY(!h.prog->bl().TimIF->Enabled());
}

// Clicking number 2 opens the editor, and until it saves, phrase clicks copy nothing. Saving
// through ImCun_MouseDown and flushing updates row 2's caption and lets row 1 be sent again.
void TestLibrary::disabledWhileEditing() {
    Harness h;
    h.startToPanel();
    h.prog->store.SendMode = 1;
    BlBForm& w = h.prog->blB();
    h.prog->blB.Show();
    QTest::mouseClick(&w.LB(2), Qt::LeftButton);
    QVERIFY(h.prog->ED.Loaded());
    h.desk.clear();
    // Rows ignore the mouse until the editor saves.
    QTest::mouseClick(&w.L1(1), Qt::LeftButton);
    QCOMPARE(h.desk.count(QStringLiteral("clipboardSetText")), 0);
    h.prog->ED().Text2->SetText(QStringLiteral("新第二行"));
    h.prog->ED().ImCun_MouseDown();
    Harness::flush();
    QCOMPARE(w.L1(2).Caption(), QStringLiteral("新第二行"));
    QTest::mouseClick(&w.L1(1), Qt::LeftButton);
    QCOMPARE(h.desk.clipboardText(), QStringLiteral("添加语句-1"));
}

// Exiting while the help panel slides in hides the window and the panel but keeps the form loaded.
// Showing it again finds the same position, scroll value, list offset and phrases.
void TestLibrary::exitKeepsPlace() {
    Harness h;
    h.startToPanel();
    BlBForm& w = h.prog->blB();
    h.prog->blB.Show();
    w.Move(1500, 3000);
    w.VScroll1->SetValue(400);
    w.An_MouseDown(1);
    w.TimHlp_Timer(); // the help panel is on its way in
    w.An_MouseDown(2);
    QVERIFY(!w.isVisible());
    QVERIFY(!w.PicHlp->Visible());
    QVERIFY(h.prog->blB.Loaded());
    h.prog->blB.Show();
    QCOMPARE(QPoint(w.Left(), w.Top()), QPoint(1500, 3000));
    QCOMPARE(w.VScroll1->Value(), 400);
    QCOMPARE(w.PicB->Top(), -400);
    QCOMPARE(w.L1(1).Caption(), QStringLiteral("添加语句-1"));
}

// A left press on the list surface does not start a window drag. A right-button press on the
// window face at (230,450) does, and releasing the button ends the drag.
void TestLibrary::faceDragsListDoesNot() {
    Harness h;
    h.startToPanel();
    BlBForm& w = h.prog->blB();
    h.prog->blB.Show();
    QTest::mousePress(w.PicB, Qt::LeftButton, {}, QPoint(250, 30));
    QVERIFY(!w.Dragging());
    QTest::mouseRelease(w.PicB, Qt::LeftButton, {}, QPoint(250, 30));
    QTest::mousePress(&w, Qt::RightButton, {}, QPoint(230, 450));
    QVERIFY(w.Dragging());
    QTest::mouseRelease(&w, Qt::RightButton, {}, QPoint(230, 450));
    QVERIFY(!w.Dragging());
}

// Actions before and between ticks, as a string: 't' a tick, 'h' the help
// button, 'c' a click on the panel, 'x' the exit button, 'S' show the
// window. The tops are recorded after each tick.
void TestLibrary::helpSlide_data() {
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QList<double>>("tops");
    QTest::addColumn<bool>("shownAtEnd");
    QTest::addColumn<bool>("timerAtEnd");

    // With height 85 the panel starts at -85, above the view. Each tick moves it a tenth of its
    // height, 8.5 pixels, down to 0 on the way in or up to -85 on the way out. Height 60 moves 6
    // pixels per tick.
    const QList<double> in{-76.5, -68, -59.5, -51, -42.5, -34, -25.5, -17, -8.5, 0};
    const QList<double> out{-8.5, -17, -25.5, -34, -42.5, -51, -59.5, -68, -76.5, -85};
    QTest::newRow("slide in") << 85 << "httttttttttt" << in << true << false;
    QTest::newRow("slide in then help: out")
        << 85 << "htttttttttthtttttttttt" << in + out << false << false;
    QTest::newRow("slide in then click on the panel: out")
        << 85 << "httttttttttctttttttttt" << in + out << false << false;
    // A second press of help before any tick leaves the same slide in. A press after one tick sets
    // the panel to 0 at once and then slides it out.
    QTest::newRow("help again before the first tick starts over")
        << 85 << "hhtttttttttt" << in << true << false;
    QTest::newRow("help after the first tick: full, then out")
        << 85 << "hthtttttttttt" << QList<double>{-76.5} + out << false << false;
    // A click three ticks into the slide out puts the panel back at 0, and the full ten-step slide
    // out runs again.
    QTest::newRow("click during the slide out starts it again")
        << 85 << "htttttttttthtttctttttttttt" << in + out.mid(0, 3) + out << false << false;
    QTest::newRow("another height: ten steps")
        << 60 << "htttttttttt" << QList<double>{-54, -48, -42, -36, -30, -24, -18, -12, -6, 0}
        << true << false;
    QTest::newRow("unfinished slide keeps the timer")
        << 85 << "httt" << in.mid(0, 3) << true << true;
    // Ticks after exit still move the panel. Exiting before the first tick ends with the panel
    // shown at 0 once the window returns; exiting after it ends with the panel hidden.
    QTest::newRow("exit before the first tick: ends shown")
        << 85 << "hxttttttttttS" << in << true << false;
    QTest::newRow("exit after the first tick: ends hidden at top 0")
        << 85 << "htxtttttttttS" << in << false << false;
    QTest::newRow("exit during a slide out: ends hidden")
        << 85 << "htttttttttthttxttttttttS" << in + out << false << false;
}

// Each case shows the window and sizes the panel to the case's height before the script runs.
void TestLibrary::helpSlide() {
    QFETCH(int, height);
    QFETCH(QString, script);
    QFETCH(QList<double>, tops);
    QFETCH(bool, shownAtEnd);
    QFETCH(bool, timerAtEnd);
    Harness h;
    h.startToPanel();
    BlBForm& w = h.prog->blB();
    h.prog->blB.Show();
    w.PicHlp->Move(0, 0, 173, height);
    QList<double> seen;
    // Only ticks of an enabled timer are run and recorded, so extra t steps after a slide has
    // stopped record nothing. Each recorded tick also checks that the integer Top is TopF rounded.
    for (QChar c : script) {
        switch (c.unicode()) {
        case 't':
            if (w.TimHlp->Enabled()) {
                w.TimHlp_Timer();
                seen << w.PicHlp->TopF();
                QCOMPARE(w.PicHlp->Top(), qRound(w.PicHlp->TopF()));
            }
            break;
        case 'h':
            w.An_MouseDown(1);
            break;
        case 'c':
            QTest::mouseClick(w.PicHlp, Qt::LeftButton);
            break;
        case 'x':
            w.An_MouseDown(2);
            break;
        case 'S':
            h.prog->blB.Show();
            break;
        default:
            QFAIL("unknown step");
        }
    }
    QCOMPARE(seen, tops);
    QCOMPARE(w.PicHlp->Visible(), shownAtEnd);
    QCOMPARE(w.TimHlp->Enabled(), timerAtEnd);
    // A slide in that has finished must leave the panel at top 0.
    if (shownAtEnd && !timerAtEnd) QCOMPARE(w.PicHlp->Top(), 0);
}

// The reason must appear in the error message. Outside Windows, the folder case expects the
// system's own text for EISDIR.
void TestLibrary::unreadableFileIsReportedNotShownEmpty_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("reason"); // part of the message
#ifdef Q_OS_WIN
    // Windows has no words of its own for it: the program says what it found.
    QTest::newRow("Data6.dat is a folder") << "folder" << QStringLiteral("it is a folder");
#else
    QTest::newRow("Data6.dat is a folder") << "folder" << QString::fromLocal8Bit(strerror(EISDIR));
#endif
    QTest::newRow("Data6.dat is a FIFO") << "fifo"
                                         << "not a regular file";
}

void TestLibrary::unreadableFileIsReportedNotShownEmpty() {
    QFETCH(QString, setup);
    QFETCH(QString, reason);
#ifdef Q_OS_WIN
    if (setup == QLatin1String("fifo")) QSKIP("Windows has no named pipes in the file system");
#endif
    Harness h;
    const QString path = h.dir.file(QStringLiteral("Data6.dat"));
    // The path is made a folder or, outside Windows, a named pipe with owner read and write
    // rights.
    if (setup == QLatin1String("folder")) QVERIFY(QDir().mkdir(path));
#ifndef Q_OS_WIN
    else
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif
    h.startToPanel();
    QVERIFY(h.errors.isEmpty()); // start-up goes on: the library is not needed yet
    // The menu is reached through panel button 6. Its first button tries to open the library, and
    // the failed load must report one error naming the path and the reason, leaving the library
    // window hidden.
    h.prog->bl().An_MouseDown(6);
    ZHlpForm& menu = h.prog->zHlp();

    menu.An_MouseDown(1); // "open the library"
    QCOMPARE(h.errors.size(), 1);
    QVERIFY2(h.errors[0].contains(path), qPrintable(h.errors[0]));
    QVERIFY2(h.errors[0].contains(reason), qPrintable(h.errors[0]));
    QVERIFY(!h.prog->blB().isVisible());

    // Put right: the next press opens it with the sample phrases.
    if (setup == QLatin1String("folder"))
        QVERIFY(QDir().rmdir(path));
    else
        QVERIFY(QFile::remove(path));
    // Once the path is gone, the next press loads as for a missing file: no further error, and the
    // seeded phrases are shown.
    menu.An_MouseDown(1);
    QCOMPARE(h.errors.size(), 1);
    QVERIFY(h.prog->blB().isVisible());
    QCOMPARE(h.prog->blB().L1(1).Caption(), QStringLiteral("添加语句-1"));
}

QTEST_MAIN(TestLibrary)
#include "tst_library.moc"
