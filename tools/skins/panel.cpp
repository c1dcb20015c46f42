// The main panel: its skin with the figure in the lower left corner, the
// hover faces of its seven buttons, the row bar, the edit icon and the eye.

#include "canvas.h"
#include "skins.h"

#include <array>

namespace rd::skins {

namespace {

using namespace colour;

const QSize kPanel(349, 484);

// The hit rectangles of the panel's buttons 1..7; button 6 starts one pixel
// left of the window.
const std::array<QRect, 7> kButtons = {{
    {24, 405, 16, 15},
    {18, 420, 19, 17},
    {27, 435, 19, 18},
    {45, 437, 20, 20},
    {61, 427, 16, 17},
    {-1, 426, 18, 18},
    {4, 459, 18, 18},
}};
const QRect kEye(42, 405, 11, 11);

// The figure's plate: the button rectangles and the eye, each with a rounded
// margin, on a round body. Drawn twice, grown by one pixel for the gold rim.
void plate(Canvas& c, int pad, QRgb col) {
    const QMargins m(pad, pad, pad, pad);
    for (const QRect& r : kButtons)
        c.roundRect(r + m, 4 + pad, col);
    c.roundRect(kEye + m, 3 + pad, col);
    c.ellipse(QRect(12, 402, 60, 62) + m, col);
}

// A branch of plum wood linking the blossoms (the button faces).
void branch(Canvas& c) {
    auto centre = [](int k) { return QRectF(kButtons[size_t(k - 1)]).center(); };
    QPainterPath p;
    p.moveTo(centre(7));
    p.lineTo(centre(3));
    p.lineTo(centre(4));
    p.lineTo(centre(5));
    p.moveTo(centre(3));
    p.lineTo(centre(2));
    p.lineTo(centre(1));
    p.lineTo(QRectF(kEye).center());
    p.moveTo(centre(2));
    p.lineTo(centre(6));
    c.stroke(p, 2, darkGold);
}

// Set buttons 1..5: a numbered coin, cream at rest and red when hovered.
void setFace(Canvas& c, int k, bool hot) {
    const QRect r = kButtons[size_t(k - 1)];
    c.ellipse(r, hot ? gold : darkGold);
    c.ellipse(r.adjusted(1, 1, -1, -1), hot ? brightRed : cream);
    c.text(r.adjusted(1, 1, -1, -1), QString::number(k), 12, hot ? white : darkRed, Qt::AlignCenter,
           true);
}

// Button 6, the settings menu: a gear.
void gearFace(Canvas& c, bool hot) {
    const QRect r = kButtons[5];
    if (hot) c.roundRect(r, 4, brightRed);
    // Doubled coordinates from the centre, so that pixel centres are integers.
    const int cx = 2 * r.left() + r.width();
    const int cy = 2 * r.top() + r.height();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const int dx = 2 * x + 1 - cx;
            const int dy = 2 * y + 1 - cy;
            const int d2 = dx * dx + dy * dy;
            const bool tooth =
                qAbs(dx) <= 3 || qAbs(dy) <= 3 || qAbs(dx - dy) <= 4 || qAbs(dx + dy) <= 4;
            if (d2 <= 16) continue; // the hub's hole
            if (d2 <= 120 || (tooth && d2 <= 256)) c.set(x, y, hot ? cream : gold);
        }
    }
}

// Button 7, exit: a cross on a red disc.
void exitFace(Canvas& c, bool hot) {
    const QRect r = kButtons[6];
    c.ellipse(r, gold);
    c.ellipse(r.adjusted(1, 1, -1, -1), hot ? brightRed : red);
    const int cx = 2 * r.left() + r.width();
    const int cy = 2 * r.top() + r.height();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const int dx = 2 * x + 1 - cx;
            const int dy = 2 * y + 1 - cy;
            if (dx * dx + dy * dy <= 100 && (qAbs(dx - dy) <= 2 || qAbs(dx + dy) <= 2))
                c.set(x, y, hot ? white : cream);
        }
    }
}

// Eye frame n (1..10): look ahead, left, right, then blink.
QImage eye(int n) {
    struct Pose {
        int halfHeight; // of the opening, 0 = closed
        int look;       // pupil offset to the right
    };
    static const std::array<Pose, 10> poses = {{
        {3, 0},
        {3, -2},
        {3, -3},
        {3, 0},
        {3, 2},
        {3, 3},
        {3, 0},
        {1, 0},
        {0, 0},
        {1, 0},
    }};
    const Pose pose = poses[size_t(n - 1)];
    Canvas c(kEye.size(), darkRed);
    if (pose.halfHeight == 0) {
        c.fill(QRect(1, 5, 9, 1), gold);
        for (int x : {2, 5, 8})
            c.set(x, 6, gold);
        return c.image();
    }
    // The opening: an ellipse over the pixel centres, 11 wide.
    const int w = 11;
    const int h = 2 * pose.halfHeight + 1;
    for (int y = 0; y < 11; ++y) {
        for (int x = 0; x < 11; ++x) {
            const int dx = 2 * x + 1 - 11;
            const int dy = 2 * y + 1 - 11;
            if (dx * dx * h * h + dy * dy * w * w <= w * w * h * h) c.set(x, y, white);
        }
    }
    for (int y = 4; y <= 6; ++y)
        for (int x = 4 + pose.look; x <= 6 + pose.look; ++x)
            if (c.at(x, y) == white) c.set(x, y, black);
    c.outline(QRect(0, 0, 11, 11), darkRed, gold);
    return c.image();
}

