// The window toolkit: twips, control arrays, key-colour shapes, text box.
#include "forms/forms.h"

#include <QApplication>
#include <QClipboard>
#include <QPainter>
#include <QtTest>

using namespace rd::forms;

namespace {
class Window final : public Form {
public:
    Window() : Form(QStringLiteral("w"), QStringLiteral("test")) {}
    int loads = 0;
    int downs = 0;
    void Form_Load() override { ++loads; }
    void Form_MouseDown() override { ++downs; }
};

QPixmap filled(QSize s, QColor c) {
    QPixmap p(s);
    p.fill(c);
    return p;
}
} // namespace

class TestForms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void twipsToPixels_data();
    void twipsToPixels();
    void pixelsToTwips_data();
    void pixelsToTwips();
    void windowGeometryInTwips();
    void userMoveUpdatesTwips();
    void controlArrayCopiesTemplate();
    void shapeLeavesOutKeyColour();
    void shapeFollowsLabelBackground();
    void shapeRebuildsAreCoalesced();
    void animationFramesKeepTheShape_data();
    void animationFramesKeepTheShape();
    void labelsOnSolidPictureKeepTheShape();
    void controlsTakeTheirOwnPresses();
    void textBoxLimit_data();
    void textBoxLimit();
    void textBoxLineBreaksAreCrLf();
    void scrollBarChangeOnSet();
    void pictureBoxKeepsFractionalTop();
    void pictureBoxOutline();
    void dozingTimerStaysEnabled();
};

// The rows imply 15 twips to a pixel, rounded to the nearest pixel: 8999 twips is 599.93 pixels
// and still gives 600, and 300 twips gives 20.
void TestForms::twipsToPixels_data() {
    QTest::addColumn<double>("twips");
    QTest::addColumn<int>("pixels");
    QTest::newRow("exact") << 9000.0 << 600;
    QTest::newRow("zero") << 0.0 << 0;
    QTest::newRow("one twip short") << 8999.0 << 600;
    QTest::newRow("negative") << -15.0 << -1;
    QTest::newRow("badge") << 300.0 << 20;
}

void TestForms::twipsToPixels() {
    QFETCH(double, twips);
    QFETCH(int, pixels);
    QCOMPARE(rd::forms::twipsToPixels(twips), pixels);
}

// Pixels are multiplied by 15. In the last two rows the result is expected to be held at the int
// limits, because INT32_MAX or INT32_MIN times 15 does not fit in 32 bits.
void TestForms::pixelsToTwips_data() {
    QTest::addColumn<qint64>("pixels");
    QTest::addColumn<int>("twips");
    QTest::newRow("on screen") << qint64(600) << 9000;
    QTest::newRow("left of the screen") << qint64(-1) << -15;
    QTest::newRow("damaged, too far right") << qint64(INT32_MAX) << INT32_MAX;
    QTest::newRow("damaged, too far left") << qint64(INT32_MIN) << INT32_MIN;
}

void TestForms::pixelsToTwips() {
    QFETCH(qint64, pixels);
    QFETCH(int, twips);
    QCOMPARE(rd::forms::pixelsToTwips(pixels), twips);
}

// Geometry given in twips is divided by 15 for the widget: 5235 twips wide is 349 pixels and 7260
// high is 484. Left and Width still read back the exact twip values that were set.
void TestForms::windowGeometryInTwips() {
    Window w;
    w.Move(9000, 1500, 5235, 7260);
    QCOMPARE(w.geometry(), QRect(600, 100, 349, 484));
    QCOMPARE(w.Left(), 9000);
    // The two-argument Move changes only the position. 8985 and 7305 twips become pixels 599 and
    // 487, and the width stays 5235 twips.
    w.Move(8985, 7305);
    QCOMPARE(w.pos(), QPoint(599, 487));
    QCOMPARE(w.Width(), 5235);
}

// A position reached by dragging, not by Move, must feed back into the twip values: pixel 601
// becomes 9015 twips and pixel 90 becomes 1350.
void TestForms::userMoveUpdatesTwips() {
    Window w;
    w.Move(9000, 1500, 1500, 1500);
    w.dragTo({601, 90});
    QCOMPARE(w.Left(), 9015);
    QCOMPARE(w.Top(), 1350);
}

