#pragma once

#include "platform/desktop.h"

#include <QList>
#include <QRect>
#include <QString>

class QRegion;
class QWidget;

// The window manager's side of the Windows desktop: other programs' windows,
// our own windows' styles and shapes. Device pixels throughout.
namespace rd::win {

// Visible top-level windows in z-order, topmost first; the class is
// "<program>.<window class>" (chat.Chrome_WidgetWin_1), as a window's
// instance and class name it on X11, because many programs share a toolkit's
// class name.
WindowList windowList();
// Brings the window to the front and gives it the keyboard, restoring it
// when minimised, within the foreground rules.
void activate(quint64 id);
quint64 foreground();
bool focusIn(quint64 id);
QRect windowRect(quint64 id);
// The window a click at this pixel goes to is one of this process's.
bool ownWindowAt(int x, int y);
// Monitors in device pixels.
QList<QRect> monitorRects();

// Off the task bar and on top; a window that takes no focus also never
// becomes the active window when clicked.
void prepareFloating(QWidget* window);
// Only these device pixels of the window stay visible and clickable.
bool setShape(QWidget* window, const QRegion& devicePixels);

} // namespace rd::win
