// Every keyed window at the ratio the test runs at (CTest runs this program
// at 1, 1.25, 1.5, 2 and 3 through QT_SCALE_FACTOR): the shape is built in
// device pixels and matches the drawn picture to the pixel, pictures stay
// crisp (no colour that no picture has), text is drawn at the desktop's
// scale without anti-aliasing, and physical screen points meet the windows.
#include "autotalk/tsz.h"
#include "autotalk/tuo.h"
#include "autotalk/zhlp.h"
#include "library/blb.h"
#include "panel/bl.h"
#include "screens/screens.h"
#include "support/harness.h"

#include <QDirIterator>
#include <QScrollBar>
#include <QSet>
#include <QtTest>

#include <cmath>

using namespace rd;
using rd::test::Harness;

namespace {

// Every colour of every picture, and the text colours of the panel's and
// the library's rows.
QSet<QRgb> pictureColours() {
    forms::skin(QStringLiteral("bl.png")); // registers the pictures
    QSet<QRgb> colours{qRgb(0, 0, 64), qRgb(64, 0, 0), qRgb(0, 0, 0)};
    QDirIterator it(QStringLiteral(":/skins"));
    while (it.hasNext()) {
        const QImage img = QImage(it.next()).convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                colours.insert(img.pixel(x, y) | 0xFF000000);
    }
    return colours;
}

forms::Form* windowNamed(Harness& h, const QString& name) {
    Program& p = *h.prog;
    if (name == "panel") return &p.bl();
    if (name == "panel with set 1") {
        p.bl().An_MouseDown(1);
        return &p.bl();
    }
    if (name == "library") {
        p.blB.Show();
        return &p.blB();
    }
    if (name == "settings") {
        p.Tsz.Show();
        return &p.Tsz();
    }
    if (name == "menu") {
        p.zHlp.Show();
        return &p.zHlp();
    }
    if (name == "crosshair") {
        p.Tuo1.Show();
        return &p.Tuo1();
    }
    return nullptr;
}

} // namespace

class TestScaling : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void keyedWindowShapedInDevicePixels_data();
    void keyedWindowShapedInDevicePixels();
    void phraseTextAtTheDesktopsScale();
    void crosshairCentreUnderThePointer();
    void pointOnItsButtonRefused_data();
    void pointOnItsButtonRefused();

private:
    double ratio_ = 1.0;
    QSet<QRgb> colours_;
};

void TestScaling::initTestCase() {
    ratio_ = qApp->devicePixelRatio();
    const QByteArray asked = qgetenv("QT_SCALE_FACTOR");
    if (!asked.isEmpty()) QCOMPARE(ratio_, asked.toDouble());
    qInfo("device pixel ratio %g", ratio_);
    colours_ = pictureColours();
}

void TestScaling::keyedWindowShapedInDevicePixels_data() {
    QTest::addColumn<QString>("window");
    for (const char* w : {"panel", "panel with set 1", "library", "settings", "menu", "crosshair"})
        QTest::newRow(w) << QString::fromLatin1(w);
}

void TestScaling::keyedWindowShapedInDevicePixels() {
    QFETCH(QString, window);
    Harness h;
    h.startToPanel();
    forms::Form* f = windowNamed(h, window);
    QVERIFY(f && f->Keyed());
    QCoreApplication::processEvents();
    f->rebuildShape();
    const QImage drawn = f->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(drawn.size(),
             QSize(int(std::lround(f->width() * ratio_)), int(std::lround(f->height() * ratio_))));
    const QRegion shape = h.desk.windowShape(f);
    QCOMPARE(shape, f->shape());
    QVERIFY(!shape.isEmpty());
    QVERIFY2(QRect(QPoint(0, 0), drawn.size()).contains(shape.boundingRect()),
             "the shape reaches beyond the window");
    // The library's scroll bar is drawn by the widget style, not from a picture.
    QRegion styled;
    for (const QScrollBar* bar : f->findChildren<QScrollBar*>()) {
        const QRect r(bar->mapTo(f, QPoint(0, 0)), bar->size());
        styled +=
            QRect(QPoint(int(std::floor(r.left() * ratio_)), int(std::floor(r.top() * ratio_))),
                  QPoint(int(std::ceil((r.right() + 1) * ratio_)),
                         int(std::ceil((r.bottom() + 1) * ratio_))));
    }
    int keyShown = 0, solidHidden = 0, strange = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb px = drawn.pixel(x, y) | 0xFF000000;
            const bool key = px == forms::KeyColour;
            const bool in = shape.contains(QPoint(x, y));
            keyShown += key && in;
            solidHidden += !key && !in;
            if (!key && !colours_.contains(px) && !styled.contains(QPoint(x, y)) && ++strange == 1)
                qWarning("colour %08x at %d, %d is in no picture", px, x, y);
        }
    }
    QCOMPARE(keyShown, 0);    // no magenta pixel, no fringe
    QCOMPARE(solidHidden, 0); // nothing drawn is cut off
    QCOMPARE(strange, 0);     // crisp: no blended colour
}

