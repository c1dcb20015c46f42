// The contact sheet: every picture at twice its size under its file name.

#include "canvas.h"
#include "skins.h"

#include <QPainter>

#include <climits>

namespace rd::skins {

QImage contactSheet(const QList<Picture>& pictures) {
    const int width = 1400;
    const int gap = 12;
    const int label = 18;

    // Skyline packing, in list order: each cell goes where it can sit
    // highest, leftmost on ties. `sky[x]` is the lowest used y in column x.
    QList<int> sky(width, gap);
    struct Cell {
        QPoint at;
        const Picture* picture;
    };
    QList<Cell> cells;
    int bottom = 0;
    for (const Picture& pic : pictures) {
        const int w =
            qMin(width - 2 * gap, qMax(pic.size.width() * 2, 7 * int(pic.file.size()))) + gap;
        const int h = label + pic.size.height() * 2 + gap;
        int bestX = gap;
        int bestY = INT_MAX;
        for (int x = gap; x + w <= width; x += 4) {
            int y = 0;
            for (int i = x; i < x + w; ++i)
                y = qMax(y, sky[i]);
            if (y < bestY) {
                bestY = y;
                bestX = x;
            }
        }
        for (int i = bestX; i < bestX + w; ++i)
            sky[i] = bestY + h;
        cells << Cell{QPoint(bestX, bestY), &pic};
        bottom = qMax(bottom, bestY + h);
    }

    QImage sheet(width, bottom, QImage::Format_RGB32);
    sheet.fill(QColor(150, 150, 150));
    QPainter p(&sheet);
    p.setFont(songFont(12));
    p.setPen(Qt::black);
    for (const Cell& cell : cells) {
        const Picture& pic = *cell.picture;
        p.drawText(QRect(cell.at, QSize(width, label - 2)), Qt::AlignLeft | Qt::AlignBottom,
                   pic.file);
        const QImage img = pic.draw();
        p.drawImage(cell.at + QPoint(0, label), img.scaled(img.size() * 2));
    }
    return sheet;
}

} // namespace rd::skins
