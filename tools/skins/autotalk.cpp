// Automatic talk: the settings menu, the target-point settings window, the
// crosshair windows and their labels, and the test marker.

#include "canvas.h"
#include "skins.h"

#include <array>

namespace rd::skins {

namespace {

using namespace colour;

// ---- The settings menu ----

const QSize kMenu(120, 87);
struct Face {
    QRect rect;
    QString text;
};
// Entry k-1 is hover picture k: three options that get a bullet, then the close button; the
// rectangles give both the crop and the listed size of each hover picture.
const std::array<Face, 4> kMenuFaces = {{
    {{10, 3, 107, 19}, QStringLiteral("打开备用语句库")},
    {{10, 26, 86, 19}, QStringLiteral("关闭自动发话")},
    {{10, 49, 86, 19}, QStringLiteral("启动自动发话")},
    {{36, 71, 48, 16}, QStringLiteral("关闭")},
}};

// A rectangular face with a one-pixel rim and its text.
void face(Canvas& c, const QRect& r, const QString& text, QRgb rim, QRgb ground, QRgb ink,
          int pixelSize = 12) {
    // Filling the whole rectangle with the rim colour and then the inset with the ground leaves
    // exactly one rim pixel on each side; the text uses the same inset.
    c.fill(r, rim);
    c.fill(r.adjusted(1, 1, -1, -1), ground);
    c.text(r.adjusted(1, 1, -1, -1), text, pixelSize, ink);
}

// hot picks the face drawn lit, 1 to 4; 0 matches no face, so nothing is lit.
Canvas menu(int hot) {
    Canvas c(kMenu);
    c.roundRect(QRect(QPoint(0, 0), kMenu), 6, gold);
    // The dark red fill, one pixel in and one step smaller in radius, leaves a one-pixel gold
    // border.
    c.roundRect(QRect(1, 1, kMenu.width() - 2, kMenu.height() - 2), 5, darkRed);
    for (int k = 1; k <= 4; ++k) {
        const Face& f = kMenuFaces[size_t(k - 1)];
        const bool on = hot == k;
        if (k <= 3) {
            face(c, f.rect, f.text, on ? darkRed : darkGold, on ? orange : cream, darkRed);
            // A bullet left of the face.
            const int y = f.rect.center().y();
            c.fill(QRect(4, y - 1, 3, 3), gold);
        } else {
            // The close button swaps ground and ink when lit: cream on red becomes red on cream.
            face(c, f.rect, f.text, gold, on ? cream : red, on ? red : cream);
        }
    }
    return c;
}

QImage menuPicture() {
    return menu(0).image();
}

// k must be 1 to 4 to index kMenuFaces; the whole menu is drawn with face k lit, then cut down to
// that face.
QImage menuHover(int k) {
    return menu(k).crop(kMenuFaces[size_t(k - 1)].rect);
}

// The mode dot: a white dot on a red square.
QImage modeDot() {
    Canvas c(QSize(20, 19), red);
    c.frame(QRect(0, 0, 20, 19), darkRed);
    c.ellipse(QRect(5, 4, 10, 11), white);
    return c.image();
}

// ---- Crosshairs ----

// A four-headed arrow cross, 25 x 25 at `at`, centre pixel (12, 12), with a
// white rim so that it shows on any chat window.
void cross(Canvas& c, QPoint at, QRgb col) {
    // The cross is drawn first on its own canvas filled with key, addressed in the same
    // coordinates as c.
    const QRect area(at, QSize(25, 25));
    Canvas shape(area.size(), key, at);
    for (int y = 0; y < 25; ++y) {
        for (int x = 0; x < 25; ++x) {
            const int ax = qAbs(x - 12);
            const int ay = qAbs(y - 12);
            // Each shaft is three pixels thick (|offset| ≤ 1) and runs from 4 to 20 along its
            // axis.
            const bool shaft = (ax <= 1 && y >= 4 && y <= 20) || (ay <= 1 && x >= 4 && x <= 20);
            // Pixels on the outermost ring are never set, which leaves room for the white rim.
            const int edge = qMin(qMin(x, 24 - x), qMin(y, 24 - y)); // distance to a side
            // Arrow heads: rows 1..4 from each end, widening by one per row.
            const bool headV = (y <= 4 || y >= 20) && ax <= qMin(y, 24 - y) - 1;
            const bool headH = (x <= 4 || x >= 20) && ay <= qMin(x, 24 - x) - 1;
            if (edge >= 1 && (shaft || headV || headH)) shape.set(at.x() + x, at.y() + y, col);
        }
    }
    shape.outline(area, key, white);
    // Only pixels that are not key are copied, so the square behind the cross leaves c as it was.
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 25; ++x)
            if (shape.at(at.x() + x, at.y() + y) != key)
                c.set(at.x() + x, at.y() + y, shape.at(at.x() + x, at.y() + y));
}

QImage crosshairWindow(QRgb col) {
    // The picture is 135 wide, but the cross fills only its left 25 × 25.
    Canvas c(QSize(135, 25));
    cross(c, QPoint(0, 0), col);
    return c.image();
}

QImage crosshairLabel(const QString& text, QRgb col) {
    Canvas c(QSize(109, 17), cream);
    c.frame(QRect(0, 0, 109, 17), col);
    c.text(QRect(1, 1, 107, 15), text, 12, col);
    return c.image();
}

// The test marker: a dark red arrow pointing up and left, its tip at (3, 2).
QImage testMarker() {
    Canvas c(QSize(25, 25));
    for (int y = 0; y < 25; ++y) {
        for (int x = 0; x < 25; ++x) {
            // At the tip, u = v = 0; the head is the triangle u + v ≤ 11 below and to the right of
            // it. The shaft is a five-pixel diagonal band (|u − v| ≤ 2) from u + v = 6 to 34.
            const int u = x - 3; // from the tip
            const int v = y - 2;
            const bool head = u >= 0 && v >= 0 && u + v <= 11;
            const bool shaft = qAbs(u - v) <= 2 && u + v >= 6 && u + v <= 34;
            if (head || shaft) c.set(x, y, darkRed);
        }
    }
    return c.image();
}

// ---- The target-point settings window ----

const QSize kSettings(396, 223);
// In hover order: exit, the red crosshair, the blue crosshair, the test button.
const std::array<QRect, 4> kSettingsButtons = {{
    {326, 5, 55, 20},
    {14, 31, 31, 30},
    {15, 69, 30, 30},
    {271, 105, 82, 19},
}};
// Each band sits behind one crosshair button and its instructions.
const QRect kBand1(8, 30, 380, 34);
const QRect kBand2(8, 66, 380, 35);

// A crosshair face: the cross centred on the button, on a light ground when
// hovered.
void crossFace(Canvas& c, const QRect& r, QRgb col, bool hot) {
    if (hot) {
        c.fill(r, darkRed);
        c.fill(r.adjusted(1, 1, -1, -1), white);
    }
    // For button 2 (14, 31, 31 × 30) the cross starts at (17, 33).
    cross(c, QPoint(r.left() + (r.width() - 25) / 2, r.top() + (r.height() - 25) / 2), col);
}

// hot works as in menu: 1 to 4 lights the matching button, 0 lights none.
Canvas settings(int hot) {
    Canvas c(kSettings);
    c.roundRect(QRect(QPoint(0, 0), kSettings), 6, gold);
    c.roundRect(QRect(1, 1, kSettings.width() - 2, kSettings.height() - 2), 5, darkRed);
    // The white panel covers x 4 to 391 and y 29 to 218; the bands and footer are painted over it.
    c.fill(QRect(4, 29, 388, 190), white);
    c.text(QRect(10, 4, 220, 22), QStringLiteral("自动发话点击设置"), 14, cream, Qt::AlignLeft,
           true);

    const QRect exit = kSettingsButtons[0];
    face(c, exit, QStringLiteral("退出"), hot == 1 ? gold : darkGold, hot == 1 ? orange : cream,
         darkRed);

    c.fill(kBand1, gold);
    c.fill(kBand1.adjusted(1, 1, -1, -1), yellow);
    crossFace(c, kSettingsButtons[1], red, hot == 2);
    c.paragraph(QRect(48, 31, 336, 32),
                QStringLiteral("点击左侧十字图标，移动到任意聊天工具内的发话框内。"
                               "点一下鼠标，发话框位置记忆完毕。"),
                12, 14, black);

    c.fill(kBand2, darkBlue);
    c.fill(kBand2.adjusted(1, 1, -1, -1), lavender);
    crossFace(c, kSettingsButtons[2], blue, hot == 3);
    c.paragraph(QRect(48, 67, 336, 33),
                QStringLiteral("点击左侧十字图标，移动到任意发话框内的“确定”或“发送”"
                               "按钮上，点一下鼠标，发送按钮记忆完毕。"),
                12, 14, black);

    c.text(QRect(10, 104, 256, 20), QStringLiteral("如十字图标移出完毕，请点击一下测试。"), 12,
           darkRed, Qt::AlignLeft);
    face(c, kSettingsButtons[3], QStringLiteral("点击测试"), hot == 4 ? darkRed : gold,
         hot == 4 ? orange : red, hot == 4 ? darkRed : cream);

    c.paragraph(QRect(10, 127, 376, 42),
                QStringLiteral("当您点击本软件上的发话内容时，它会自动点击一下聊天工具中发话框、"
                               "粘贴文字内容、按“确定”或“发送”按钮动作。它能完全模拟人的输入"
                               "文字操作。适用专业长时间客服聊天。"),
                12, 14, black);
    c.paragraph(QRect(10, 170, 376, 28),
                QStringLiteral("注意，请留意聊天工具的窗口位置，如移动窗口位置，会造成模拟自动"
                               "点击位置不准。达不到自动发话的目的。"),
                12, 14, red);

    // A one-pixel gold line above the dark red footer strip.
    c.fill(QRect(4, 200, 388, 1), gold);
    c.fill(QRect(4, 201, 388, 18), darkRed);
    c.text(QRect(4, 201, 388, 18),
           QStringLiteral("不用每次打开都设置，如聊天窗口位置没变化，不用设置。"), 12, cream);
    return c;
}

QImage settingsPicture() {
    return settings(0).image();
}

QImage settingsHover(int k) {
    return settings(k).crop(kSettingsButtons[size_t(k - 1)]);
}

// "Move the crosshair out", red over the first band, blue over the second.
QImage notice(QRgb ground, QRgb rim) {
    // The canvas starts in the rim colour; the inner fill leaves a one-pixel rim.
    Canvas c(QSize(130, 20), rim);
    c.fill(QRect(1, 1, 128, 18), ground);
    c.text(QRect(1, 1, 128, 18), QStringLiteral("请把十字标移出"), 13, white);
    return c.image();
}

} // namespace

