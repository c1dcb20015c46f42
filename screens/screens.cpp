#include "screens/screens.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <climits>
#include <cmath>

namespace rd::screens {

bool fitsOnAMonitor(QPoint place, const QRect& figure, const QList<QRect>& monitors) {
    // In 64 bits: a damaged file may hold any place.
    const qint64 left = qint64(place.x()) + figure.left();
    const qint64 top = qint64(place.y()) + figure.top();
    const qint64 right = qint64(place.x()) + figure.right();
    const qint64 bottom = qint64(place.y()) + figure.bottom();
    return std::any_of(monitors.begin(), monitors.end(), [&](const QRect& m) {
        return left >= m.left() && top >= m.top() && right <= m.right() && bottom <= m.bottom();
    });
}

QPoint defaultPlace(const QRect& primary, QPoint offset, const QRect& figure) {
    QPoint p = primary.topLeft() + offset;
    const QRect placed = figure.translated(p);
    // A monitor too small for the figure keeps its top-left corner visible.
    if (placed.right() > primary.right()) p.rx() -= placed.right() - primary.right();
    if (placed.bottom() > primary.bottom()) p.ry() -= placed.bottom() - primary.bottom();
    if (figure.left() + p.x() < primary.left()) p.rx() = primary.left() - figure.left();
    if (figure.top() + p.y() < primary.top()) p.ry() = primary.top() - figure.top();
    return p;
}

QPoint placeOnMonitors(QPoint stored, QPoint defaultOffset, const QRect& figure,
                       const QList<QRect>& monitors) {
    if (monitors.isEmpty() || fitsOnAMonitor(stored, figure, monitors)) return stored;
    return defaultPlace(monitors.first(), defaultOffset, figure);
}

QRect Monitor::physical() const {
    return QRect(logical.topLeft(), QSize(int(std::lround(logical.width() * ratio)),
                                          int(std::lround(logical.height() * ratio))));
}

namespace {

const Monitor* byLogical(QPoint p, const QList<Monitor>& monitors) {
    for (const Monitor& m : monitors)
        if (m.logical.contains(p)) return &m;
    return monitors.isEmpty() ? nullptr : &monitors.first();
}

const Monitor* byPhysical(QPoint p, const QList<Monitor>& monitors) {
    // A size rebuilt from a rounded logical one may be a pixel too large and
    // reach into the next monitor: the monitor whose corner is nearest wins.
    const Monitor* best = nullptr;
    for (const Monitor& m : monitors) {
        if (!m.physical().contains(p)) continue;
        if (!best || (p - m.logical.topLeft()).manhattanLength() <
                         (p - best->logical.topLeft()).manhattanLength())
            best = &m;
    }
    if (best) return best;
    return monitors.isEmpty() ? nullptr : &monitors.first();
}

// Qt places a window's corner at origin + qRound((logical - origin) * ratio).
int nativeOf(int logical, int origin, double ratio) {
    return origin + qRound((logical - origin) * ratio);
}

// The physical pixels, relative to the window, that show logical pixel p of
// a picture drawn at `ratio` (nearest neighbour samples pixel centres).
std::pair<int, int> deviceSpan(int p, double ratio) {
    const int lo = int(std::ceil(p * ratio - 0.5));
    const int hi = std::max(lo, int(std::ceil((p + 1) * ratio - 0.5)) - 1);
    return {lo, hi};
}

int cornerFor(int target, int pixel, int origin, double ratio) {
    const auto [lo, hi] = deviceSpan(pixel, ratio);
    const int guess = origin + int(std::floor((target - lo - origin) / ratio));
    int best = guess;
    int bestMiss = INT_MAX;
    for (int l = guess - 1; l <= guess + 1; ++l) {
        const int shown = target - nativeOf(l, origin, ratio); // device pixel under target
        const int miss = shown < lo ? lo - shown : shown > hi ? shown - hi : 0;
        if (miss < bestMiss) {
            best = l;
            bestMiss = miss;
        }
    }
    return best;
}

} // namespace

QPoint toPhysical(QPoint logical, const QList<Monitor>& monitors) {
    const Monitor* m = byLogical(logical, monitors);
    if (!m) return logical;
    const QPoint s = m->logical.topLeft();
    return QPoint(nativeOf(logical.x(), s.x(), m->ratio), nativeOf(logical.y(), s.y(), m->ratio));
}

QPoint toLogical(QPoint physical, const QList<Monitor>& monitors) {
    const Monitor* m = byPhysical(physical, monitors);
    if (!m) return physical;
    const QPoint s = m->logical.topLeft();
    // The logical pixel the physical one's centre falls in.
    return QPoint(s.x() + int(std::floor((physical.x() - s.x() + 0.5) / m->ratio)),
                  s.y() + int(std::floor((physical.y() - s.y() + 0.5) / m->ratio)));
}

QPoint topLeftShowingPixelAt(QPoint target, QPoint pixel, const QList<Monitor>& monitors) {
    const Monitor* m = byPhysical(target, monitors);
    if (!m) return target - pixel;
    const QPoint s = m->logical.topLeft();
    return QPoint(cornerFor(target.x(), pixel.x(), s.x(), m->ratio),
                  cornerFor(target.y(), pixel.y(), s.y(), m->ratio));
}

QList<Monitor> current() {
    QList<Monitor> list;
    if (!qGuiApp) return list;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary) list.append({primary->geometry(), primary->devicePixelRatio()});
    for (QScreen* s : QGuiApplication::screens())
        if (s != primary) list.append({s->geometry(), s->devicePixelRatio()});
    return list;
}

} // namespace rd::screens
