#pragma once

#include "platform/desktop.h"
#include "store/store.h"

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QString>

#include <array>
#include <optional>

// Target points that follow the chat window: each point is remembered with
// the window it was recorded on and its distance from that window's nearer
// edge on each axis, so that it can be found again after the window has been
// moved or resized.
namespace rd::follow {

// A target point and the window it lies on, as recorded at calibration.
struct Anchor {
    QPoint fixed;        // the point itself, as "Mouse.dat" holds it
    QString windowClass; // "instance.Class"
    QString title;
    QRect client; // the window's client area then, frame excluded
    // Per axis: measured from the right (bottom) edge instead of the left
    // (top) one, and the distance from that edge. A point is measured from
    // the nearer edge; from the left (top) one when both are as near.
    bool fromRight = false;
    int dx = 0;
    bool fromBottom = false;
    int dy = 0;

    bool operator==(const Anchor&) const = default;
};

// The two points' anchors; a point without one is clicked where it was recorded.
struct Anchors {
    std::array<std::optional<Anchor>, 2> point; // [0]: input box, [1]: send button
};

// Remembers p relative to the window's client area.
Anchor anchorFor(QPoint p, const TopWindow& window);
// Where the anchor's point lies in a window whose client area is now
// `client`; nothing when that falls outside it (a window made smaller than
// the distances).
std::optional<QPoint> place(const Anchor& a, const QRect& client);
// The distance of the point from its window's nearer edges is large on some
// axis: a point that can slip out of a box when the window is resized.
bool farFromCorners(const Anchor& a);

// The window an anchor belongs to now: the active window when its class is
// the same, otherwise the topmost window of that class with the same title,
// otherwise the topmost of that class. Minimised windows and this program's
// own are never chosen. An index into list.windows, or -1.
int chooseWindow(const Anchor& a, const WindowList& list);
// The topmost window that is not this program's and is not minimised whose
// frame holds p: the one a click at p reaches. An index, or -1.
int windowAt(QPoint p, const WindowList& list);

// The points an automatic send clicks.
struct Targets {
    enum Kind {
        Fixed,    // the recorded points as they are: no window to follow
        Followed, // computed from the chat window's current place
        Covered,  // computed, but another window lies over a point
        Offscreen // computed, but a point lies off every screen
    };
    Kind kind = Fixed;
    QPoint p1, p2;
    quint64 window = 0; // the chat window followed (Covered: the one to bring up)
    QString title;
};
// Finds the chat window of each anchor again and computes both points.
// When an anchor is missing or no longer belongs to the recorded point, no
// window of its class is open, or a computed point falls outside its
// window, both points are the fixed ones.
Targets resolve(const Anchors& anchors, QPoint fixed1, QPoint fixed2, const WindowList& list);

// The file's text. Missing, unreadable or damaged parts give no anchor.
QByteArray serialize(const Anchors& anchors);
Anchors parse(const QByteArray& text);
Anchors load(const QString& path);
// For a rewrite: false, with err, when the file is there but cannot be read
// (it must then not be replaced, or the other point's window would be lost).
bool read(const QString& path, Anchors* anchors, store::Error* err);
// Replaces the file as a whole (a temporary file renamed over it).
bool save(const QString& path, const Anchors& anchors, store::Error* err);

} // namespace rd::follow