// Each entry pairs a file name and size with a function that draws the picture. Each listed size
// is the size of the canvas or rectangle that function produces. The hover lambdas capture k by
// value, so each one keeps its own index.
QList<Picture> autotalkPictures() {
    QList<Picture> out;
    out << Picture{QStringLiteral("zhlp.png"), kMenu, menuPicture};
    for (int k = 1; k <= 4; ++k)
        out << Picture{QStringLiteral("zhlp_hover%1.png").arg(k),
                       kMenuFaces[size_t(k - 1)].rect.size(), [k] { return menuHover(k); }};
    out << Picture{QStringLiteral("zhlp_dot.png"), QSize(20, 19), modeDot};
    out << Picture{QStringLiteral("tsz.png"), kSettings, settingsPicture};
    for (int k = 1; k <= 4; ++k)
        out << Picture{QStringLiteral("tsz_hover%1.png").arg(k),
                       kSettingsButtons[size_t(k - 1)].size(), [k] { return settingsHover(k); }};
    out << Picture{QStringLiteral("tsz_ero1.png"), QSize(130, 20),
                   [] { return notice(red, darkRed); }};
    out << Picture{QStringLiteral("tsz_ero2.png"), QSize(130, 20),
                   [] { return notice(blue, darkBlue); }};
    out << Picture{QStringLiteral("tuo1.png"), QSize(135, 25), [] { return crosshairWindow(red); }};
    out << Picture{QStringLiteral("tuo2.png"), QSize(135, 25),
                   [] { return crosshairWindow(blue); }};
    out << Picture{QStringLiteral("tuo1_ok.png"), QSize(109, 17),
                   [] { return crosshairLabel(QStringLiteral("发话框记忆ok!"), red); }};
    out << Picture{QStringLiteral("tuo2_ok.png"), QSize(109, 17),
                   [] { return crosshairLabel(QStringLiteral("确定钮记忆ok!"), blue); }};
    out << Picture{QStringLiteral("tuo3.png"), QSize(25, 25), testMarker};
    return out;
}

} // namespace rd::skins