// Loading element 1 copies its geometry and caption from element 0, which serves as the template.
// After that, the new element's caption can change without touching the template's.
void TestForms::controlArrayCopiesTemplate() {
    Window w;
    ControlArray<Label> labels(&w);
    labels(0).Move(5, 6, 20, 12);
    labels(0).SetForeColor(Qt::red);
    labels(0).SetCaption(QStringLiteral("template"));
    labels(0).hide();
    Label& one = labels.Load(1);
    QCOMPARE(one.geometry(), QRect(5, 6, 20, 12));
    QCOMPARE(one.Caption(), QStringLiteral("template"));
    QVERIFY(!one.Visible()); // new elements start hidden
    QVERIFY(labels.Has(1));
    QVERIFY(!labels.Has(2));
    one.SetCaption(QStringLiteral("own"));
    QCOMPARE(labels(0).Caption(), QStringLiteral("template"));
}

// The 100 by 50 pixel picture is key colour everywhere except a 20 by 20 square at (10,10). The
// mask should therefore hold that square: (29,29) is its last pixel and (30,30) lies just outside
// it.
void TestForms::shapeLeavesOutKeyColour() {
    Window w;
    w.Move(0, 0, 100 * 15, 50 * 15);
    QPixmap pic = filled({100, 50}, QColor::fromRgb(KeyColour));
    {
        QPainter p(&pic);
        p.fillRect(10, 10, 20, 20, QColor(128, 0, 0));
    }
    w.SetPicture(pic);
    w.SetKeyColour();
    // rebuildShape is called directly, so the mask can be read at once without running the event
    // loop.
    w.rebuildShape();
    const QRegion shape = w.mask();
    QVERIFY(shape.contains(QPoint(10, 10)));
    QVERIFY(shape.contains(QPoint(29, 29)));
    QVERIFY(!shape.contains(QPoint(30, 30)));
    QVERIFY(!shape.contains(QPoint(60, 5)));
}

// The point (100,20) lies inside the label's 100 by 14 rectangle at (10,10) but away from the
// short caption's glyphs. It joins the shape only once BackStyle 1 makes the label's background
// solid.
void TestForms::shapeFollowsLabelBackground() {
    Window w;
    w.Move(0, 0, 200 * 15, 40 * 15);
    w.SetKeyColour();
    Label* l = new Label(&w);
    l->Move(10, 10, 100, 14);
    l->SetBackColor(QColor(255, 255, 0));
    l->SetCaption(QStringLiteral("I I"));
    w.rebuildShape();
    // Transparent: only the glyphs are solid; between them the click passes.
    QVERIFY(!w.mask().contains(QPoint(100, 20)));
    l->SetBackStyle(1);
    w.rebuildShape();
    QVERIFY(w.mask().contains(QPoint(100, 20)));
}

void TestForms::shapeRebuildsAreCoalesced() {
    Window w;
    w.Move(0, 0, 100 * 15, 100 * 15);
    w.SetKeyColour();
    Label* l = new Label(&w);
    w.show();
    // Runs pending events first, so any rebuild caused by showing the window is already counted in
    // the baseline.
    QCoreApplication::processEvents();
    const int before = w.shapeRebuilds();
    for (int i = 0; i < 20; ++i) {
        l->Move(i, i, 10, 10);
        l->SetCaption(QString::number(i));
    }
    // Twenty moves and caption changes made without returning to the event loop leave the rebuild
    // count unchanged. The single rebuild for all of them happens only when events are processed.
    QCOMPARE(w.shapeRebuilds(), before);
    QCoreApplication::processEvents();
    QCOMPARE(w.shapeRebuilds(), before + 1);
}

// Swapping a fully solid frame for another solid frame leaves the shape alone. A frame with
// key-colour pixels costs exactly one rebuild. A hidden control costs none, even when its frame
// has key colour.
void TestForms::animationFramesKeepTheShape_data() {
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("secondHasKey");
    QTest::addColumn<int>("rebuilds");
    QTest::newRow("solid frame for solid frame") << true << false << 0;
    QTest::newRow("frame with see-through pixels") << true << true << 1;
    QTest::newRow("hidden control") << false << true << 0;
}

