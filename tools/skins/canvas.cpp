/*
 * Canvas holds an RGB32 image addressed in logical coordinates, shifted by an origin, and most
 * drawing routines send their pixels through set, which drops writes that fall outside the image.
 * Shapes are filled by integer inside-tests on each pixel, while path and stroke hand the work to
 * QPainter with anti-aliasing off. Text goes through inkOf, which renders a line into a padded
 * mask, rejects grey pixels and finds the inked box, so text and paragraph can place glyphs by
 * their real ink. songFont is the one font source, and wrapText breaks lines using its metrics.
 */
#include "canvas.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>

namespace rd::skins {

namespace {

// songFont compares this name exactly with the family that QFontInfo reports, so any difference
// stops the generator.
const QString kFamily = QStringLiteral("AR PL UMing CN");

// The inked pixels of one line of text: a black-on-white mask and the inked
// box, both relative to the pen position (x of the first glyph, baseline 0).
struct Ink {
    QImage mask;
    QPoint maskOrigin; // where the pen position lies in the mask
    QRect box;
};

Ink inkOf(const QString& s, int pixelSize, bool heavy) {
    const QFont font = songFont(pixelSize);
    const QFontMetrics fm(font);
    // Stops on any code point the font lacks, since NoFontMerging in songFont keeps Qt from
    // borrowing it from another family.
    for (const char32_t u : s.toUcs4()) {
        if (!fm.inFontUcs4(u))
            qFatal("skins: \"%s\" has a character that %s lacks", qPrintable(s),
                   qPrintable(kFamily));
    }
    // Padding of one em on every side keeps glyph overhangs beyond the advance, ascent or descent
    // inside the mask.
    const int pad = pixelSize;
    Ink ink;
    // The baseline sits at pad + ascent, so the glyphs' ascent fits under the top padding.
    ink.maskOrigin = QPoint(pad, pad + fm.ascent());
    ink.mask =
        QImage(fm.horizontalAdvance(s) + 2 * pad + 1, fm.height() + 2 * pad, QImage::Format_RGB32);
    ink.mask.fill(colour::white);
    {
        QPainter p(&ink.mask);
        p.setFont(font);
        p.setPen(QColor::fromRgb(colour::black));
        p.drawText(ink.maskOrigin, s);
        // The second pass one pixel right thickens every stroke by a column.
        if (heavy) p.drawText(ink.maskOrigin + QPoint(1, 0), s);
    }
    QRect box;
    // Each pixel must be pure white or pure black, and the box is the union of the black ones.
    for (int y = 0; y < ink.mask.height(); ++y) {
        for (int x = 0; x < ink.mask.width(); ++x) {
            const QRgb px = ink.mask.pixel(x, y);
            if (px == colour::white) continue;
            if (px != colour::black)
                qFatal("skins: text \"%s\" came out anti-aliased", qPrintable(s));
            box |= QRect(x, y, 1, 1);
        }
    }
    // A string of spaces, or an empty one, leaves no black pixel and ends here.
    if (box.isEmpty()) qFatal("skins: text \"%s\" drew nothing", qPrintable(s));
    // Makes the box pen-relative, e.g. mask origin (13, 25) and ink starting at mask (14, 13) give
    // left 1 and top -12, twelve rows above the baseline.
    ink.box = box.translated(-ink.maskOrigin);
    return ink;
}

// Closing punctuation, full-width and ASCII, that wrapText keeps from starting a line.
bool noLineStart(QChar c) {
    return QStringLiteral("，。、；：！？）”』」!?,.").contains(c);
}

// Opening brackets and quotes that wrapText keeps from ending a line.
bool noLineEnd(QChar c) {
    return QStringLiteral("“（『「").contains(c);
}

} // namespace

QList<QRgb> paletteColours() {
    using namespace colour;
    return {key,  darkRed, red,      brightRed, cream,    gold,  darkGold, orange,
            pink, yellow,  lavender, blue,      darkBlue, white, black};
}

QFont songFont(int pixelSize) {
    QFont f(kFamily);
    f.setPixelSize(pixelSize);
    // The cast is needed because OR-ing the enum values yields an int.
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoFontMerging));
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setKerning(false);
    // QFontInfo reports the family actually matched, so a fallback shows up as a different name.
    const QString got = QFontInfo(f).family();
    if (got != kFamily)
        qFatal("skins: font \"%s\" is not installed (got \"%s\"); install fonts-arphic-uming",
               qPrintable(kFamily), qPrintable(got));
    return f;
}

Canvas::Canvas(QSize size, QRgb fill, QPoint origin)
    : img_(size, QImage::Format_RGB32), origin_(origin) {
    img_.fill(fill);
}

