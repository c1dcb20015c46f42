#pragma once

// Pixel-exact drawing for the skins. Everything that can touch the key colour
// is drawn here without anti-aliasing, with integer shape tests, so that the
// pictures come out the same on every run and have hard edges against magenta.

#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QRect>
#include <QRgb>
#include <QString>

namespace rd::skins {

// The palette. Every colour that the pictures use next to the key colour is
// named here and nowhere else.
namespace colour {
inline constexpr QRgb key = 0xffff00ff;       // invisible and click-through
inline constexpr QRgb darkRed = 0xff7a1114;   // frames, plates, outlines
inline constexpr QRgb red = 0xffc8161d;       // faces, horse, badges
inline constexpr QRgb brightRed = 0xffe8453c; // hovered faces
inline constexpr QRgb cream = 0xfffff3d6;     // bars and light faces
inline constexpr QRgb gold = 0xffe6b422;      // rims and ornaments
inline constexpr QRgb darkGold = 0xff9c6b12;  // branch, pencil tip, shadows
inline constexpr QRgb orange = 0xfff39800;    // highlighted menu faces
inline constexpr QRgb pink = 0xfff6c1c1;      // number cells, eraser
inline constexpr QRgb yellow = 0xfffff5a0;    // first calibration band
inline constexpr QRgb lavender = 0xffe3ddf7;  // second calibration band
inline constexpr QRgb blue = 0xff1f4fbf;      // the send-button crosshair
inline constexpr QRgb darkBlue = 0xff122f7a;  // its outline
inline constexpr QRgb white = 0xffffffff;
inline constexpr QRgb black = 0xff000000;
} // namespace colour

// All colours of the palette, the key colour included.
QList<QRgb> paletteColours();

// The one text face of the pictures: a Song-style CJK font, drawn without
// anti-aliasing. Stops the generator when the machine lacks the font, since a
// substitute would draw different pixels.
QFont songFont(int pixelSize);

// A picture being drawn. Coordinates are logical: `origin` is the logical
// point of pixel (0, 0), which lets a picture reach one pixel beyond a
// window's edge (the panel's button 6 does). Writes outside are ignored.
class Canvas {
public:
    explicit Canvas(QSize size, QRgb fill = colour::key, QPoint origin = {});

    void set(int x, int y, QRgb c);
    QRgb at(int x, int y) const;

    void fill(const QRect& r, QRgb c);
    // A one-pixel border just inside r.
    void frame(const QRect& r, QRgb c);
    // The ellipse inscribed in r, symmetric to the pixel.
    void ellipse(const QRect& r, QRgb c);
    // A rectangle whose corners are quarter circles of the given radius.
    void roundRect(const QRect& r, int radius, QRgb c);
    // A small 5 x 5 diamond ornament centred on p.
    void diamond(QPoint p, QRgb core, QRgb edge);
    // A shape filled by Qt's rasteriser with anti-aliasing off.
    void path(const QPainterPath& p, QRgb c);
    void stroke(const QPainterPath& p, qreal width, QRgb c);
    void copy(const QImage& src, QPoint at);
    // Every pixel of `area` that shows `ground` and touches (4-adjacent) a
    // pixel of another colour becomes `line`: a hard one-pixel rim.
    void outline(const QRect& area, QRgb ground, QRgb line);

    // One line of text centred (or aligned) in `band` by its actual inked
    // pixels. `heavy` doubles every stroke one pixel to the right. Stops the
    // generator if the ink does not fit the band.
    void text(const QRect& band, const QString& s, int pixelSize, QRgb c,
              Qt::Alignment align = Qt::AlignCenter, bool heavy = false);
    // Text wrapped to the band's width, `lineStep` pixels per line, starting at
    // the band's top and centred vertically in it. Stops the generator if a
    // line would leave the band.
    void paragraph(const QRect& band, const QString& s, int pixelSize, int lineStep, QRgb c);

    QImage image() const { return img_; }
    QImage crop(const QRect& logical) const;

private:
    QImage img_;
    QPoint origin_;
};

// Breaks s into lines no wider than `width` at the given size. A line never
// starts with closing punctuation nor ends with an opening quote.
QStringList wrapText(const QString& s, int pixelSize, int width);

} // namespace rd::skins