// The label at (1,1), 50 by 13, ends inside the 60 by 60 solid picture, so making it opaque adds
// no solid pixels and no rebuild is expected. The label at (40,20) is 30 wide and reaches x 69,
// past the picture's edge at 60, so it needs one rebuild.
void TestForms::labelsOnSolidPictureKeepTheShape() {
    Window w;
    w.Move(0, 0, 100 * 15, 100 * 15);
    w.SetKeyColour();
    PictureBox* list = new PictureBox(&w);
    list->Move(0, 0, 80, 80);
    list->SetPicture(filled({60, 60}, Qt::white));
    Label* inside = new Label(list);
    inside->Move(1, 1, 50, 13);
    Label* beyond = new Label(list); // partly past the picture's edge
    beyond->Move(40, 20, 30, 13);
    w.show();
    QCoreApplication::processEvents();
    const int before = w.shapeRebuilds();
    inside->SetBackStyle(1);
    QCoreApplication::processEvents();
    QCOMPARE(w.shapeRebuilds(), before);
    beyond->SetBackStyle(1);
    QCoreApplication::processEvents();
    QCOMPARE(w.shapeRebuilds(), before + 1);
}

void TestForms::animationFramesKeepTheShape() {
    QFETCH(bool, visible);
    QFETCH(bool, secondHasKey);
    QFETCH(int, rebuilds);
    Window w;
    w.Move(0, 0, 100 * 15, 100 * 15);
    w.SetKeyColour();
    Image* icon = new Image(&w);
    icon->Move(10, 10, 20, 16);
    icon->SetPicture(filled({20, 16}, Qt::darkRed));
    icon->setVisible(visible);
    w.show();
    QCoreApplication::processEvents();
    const int before = w.shapeRebuilds();
    QPixmap next = filled({20, 16}, Qt::yellow);
    // Paints a 5 by 5 corner of the second frame in the key colour, which leaves those pixels
    // see-through.
    if (secondHasKey) {
        QPainter p(&next);
        p.fillRect(0, 0, 5, 5, QColor::fromRgb(KeyColour));
    }
    icon->SetPicture(next);
    QCoreApplication::processEvents();
    QCOMPARE(w.shapeRebuilds() - before, rebuilds);
}

// A press on either image stops at that image, so the form's down count stays 0 even for the image
// with no MouseDown handler. A right-button press still reaches the button's handler. Only the
// press on the bare form at (80,80) reaches Form_MouseDown.
void TestForms::controlsTakeTheirOwnPresses() {
    Window w;
    w.Move(0, 0, 100 * 15, 100 * 15);
    Image* picture = new Image(&w); // no handlers, like the panel's eye
    picture->Move(10, 10, 11, 11);
    Image* button = new Image(&w);
    button->Move(40, 10, 16, 15);
    int presses = 0;
    button->MouseDown = [&] { ++presses; };
    w.show();
    QTest::mousePress(picture, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mousePress(button, Qt::RightButton, {}, QPoint(5, 5));
    QCOMPARE(w.downs, 0);
    QCOMPARE(presses, 1);
    QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(80, 80));
    QCOMPARE(w.downs, 1);
}

// With MaxLength 500, typing past the limit drops the extra keys: 498 characters plus xyz gives
// 500. A paste is cut to the room left, so two of three characters fit. A pasted line break counts
// as two characters, so with one free place the break and everything after it are dropped and the
// length stays 499.
void TestForms::textBoxLimit_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("paste");
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("length");
    const QString nearlyFull(498, QLatin1Char('a'));
    QTest::newRow("typed into room") << QString() << false << QStringLiteral("abc") << 3;
    QTest::newRow("typed at the limit") << nearlyFull << false << QStringLiteral("xyz") << 500;
    QTest::newRow("pasted, cut to room") << nearlyFull << true << QStringLiteral("汉字多") << 500;
    QTest::newRow("pasted line break needs two")
        << QString(499, QLatin1Char('a')) << true << QStringLiteral("\nb") << 499;
}

void TestForms::textBoxLimit() {
    QFETCH(QString, start);
    QFETCH(bool, paste);
    QFETCH(QString, input);
    QFETCH(int, length);
    TextBox box(nullptr);
    box.SetMaxLength(500);
    box.SetText(start);
    if (paste) {
        QApplication::clipboard()->setText(input);
        box.paste();
    } else {
        QTest::keyClicks(&box, input);
    }
    // Text() reports line breaks as CR LF, so the expected lengths count each break as two
    // characters.
    QCOMPARE(box.Text().size(), length);
}