// Maps logical to pixel coordinates, e.g. with origin (-1, 0), logical x = -1 lands on pixel
// column 0.
void Canvas::set(int x, int y, QRgb c) {
    const int px = x - origin_.x();
    const int py = y - origin_.y();
    if (px >= 0 && py >= 0 && px < img_.width() && py < img_.height()) img_.setPixel(px, py, c);
}

// Reads outside the image return the key colour, so outline and crop treat them as background.
QRgb Canvas::at(int x, int y) const {
    const int px = x - origin_.x();
    const int py = y - origin_.y();
    if (px >= 0 && py >= 0 && px < img_.width() && py < img_.height()) return img_.pixel(px, py);
    return colour::key;
}

// Bounds are inclusive; an empty QRect has right() = left() - 1, so nothing is drawn.
void Canvas::fill(const QRect& r, QRgb c) {
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            set(x, y, c);
}

void Canvas::frame(const QRect& r, QRgb c) {
    fill(QRect(r.left(), r.top(), r.width(), 1), c);
    fill(QRect(r.left(), r.bottom(), r.width(), 1), c);
    fill(QRect(r.left(), r.top(), 1, r.height()), c);
    fill(QRect(r.right(), r.top(), 1, r.height()), c);
}

void Canvas::ellipse(const QRect& r, QRgb c) {
    // Pixel centre (x + 1/2, y + 1/2) inside the ellipse, in integers:
    // ((2x + 1 - 2cx) / w)^2 + ((2y + 1 - 2cy) / h)^2 <= 1 with 2cx = 2l + w.
    const qint64 w = r.width();
    const qint64 h = r.height();
    // qint64 keeps the products of squares from overflowing. For a 20 x 16 rect, the left pixel of
    // row 7 gives dx = -19, dy = -1, 92416 + 400 <= 102400, inside; the top-left corner gives dy =
    // -15, 182416 > 102400, outside, so the corners keep their colour.
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const qint64 dx = 2 * (x - r.left()) + 1 - w;
            const qint64 dy = 2 * (y - r.top()) + 1 - h;
            if (dx * dx * h * h + dy * dy * w * w <= w * w * h * h) set(x, y, c);
        }
    }
}

void Canvas::roundRect(const QRect& r, int radius, QRgb c) {
    // Clamping to half the shorter side keeps corners from overlapping, e.g. a 4 x 4 rect with
    // radius 3 uses radius 2.
    radius = qMin(radius, qMin(r.width(), r.height()) / 2);
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            // Distance into the corner square, measured from pixel centres.
            const int ix = qMin(x - r.left(), r.right() - x);
            const int iy = qMin(y - r.top(), r.bottom() - y);
            // With radius 5, the corner pixel (ix = iy = 0) gives dx = dy = 9, 162 > 100, and is
            // skipped; ix = 0, iy = 3 gives 81 + 9 = 90 and is drawn.
            if (ix < radius && iy < radius) {
                const int dx = 2 * (radius - ix) - 1;
                const int dy = 2 * (radius - iy) - 1;
                if (dx * dx + dy * dy > 4 * radius * radius) continue;
            }
            set(x, y, c);
        }
    }
}

void Canvas::diamond(QPoint p, QRgb core, QRgb edge) {
    // Manhattan distance up to 2 covers 13 pixels: the centre and its 4 neighbours take core, the
    // 8 at distance 2 take edge.
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (qAbs(dx) + qAbs(dy) <= 2)
                set(p.x() + dx, p.y() + dy, qAbs(dx) + qAbs(dy) == 2 ? edge : core);
}

void Canvas::path(const QPainterPath& p, QRgb c) {
    QPainter painter(&img_);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Shifts the painter by the origin so that paths use the same logical coordinates as set.
    painter.translate(-origin_);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgb(c));
    painter.drawPath(p);
}

void Canvas::stroke(const QPainterPath& p, qreal width, QRgb c) {
    QPainter painter(&img_);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.translate(-origin_);
    painter.setPen(QPen(QColor::fromRgb(c), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(p);
}

// Every source pixel is written, key-coloured ones included, so copy overwrites rather than
// overlays.
void Canvas::copy(const QImage& src, QPoint at) {
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            set(at.x() + x, at.y() + y, src.pixel(x, y));
}

void Canvas::outline(const QRect& area, QRgb ground, QRgb line) {
    // Tests read the snapshot, so freshly set rim pixels do not count as foreign neighbours;
    // otherwise the rim would spread across the whole ground.
    const Canvas before = *this;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (before.at(x, y) != ground) continue;
            // Neighbours outside the area are ignored, so pixels beyond it never give the area a
            // rim.
            const bool touches = (area.contains(x - 1, y) && before.at(x - 1, y) != ground) ||
                                 (area.contains(x + 1, y) && before.at(x + 1, y) != ground) ||
                                 (area.contains(x, y - 1) && before.at(x, y - 1) != ground) ||
                                 (area.contains(x, y + 1) && before.at(x, y + 1) != ground);
            if (touches) set(x, y, line);
        }
    }
}