void TestScaling::phraseTextAtTheDesktopsScale() {
    Harness h;
    h.startToPanel();
    BlForm& bl = h.prog->bl();
    bl.An_MouseDown(1);
    int longest = 1;
    for (int k = 2; k <= 30; ++k)
        if (bl.L1(k).Caption().size() > bl.L1(longest).Caption().size()) longest = k;
    forms::Label& row = bl.L1(longest);
    QVERIFY(row.isVisible() && !row.Caption().trimmed().isEmpty());
    const QImage img = row.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int top = img.height(), bottom = -1;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QRgb px = img.pixel(x, y) | 0xFF000000;
            if (px != qRgb(0, 0, 64)) continue;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // A 12-pixel face: its ink is about 11 pixels high at ratio 1.
    const int ink = bottom - top + 1;
    QVERIFY2(ink >= 9 * ratio_ && ink <= 13 * ratio_ + 1, qPrintable(QString::number(ink)));
}

void TestScaling::crosshairCentreUnderThePointer() {
    Harness h;
    h.startToPanel();
    const QImage picture =
        forms::skin(QStringLiteral("tuo1.png")).toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb centre = picture.pixel(TuoForm::Centre, TuoForm::Centre) | 0xFF000000;
    QVERIFY(centre != forms::KeyColour);
    h.desk.placeCursor({200, 150});
    h.prog->Tuo1.Show();
    TuoForm& cross = h.prog->Tuo1();
    const QImage drawn = cross.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const auto monitors = screens::current();
    for (int i = 0; i < 12; ++i) {
        const QPoint pointer(200 + i, 150 + 2 * i);
        h.desk.placeCursor(pointer);
        cross.Tim_Timer();
        const QPoint corner(cross.Left() / 15, cross.Top() / 15);
        const QPoint device = pointer - screens::toPhysical(corner, monitors);
        QVERIFY2(QRect(QPoint(0, 0), drawn.size()).contains(device),
                 qPrintable(QStringLiteral("%1,%2").arg(device.x()).arg(device.y())));
        QCOMPARE(drawn.pixel(device) | 0xFF000000, centre);
        // Within the centre pixel's block (give or take the one device pixel
        // that Qt cannot place a window at on fractional ratios), not
        // merely somewhere on an arm of the cross.
        QVERIFY(std::abs(device.x() - 12.5 * ratio_) <= ratio_ / 2 + 1);
        QVERIFY(std::abs(device.y() - 12.5 * ratio_) <= ratio_ / 2 + 1);
    }
    // The click records where the pointer really is.
    cross.Form_MouseDown();
    QCOMPARE(QPoint(h.prog->store.Point1X, h.prog->store.Point1Y), QPoint(211, 172));
}

void TestScaling::pointOnItsButtonRefused_data() {
    QTest::addColumn<QPointF>("where"); // in the button, 0..1 across each side
    QTest::addColumn<QPoint>("nudge");  // physical pixels added
    QTest::addColumn<bool>("refused");
    QTest::newRow("middle") << QPointF(0.5, 0.5) << QPoint() << true;
    QTest::newRow("top-left corner") << QPointF(0, 0) << QPoint() << true;
    QTest::newRow("left of it") << QPointF(0, 0.5) << QPoint(-1, 0) << false;
    QTest::newRow("above it") << QPointF(0.5, 0) << QPoint(0, -1) << false;
    QTest::newRow("right edge") << QPointF(1, 0.5) << QPoint() << true;
    QTest::newRow("right of it") << QPointF(1, 0.5) << QPoint(1, 0) << false;
    QTest::newRow("below it") << QPointF(0.5, 1) << QPoint(0, 1) << false;
}

// The pointer pressed at once on the crosshair button records a physical
// point on that button: refused at any ratio.
void TestScaling::pointOnItsButtonRefused() {
    QFETCH(QPointF, where);
    QFETCH(QPoint, nudge);
    QFETCH(bool, refused);
    Harness h;
    h.startToPanel();
    h.prog->Tsz.Show();
    TszForm& tsz = h.prog->Tsz();
    const forms::Image& b = tsz.An(2);
    const auto monitors = screens::current();
    const QPoint origin(tsz.Left() / 15, tsz.Top() / 15);
    const QPoint tl = screens::toPhysical(origin + b.geometry().topLeft(), monitors);
    const QPoint br = screens::toPhysical(
        origin + b.geometry().topLeft() + QPoint(b.Width(), b.Height()), monitors);
    const QPoint point(tl.x() + int(std::lround(where.x() * (br.x() - tl.x()))),
                       tl.y() + int(std::lround(where.y() * (br.y() - tl.y()))));
    h.prog->store.Point1X = point.x() + nudge.x();
    h.prog->store.Point1Y = point.y() + nudge.y();
    QCOMPARE(tsz.IF_Ero1(), refused);
    QCOMPARE(tsz.ImEro1->isVisibleTo(&tsz), refused);
}

QTEST_MAIN(TestScaling)
#include "tst_scaling.moc"
