// The notice windows: the start-up splash with its bar, the second-copy
// notice and the sent badge.

#include "canvas.h"
#include "skins.h"

#include <QTransform>

#include <array>

namespace rd::skins {

namespace {

using namespace colour;

// A galloping horse facing right, in a 100 x 90 design box, drawn at `at`
// scaled by `scale`: red with a dark red rim, a gold mane and tail tips and
// a cream eye.
void horse(Canvas& c, QPointF at, qreal scale) {
    QTransform t;
    t.translate(at.x(), at.y());
    t.scale(scale, scale);

    // A closed outline through the points, smoothed with quadratic curves
    // through the midpoints.
    auto smooth = [&](std::initializer_list<QPointF> pts) {
        const QList<QPointF> p(pts);
        QPainterPath path;
        const qsizetype n = p.size();
        path.moveTo((p[n - 1] + p[0]) / 2);
        for (qsizetype i = 0; i < n; ++i)
            path.quadTo(p[i], (p[i] + p[(i + 1) % n]) / 2);
        path.closeSubpath();
        return t.map(path);
    };
    auto line = [&](std::initializer_list<QPointF> pts) {
        QPainterPath p;
        auto it = pts.begin();
        p.moveTo(*it);
        for (++it; it != pts.end(); ++it)
            p.lineTo(*it);
        return t.map(p);
    };
    struct Limb {
        QPainterPath path;
        qreal width;
    };

    const QList<QPainterPath> solids = {
        // Body, from the rump over the back to the chest and the belly.
        smooth({{22, 40}, {40, 34}, {58, 34}, {70, 36}, {78, 46}, {66, 58}, {44, 58}, {24, 56}}),
        // Neck, rising forward.
        smooth({{58, 38}, {66, 20}, {74, 8}, {84, 10}, {84, 22}, {78, 44}}),
        // Head, muzzle down and to the right.
        smooth({{74, 9}, {84, 5}, {92, 14}, {98, 24}, {95, 30}, {86, 27}, {80, 20}}),
        // Ear.
        smooth({{77, 8}, {78, 0}, {83, 6}}),
        // Tail, streaming back.
        smooth({{24, 42}, {12, 32}, {2, 30}, {6, 38}, {4, 50}, {14, 48}, {22, 52}}),
    };
    const QList<Limb> limbs = {
        {line({{70, 50}, {80, 60}}), 7}, // near foreleg, reaching forward
        {line({{80, 60}, {92, 56}}), 4},
        {line({{64, 54}, {70, 70}}), 6}, // far foreleg
        {line({{70, 70}, {82, 76}}), 4},
        {line({{30, 52}, {22, 66}}), 7}, // near hind leg, pushing off
        {line({{22, 66}, {8, 72}}), 4},
        {line({{38, 54}, {40, 70}}), 6}, // far hind leg
        {line({{40, 70}, {32, 84}}), 4},
    };

    // Gold locks of the mane flowing back from the crest, and of the tail.
    const QList<QPainterPath> locks = {
        line({{76, 9}, {68, 14}, {62, 12}}),
        line({{72, 15}, {64, 21}, {57, 20}}),
        line({{68, 22}, {61, 29}, {54, 28}}),
        line({{18, 40}, {8, 34}}),
        line({{16, 48}, {8, 46}}),
    };
    const qreal lock = qMax<qreal>(1, 2.5 * scale);

    // Rim first, everything one pixel larger, then the body on top.
    for (const QPainterPath& p : solids) {
        c.path(p, darkRed);
        c.stroke(p, 2, darkRed);
    }
    for (const Limb& l : limbs)
        c.stroke(l.path, l.width * scale + 2, darkRed);
    for (const QPainterPath& p : locks)
        c.stroke(p, lock + 2, darkRed);
    for (const QPainterPath& p : solids)
        c.path(p, red);
    for (const Limb& l : limbs)
        c.stroke(l.path, l.width * scale, red);
    for (const QPainterPath& p : locks)
        c.stroke(p, lock, gold);
    // The bridle.
    c.stroke(line({{80, 12}, {90, 26}}), qMax<qreal>(1, 1.5 * scale), gold);
    const QPointF eye = t.map(QPointF(85, 13));
    c.set(int(eye.x()), int(eye.y()), cream);
}

// The splash bar's frame: white with a red border.
QImage splashBar() {
    Canvas c(QSize(100, 5), white);
    c.frame(QRect(0, 0, 100, 5), red);
    return c.image();
}

QImage splashMove() {
    return Canvas(QSize(100, 5), red).image();
}

QImage splash() {
    Canvas c(QSize(100, 98));
    horse(c, QPointF(0, 2), 1.0);
    c.copy(splashBar(), QPoint(0, 93));
    return c.image();
}

// A red flower-shaped badge around (cx, cy) carrying one character.
void flowerBadge(Canvas& c, QPoint centre, const QString& ch) {
    // Doubled coordinates: a disc of radius 12 and eight petals of radius 5
    // at distance 11.
    static const std::array<QPoint, 8> petals = {
        {{22, 0}, {16, 16}, {0, 22}, {-16, 16}, {-22, 0}, {-16, -16}, {0, -22}, {16, -16}}};
    const QRect area(centre.x() - 17, centre.y() - 17, 35, 35);
    Canvas shape(area.size(), key, area.topLeft());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const int dx = 2 * (x - centre.x());
            const int dy = 2 * (y - centre.y());
            bool in = dx * dx + dy * dy <= 24 * 24;
            for (const QPoint& p : petals)
                in = in || (dx - p.x()) * (dx - p.x()) + (dy - p.y()) * (dy - p.y()) <= 100;
            if (in) shape.set(x, y, red);
        }
    }
    shape.outline(area, key, darkRed);
    // A gold ring inside the disc.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const int dx = 2 * (x - centre.x());
            const int dy = 2 * (y - centre.y());
            const int d2 = dx * dx + dy * dy;
            if (d2 > 18 * 18 && d2 <= 20 * 20) shape.set(x, y, gold);
        }
    }
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (shape.at(x, y) != key) c.set(x, y, shape.at(x, y));
    c.text(QRect(centre.x() - 8, centre.y() - 8, 17, 17), ch, 16, cream, Qt::AlignCenter, true);
}

// Second-copy notice: a small horse and six badges reading 不要重复打开.
QImage secondCopy() {
    Canvas c(QSize(274, 55));
    horse(c, QPointF(1, 3), 0.55);
    const QString words = QStringLiteral("不要重复打开");
    for (int i = 0; i < int(words.size()); ++i)
        flowerBadge(c, QPoint(76 + 36 * i, 27), words.mid(i, 1));
    return c.image();
}

// Sent badge: "ok" in a red oval; its corners, (0, 0) above all, stay key
// colour so that a click at the badge's corner reaches the window below.
QImage sentBadge() {
    Canvas c(QSize(20, 16));
    c.ellipse(QRect(0, 0, 20, 16), darkRed);
    c.ellipse(QRect(1, 1, 18, 14), red);
    c.text(QRect(2, 2, 16, 12), QStringLiteral("ok"), 12, white);
    return c.image();
}

} // namespace

QList<Picture> noticePictures() {
    return {
        {QStringLiteral("zqd.png"), QSize(100, 98), splash},
        {QStringLiteral("zqd_bar.png"), QSize(100, 5), splashBar},
        {QStringLiteral("zqd_move.png"), QSize(100, 5), splashMove},
        {QStringLiteral("zstop.png"), QSize(274, 55), secondCopy},
        {QStringLiteral("ok.png"), QSize(20, 16), sentBadge},
    };
}

} // namespace rd::skins