void Canvas::text(const QRect& band, const QString& s, int pixelSize, QRgb c, Qt::Alignment align,
                  bool heavy) {
    const Ink ink = inkOf(s, pixelSize, heavy);
    if (ink.box.width() > band.width() || ink.box.height() > band.height())
        qFatal("skins: text \"%s\" (%dx%d inked) does not fit its %dx%d band", qPrintable(s),
               ink.box.width(), ink.box.height(), band.width(), band.height());
    // Integer halving puts the odd pixel on the right, e.g. ink 11 wide in a band of 16 starts 2
    // pixels in.
    int left = band.left() + (band.width() - ink.box.width()) / 2;
    if (align & Qt::AlignLeft)
        left = band.left();
    else if (align & Qt::AlignRight)
        left = band.right() - ink.box.width() + 1;
    int top = band.top() + (band.height() - ink.box.height()) / 2;
    if (align & Qt::AlignTop) top = band.top();
    // Pen position that puts the inked box at (left, top).
    const QPoint pen(left - ink.box.left(), top - ink.box.top());
    // Only the inked box of the mask is scanned, in mask coordinates.
    const QRect maskBox = ink.box.translated(ink.maskOrigin);
    for (int y = maskBox.top(); y <= maskBox.bottom(); ++y)
        for (int x = maskBox.left(); x <= maskBox.right(); ++x)
            if (ink.mask.pixel(x, y) == colour::black)
                set(pen.x() + x - ink.maskOrigin.x(), pen.y() + y - ink.maskOrigin.y(), c);
}

void Canvas::paragraph(const QRect& band, const QString& s, int pixelSize, int lineStep, QRgb c) {
    const QStringList lines = wrapText(s, pixelSize, band.width());
    // All lines share one baseline grid, set by the ink of a full-height
    // character, so that the lines do not wobble with their content.
    const Ink ref = inkOf(QStringLiteral("国"), pixelSize, false);
    // E.g. 3 lines, lineStep 16 and a reference 12 pixels high give 16 * 2 + 12 = 44.
    const int blockHeight = lineStep * (int(lines.size()) - 1) + ref.box.height();
    if (blockHeight > band.height())
        qFatal("skins: paragraph \"%s\" needs %d lines (%d px) but its band is %d px high",
               qPrintable(s), int(lines.size()), blockHeight, band.height());
    int top = band.top() + (band.height() - blockHeight) / 2;
    for (const QString& line : lines) {
        const Ink ink = inkOf(line, pixelSize, false);
        // ref.box.top() is negative, so the baseline lies below top by the reference's ink height
        // above it.
        const int baseline = top - ref.box.top();
        // Each line's pen sits at the band's left edge, so lines are left-aligned by pen position,
        // not by ink.
        const QRect placed = ink.box.translated(band.left(), baseline);
        if (!band.contains(placed)) qFatal("skins: line \"%s\" leaves its band", qPrintable(line));
        for (int y = 0; y < ink.mask.height(); ++y)
            for (int x = 0; x < ink.mask.width(); ++x)
                if (ink.mask.pixel(x, y) == colour::black)
                    set(band.left() + x - ink.maskOrigin.x(), baseline + y - ink.maskOrigin.y(), c);
        top += lineStep;
    }
}

QImage Canvas::crop(const QRect& logical) const {
    // The new canvas has origin zero and key fill; areas of logical outside this canvas read as
    // key through at.
    Canvas out(logical.size());
    for (int y = 0; y < logical.height(); ++y)
        for (int x = 0; x < logical.width(); ++x)
            out.set(x, y, at(logical.left() + x, logical.top() + y));
    return out.image();
}

QStringList wrapText(const QString& s, int pixelSize, int width) {
    const QFontMetrics fm(songFont(pixelSize));
    QStringList lines;
    int start = 0;
    while (start < s.size()) {
        // Every line takes at least one character, even one wider than width, so the loop always
        // advances.
        int end = start + 1;
        while (end < s.size() && fm.horizontalAdvance(s.mid(start, end + 1 - start)) <= width)
            ++end;
        // Keep closing punctuation with the character before it and opening
        // quotes with the character after.
        while (end < s.size() && end - start > 1 && (noLineStart(s[end]) || noLineEnd(s[end - 1])))
            --end;
        lines << s.mid(start, end - start);
        start = end;
    }
    return lines;
}

} // namespace rd::skins
