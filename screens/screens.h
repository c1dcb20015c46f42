#pragma once

// Screens as the agent has them: one or several monitors, each possibly
// scaled. Windows are placed in the desktop's logical pixels (what Qt's
// widget positions and the twips of the windows count); the pointer, XTest
// clicks and the target points are physical pixels of the X screen.

#include <QList>
#include <QPoint>
#include <QRect>

namespace rd::screens {

// A place is kept when `figure` (relative to the window's top-left corner)
// lies wholly on one of the monitors at that place.
bool fitsOnAMonitor(QPoint place, const QRect& figure, const QList<QRect>& monitors);

// The default place of a window on the primary monitor: `offset` from its
// top-left corner, pulled in just far enough that the figure lies on the
// monitor when the monitor is smaller than the offset assumes.
QPoint defaultPlace(const QRect& primary, QPoint offset, const QRect& figure);

// Where a window goes at start-up or after the monitors changed: `stored`
// when its figure fits a monitor there, otherwise the default place on the
// first (primary) monitor. Without monitors it keeps `stored`.
QPoint placeOnMonitors(QPoint stored, QPoint defaultOffset, const QRect& figure,
                       const QList<QRect>& monitors);

// One monitor's two coordinate systems, as Qt maps them: the top-left corner
// is the same point in both, sizes differ by the device pixel ratio.
struct Monitor {
    QRect logical; // QScreen::geometry()
    double ratio = 1.0;
    QRect physical() const;
};

// Converts between the desktop's logical pixels and physical X pixels on the
// given monitors (the first is used for points on none of them).
QPoint toPhysical(QPoint logical, const QList<Monitor>& monitors);
QPoint toLogical(QPoint physical, const QList<Monitor>& monitors);

// The logical top-left corner for a window that must show picture pixel
// `pixel` (window coordinates, logical) under the physical point `target`:
// the crosshair's centre under the pointer's hot spot. Exact at whole
// ratios; at fractional ones Qt cannot put a window at every physical pixel,
// and the nearest place may be one device pixel off.
QPoint topLeftShowingPixelAt(QPoint target, QPoint pixel, const QList<Monitor>& monitors);

// The monitors Qt knows now, the primary first.
QList<Monitor> current();

} // namespace rd::screens