// The panel with its figure, button k drawn hovered (0 = none). One pixel
// wider than the panel, so that button 6 can reach to x = -1.
Canvas figure(int hot) {
    Canvas c(QSize(kPanel.width() + 1, kPanel.height()), key, QPoint(-1, 0));
    plate(c, 3, gold);
    plate(c, 2, darkRed);
    branch(c);
    for (QPoint p : {QPoint(62, 415), QPoint(36, 459)})
        c.diamond(p, gold, darkGold);
    for (int k = 1; k <= 5; ++k)
        setFace(c, k, hot == k);
    gearFace(c, hot == 6);
    exitFace(c, hot == 7);
    c.copy(eye(1), kEye.topLeft());
    return c;
}

QImage panelSkin() {
    return figure(0).crop(QRect(QPoint(0, 0), kPanel));
}

QImage buttonHover(int k) {
    return figure(k).crop(kButtons[size_t(k - 1)]);
}

// A plum blossom on key colour, the row's mark.
void blossom(Canvas& c) {
    // Petal centres in doubled coordinates around the pixel centre (7, 8).
    static const std::array<QPoint, 5> petals = {{{0, -9}, {8, -3}, {5, 7}, {-5, 7}, {-8, -3}}};
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 15; ++x) {
            const int dx = 2 * x + 1 - 15;
            const int dy = 2 * y + 1 - 17;
            if (dx * dx + dy * dy <= 9) {
                c.set(x, y, gold);
                continue;
            }
            bool in = dx * dx + dy * dy <= 16;
            for (const QPoint& p : petals) {
                const int px = dx - p.x();
                const int py = dy - p.y();
                in = in || px * px + py * py <= 21;
            }
            if (in) c.set(x, y, red);
        }
    }
    c.outline(QRect(0, 0, 15, 16), key, darkRed);
}

// The row bar: the blossom in the first 15 pixels, a dark edge, a cream bar
// with a gold line at its foot that separates stacked rows.
QImage rowBar() {
    Canvas c(QSize(504, 16));
    blossom(c);
    c.fill(QRect(15, 0, 1, 16), darkRed);
    c.fill(QRect(16, 0, 488, 16), cream);
    c.fill(QRect(16, 15, 488, 1), gold);
    return c.image();
}

// Edit icon frame n (1..6): a pencil writing a wavy line; frame 6, never
// shown, holds the pencil at rest.
QImage editIcon(int n) {
    Canvas c(QSize(20, 16), cream);
    c.frame(QRect(0, 0, 20, 15), darkRed);
    c.fill(QRect(0, 15, 20, 1), darkRed);
    const bool writing = n <= 5;
    const int tipX = writing ? 2 + n : 3;
    const int tipY = writing ? 12 - (n % 2) : 10;
    // The line written so far, one wave per two pixels.
    if (writing)
        for (int x = 2; x < tipX; ++x)
            c.set(x, 13 - ((x / 2) % 2), red);
    // The pencil, from its lead up and to the right: lead, wood, body,
    // ferrule, eraser, each a three-pixel-wide diagonal slice.
    auto slice = [&](int t, QRgb col) {
        const int x = tipX + t;
        const int y = tipY - t;
        c.set(x, y, col);
        if (t > 0) {
            c.set(x + 1, y, col);
            c.set(x, y - 1, col);
        }
    };
    static const std::array<QRgb, 9> body = {
        {black, darkGold, darkGold, orange, orange, orange, orange, gold, pink}};
    for (int t = 0; t < int(body.size()); ++t)
        slice(t, body[size_t(t)]);
    // Keep the frame on top of a pencil that reaches it.
    c.frame(QRect(0, 0, 20, 15), darkRed);
    return c.image();
}

} // namespace

QList<Picture> panelPictures() {
    QList<Picture> out;
    out << Picture{QStringLiteral("bl.png"), kPanel, panelSkin};
    for (int k = 1; k <= 7; ++k)
        out << Picture{QStringLiteral("bl_hover%1.png").arg(k), kButtons[size_t(k - 1)].size(),
                       [k] { return buttonHover(k); }};
    out << Picture{QStringLiteral("bl_row.png"), QSize(504, 16), rowBar};
    for (int n = 1; n <= 6; ++n)
        out << Picture{QStringLiteral("bl_edit%1.png").arg(n), QSize(20, 16),
                       [n] { return editIcon(n); }};
    for (int n = 1; n <= 10; ++n)
        out << Picture{QStringLiteral("bl_eye%1.png").arg(n), kEye.size(), [n] { return eye(n); }};
    return out;
}

} // namespace rd::skins
