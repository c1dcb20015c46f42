/*
 * Remembers a calibration point relative to the client area of the window it was on, finds that
 * window again among the current desktop windows, and keeps these anchors in a small line-based
 * file. resolve calls chooseWindow and then place for each of the two points. It then checks the
 * screens, and windowAt, to mark the result Followed, Offscreen or Covered. serialize and parse
 * are inverses over the same block layout. load, read and save add file access with a size limit.
 */
#include "follow/chatwindow.h"

#include "store/fileio.h"
#include "store/readfile.h"

#include <QList>

namespace rd::follow {

namespace {

// parse accepts a file only when its first line equals this exactly.
const QByteArray Header = QByteArrayLiteral("Replydeck chat windows 1");

// A point farther than this from its window's nearer edge, on either axis,
// is likely to leave its box when the window becomes smaller.
constexpr int FarFromEdge = 200;

// Titles are kept on one line of the file; they are compared the same way.
QString oneLine(QString s) {
    // Folding line breaks to spaces keeps a title on its one line of the block, and chooseWindow
    // folds live titles the same way so that they still compare equal.
    for (QChar& c : s)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) c = QLatin1Char(' ');
    return s;
}

bool inside(QPoint p, const QList<QRect>& screens) {
    for (const QRect& r : screens)
        if (r.contains(p)) return true;
    return false;
}

// The count must match exactly: "10 20" with from 0 and count 2 passes, while "10 20 30" or "10
// 20" (the empty word fails toInt) do not.
bool toInts(const QList<QByteArray>& words, qsizetype from, qsizetype count, int* out) {
    if (words.size() != from + count) return false;
    for (qsizetype i = 0; i < count; ++i) {
        bool ok = false;
        out[i] = words.at(from + i).toInt(&ok);
        if (!ok) return false;
    }
    return true;
}

} // namespace

Anchor anchorFor(QPoint p, const TopWindow& window) {
    Anchor a;
    a.fixed = p;
    a.windowClass = window.windowClass;
    a.title = oneLine(window.title);
    a.client = window.client;
    const QRect& r = window.client;
    // Distances to the far edges count from the pixel just past the area.
    const int left = p.x() - r.x();
    const int right = r.x() + r.width() - p.x();
    const int top = p.y() - r.y();
    const int bottom = r.y() + r.height() - p.y();
    a.fromRight = right < left;
    a.dx = a.fromRight ? right : left;
    a.fromBottom = bottom < top;
    a.dy = a.fromBottom ? bottom : top;
    return a;
}

std::optional<QPoint> place(const Anchor& a, const QRect& client) {
    // Continuing the example, a client now at x 0 with width 600 puts the point at x 550.
    const QPoint p(a.fromRight ? client.x() + client.width() - a.dx : client.x() + a.dx,
                   a.fromBottom ? client.y() + client.height() - a.dy : client.y() + a.dy);
    // Fails when a distance reaches the new width or height, for example dx 50 from the left in a
    // window 40 wide.
    if (!client.contains(p)) return std::nullopt;
    return p;
}

bool farFromCorners(const Anchor& a) {
    // Exactly 200 still counts as near.
    return a.dx > FarFromEdge || a.dy > FarFromEdge;
}

int chooseWindow(const Anchor& a, const WindowList& list) {
    int sameClass = -1;
    int sameTitle = -1;
    for (int i = 0; i < list.windows.size(); ++i) {
        const TopWindow& w = list.windows.at(i);
        // Only windows of the recorded class, not minimised and not this program's, are
        // candidates.
        if (w.own || w.minimised || w.windowClass != a.windowClass) continue;
        // The active window wins at once; the others fall back to the earliest title match, then
        // the earliest of the class.
        if (list.active && w.id == list.active) return i;
        if (sameClass < 0) sameClass = i;
        if (sameTitle < 0 && oneLine(w.title) == a.title) sameTitle = i;
    }
    return sameTitle >= 0 ? sameTitle : sameClass;
}

int windowAt(QPoint p, const WindowList& list) {
    for (int i = 0; i < list.windows.size(); ++i) {
        const TopWindow& w = list.windows.at(i);
        // Tests the frame, not the client area, and takes the first hit in list order.
        if (!w.own && !w.minimised && w.frame.contains(p)) return i;
    }
    return -1;
}

Targets resolve(const Anchors& anchors, QPoint fixed1, QPoint fixed2, const WindowList& list) {
    Targets fixed;
    fixed.p1 = fixed1;
    fixed.p2 = fixed2;
    const QPoint wanted[2] = {fixed1, fixed2};
    QPoint found[2];
    int windows[2] = {-1, -1};
    // Both points must resolve. Any failure for either one returns the recorded points with kind
    // Fixed.
    for (int k = 0; k < 2; ++k) {
        const std::optional<Anchor>& a = anchors.point[k];
        // An anchor of an older point (the file kept while "Mouse.dat" got a
        // new one another way) says nothing about this point.
        if (!a || a->fixed != wanted[k]) return fixed;
        windows[k] = chooseWindow(*a, list);
        if (windows[k] < 0) return fixed;
        const std::optional<QPoint> p = place(*a, list.windows.at(windows[k]).client);
        if (!p) return fixed;
        found[k] = *p;
    }
    Targets t;
    t.kind = Targets::Followed;
    t.p1 = found[0];
    t.p2 = found[1];
    // Unless a later check reports another window, the result names the first point's window.
    t.window = list.windows.at(windows[0]).id;
    t.title = list.windows.at(windows[0]).title;
    // Off-screen is checked before covered. The first failing point decides which window is
    // reported.
    for (int k = 0; k < 2; ++k) {
        if (!inside(found[k], list.screens)) {
            t.kind = Targets::Offscreen;
            t.window = list.windows.at(windows[k]).id;
            t.title = list.windows.at(windows[k]).title;
            return t;
        }
    }
    for (int k = 0; k < 2; ++k) {
        // Covered also applies when another window of the same class lies on top.
        if (windowAt(found[k], list) != windows[k]) {
            t.kind = Targets::Covered;
            t.window = list.windows.at(windows[k]).id;
            t.title = list.windows.at(windows[k]).title;
            return t;
        }
    }
    return t;
}