// The widget holds line breaks as a bare newline, while Text() gives them back as CR LF. Setting
// and then reading Text therefore returns the same string.
void TestForms::textBoxLineBreaksAreCrLf() {
    TextBox box(nullptr);
    box.SetText(QStringLiteral("one\r\ntwo"));
    QCOMPARE(box.toPlainText(), QStringLiteral("one\ntwo"));
    QCOMPARE(box.Text(), QStringLiteral("one\r\ntwo"));
}

// Change fires on a SetValue made from code and again on a page step: 500 plus the LargeChange of
// 175 gives 675.
void TestForms::scrollBarChangeOnSet() {
    VScrollBar bar(nullptr);
    bar.SetMax(995);
    bar.SetLargeChange(175);
    QList<int> seen;
    bar.Change = [&] { seen << bar.Value(); };
    bar.SetValue(500);
    bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(seen, (QList<int>{500, 675}));
}

// TopF keeps a fractional position that the integer Top cannot hold. Adding 8.5 to -76.5 lands
// exactly on -68, where both agree. The first check accepts either rounding of -76.5.
void TestForms::pictureBoxKeepsFractionalTop() {
    Window w;
    PictureBox box(&w);
    box.Move(0, 0, 10, 85);
    box.SetTopF(-76.5);
    QCOMPARE(box.TopF(), -76.5);
    QVERIFY(box.Top() == -76 || box.Top() == -77);
    box.SetTopF(box.TopF() + 8.5);
    QCOMPARE(box.TopF(), -68.0);
    QCOMPARE(box.Top(), -68);
}

// Line with a colour is expected to draw the border of the box from (0,0) to (19,13) inclusive.
// The right edge at (19,5) is coloured, while the inside point (5,5) and the outside point (20,14)
// stay white.
void TestForms::pictureBoxOutline() {
    Window w;
    PictureBox box(&w);
    box.SetPicture(filled({30, 30}, Qt::white));
    box.Line(0, 0, 19, 13, QColor(0, 250, 250));
    const QImage& s = box.Surface();
    QCOMPARE(s.pixelColor(0, 0), QColor(0, 250, 250));
    QCOMPARE(s.pixelColor(19, 13), QColor(0, 250, 250));
    QCOMPARE(s.pixelColor(19, 5), QColor(0, 250, 250));
    QCOMPARE(s.pixelColor(5, 5), QColor(Qt::white));
    QCOMPARE(s.pixelColor(20, 14), QColor(Qt::white));
}

// A timer that is not enabled cannot doze: Doze changes nothing and Wake reports 0 missed ticks.
void TestForms::dozingTimerStaysEnabled() {
    int ticks = 0;
    QObject owner;
    Timer t(&owner, [&] { ++ticks; });
    t.SetInterval(100);
    t.Doze(); // not running: nothing to doze
    QVERIFY(!t.Enabled());
    QVERIFY(!t.Dozing());
    QCOMPARE(t.Wake(), 0);

    // Dozing keeps the timer enabled but holds back its callback. With a 100 ms interval, the 250
    // ms wait delivers no ticks at all.
    t.SetEnabled(true);
    t.Doze();
    QVERIFY(t.Enabled());
    QVERIFY(t.Dozing());
    t.SetEnabled(true); // already enabled: still asleep, woken only by Wake
    QVERIFY(t.Dozing());
    QTest::qWait(250);
    QCOMPARE(ticks, 0);
    // At least the two ticks it slept through (more on a busy machine).
    QVERIFY(t.Wake() >= 2);
    // Waking ends the doze with the timer still enabled. A second Wake finds no missed ticks, and
    // normal ticks then resume.
    QVERIFY(!t.Dozing());
    QVERIFY(t.Enabled());
    QCOMPARE(t.Wake(), 0);
    QTRY_VERIFY(ticks > 0);

    // Disabling a dozing timer turns it off. Wake then reports 0 and does not enable it again.
    t.Doze();
    t.SetEnabled(false); // off is off, dozing or not
    QVERIFY(!t.Enabled());
    QCOMPARE(t.Wake(), 0);
    QVERIFY(!t.Enabled());
}

QTEST_MAIN(TestForms)
#include "tst_forms.moc"
