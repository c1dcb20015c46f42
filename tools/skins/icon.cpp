// The application icon: a cream speech bubble on a red tile with a gold rim.
// Icons are never colour-keyed, so they are drawn with smooth edges.

#include "canvas.h"
#include "skins.h"

#include <QPainter>

namespace rd::skins {

namespace {

using namespace colour;

QImage icon(int size) {
    QImage img(size, size, QImage::Format_RGB32);
    img.fill(darkRed);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, size >= 32);
    p.scale(size / 64.0, size / 64.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgb(gold));
    p.drawRoundedRect(QRectF(3, 3, 58, 58), 10, 10);
    p.setBrush(QColor::fromRgb(red));
    p.drawRoundedRect(QRectF(6, 6, 52, 52), 8, 8);

    // The bubble with its tail to the lower left.
    QPainterPath bubble;
    bubble.addEllipse(QRectF(11, 13, 42, 32));
    QPainterPath tail;
    tail.moveTo(18, 38);
    tail.lineTo(12, 53);
    tail.lineTo(30, 43);
    tail.closeSubpath();
    p.setBrush(QColor::fromRgb(cream));
    p.drawPath(bubble.united(tail));

    // Three dots: canned words ready to go.
    p.setBrush(QColor::fromRgb(darkRed));
    for (qreal x : {21.0, 32.0, 43.0})
        p.drawEllipse(QPointF(x, 29), 3.6, 3.6);
    return img;
}

} // namespace

QList<Picture> iconPictures() {
    QList<Picture> out;
    // Every size of the hicolor icon theme that desktops ask for; other sizes
    // are scaled from the nearest.
    for (int s : {16, 22, 24, 32, 48, 64, 128, 256, 512})
        out << Picture{QStringLiteral("icon%1.png").arg(s), QSize(s, s), [s] { return icon(s); }};
    return out;
}

} // namespace rd::skins