QByteArray serialize(const Anchors& anchors) {
    // The layout is the header line, then for each present anchor "point N" and five keyed lines,
    // ending with a newline.
    QByteArray out = Header + '\n';
    for (int k = 0; k < 2; ++k) {
        const std::optional<Anchor>& a = anchors.point[k];
        if (!a) continue;
        out += "point " + QByteArray::number(k + 1) + '\n';
        out += "at " + QByteArray::number(a->fixed.x()) + ' ' + QByteArray::number(a->fixed.y()) +
               '\n';
        out += "class " + oneLine(a->windowClass).toUtf8() + '\n';
        out += "title " + oneLine(a->title).toUtf8() + '\n';
        out += "client " + QByteArray::number(a->client.x()) + ' ' +
               QByteArray::number(a->client.y()) + ' ' + QByteArray::number(a->client.width()) +
               ' ' + QByteArray::number(a->client.height()) + '\n';
        // For example "edge right 50 top 30".
        out += QByteArray("edge ") + (a->fromRight ? "right " : "left ") +
               QByteArray::number(a->dx) + (a->fromBottom ? " bottom " : " top ") +
               QByteArray::number(a->dy) + '\n';
    }
    return out;
}

Anchors parse(const QByteArray& text) {
    Anchors result;
    QList<QByteArray> lines = text.split('\n');
    // Splitting after a final newline leaves an empty last element, which is dropped. A file
    // without that newline counts as cut short and yields no anchors.
    if (lines.isEmpty() || lines.first() != Header) return result;
    if (!text.endsWith('\n')) return result; // cut short
    lines.removeLast();                      // after the last newline

    // One block per point: "point N" followed by its six lines in order.
    const char* keys[] = {"at", "class", "title", "client", "edge"};
    constexpr qsizetype BlockLines = 6;
    qsizetype i = 1;
    while (i < lines.size()) {
        // One malformed or incomplete block discards every anchor, not only its own.
        if (i + BlockLines > lines.size()) return Anchors{};
        QByteArray values[5];
        bool shape = lines.at(i).startsWith("point ");
        for (int j = 0; j < 5 && shape; ++j) {
            const QByteArray& line = lines.at(i + 1 + j);
            const QByteArray key = QByteArray(keys[j]);
            // A bare key stands for an empty value, such as an empty title. An empty class is
            // still rejected below.
            if (line == key) continue; // an empty value
            shape = line.startsWith(key + ' ');
            values[j] = line.mid(key.size() + 1);
        }
        if (!shape) return Anchors{};
        bool ok = false;
        // mid(6) skips "point ", leaving the number.
        const int k = lines.at(i).mid(6).toInt(&ok);
        int at[2], client[4];
        const QList<QByteArray> edge = values[4].split(' ');
        int dx = 0, dy = 0;
        // Rejects a repeated point number, a client size that is zero or negative, negative
        // distances and any edge word other than the two allowed per axis.
        const bool good =
            ok && (k == 1 || k == 2) && !result.point[k - 1] &&
            toInts(values[0].split(' '), 0, 2, at) && toInts(values[3].split(' '), 0, 4, client) &&
            client[2] > 0 && client[3] > 0 && edge.size() == 4 &&
            (edge[0] == "left" || edge[0] == "right") &&
            (edge[2] == "top" || edge[2] == "bottom") && toInts({edge[1]}, 0, 1, &dx) &&
            toInts({edge[3]}, 0, 1, &dy) && dx >= 0 && dy >= 0 && !values[1].isEmpty();
        if (!good) return Anchors{};
        Anchor a;
        a.fixed = QPoint(at[0], at[1]);
        a.windowClass = QString::fromUtf8(values[1]);
        a.title = QString::fromUtf8(values[2]);
        a.client = QRect(client[0], client[1], client[2], client[3]);
        a.fromRight = edge[0] == "right";
        a.dx = dx;
        a.fromBottom = edge[2] == "bottom";
        a.dy = dy;
        result.point[k - 1] = a;
        i += BlockLines;
    }
    return result;
}

namespace {
// The file is a few hundred bytes; anything much larger is not ours.
constexpr qint64 Limit = 64 * 1024;
} // namespace

Anchors load(const QString& path) {
    QByteArray text;
    // Read errors are dropped here, and such a file acts as having no anchors.
    if (!store::readWhole(path, Limit, &text, nullptr)) return Anchors{};
    return parse(text);
}

bool read(const QString& path, Anchors* anchors, store::Error* err) {
    *anchors = Anchors{};
    // A missing file is a success with no anchors. Only a file that exists but cannot be read
    // returns false.
    if (!store::io::exists(path)) return true;
    QByteArray text;
    if (!store::readWhole(path, Limit, &text, err)) return false;
    *anchors = parse(text);
    return true;
}

bool save(const QString& path, const Anchors& anchors, store::Error* err) {
    return store::io::createFile(path, serialize(anchors), err);
}

} // namespace rd::follow
