#pragma once

#include <QPoint>
#include <QString>

class QWidget;

namespace rd {

// Everything the program asks of the desktop: pointer, buttons, keys, clipboard,
// screen metrics and the one-copy lock. X11Desktop talks to the X server;
// FakeDesktop records every call for tests. No other code talks to X11.
class Desktop {
public:
    virtual ~Desktop() = default;

    // Pointer position in screen pixels (GetCursorPos / SetCursorPos).
    virtual QPoint cursorPos() = 0;
    virtual void setCursorPos(int x, int y) = 0;
    // One complete left click at the current pointer position.
    virtual void leftClick() = 0;
    // State of the desktop's mouse buttons at the moment of the call.
    virtual bool leftButtonDown() = 0;
    virtual bool rightButtonDown() = 0;
    // One Ctrl+V to the focused window; returns without waiting. Every key
    // pressed is released again.
    virtual void sendCtrlV() = 0;
    virtual void clipboardClear() = 0;
    virtual void clipboardSetText(const QString& text) = 0;

    // Makes window changes already requested (hide, move, shape) reach the
    // display before synthetic input that must land where they were.
    virtual void sync() = 0;

    // True when another copy runs in this user session. The first call takes
    // the lock for the life of this object; a crashed holder never blocks.
    virtual bool previousInstance() = 0;

    // Screen size in twips and twips per pixel (1440 / logical dpi).
    virtual double screenWidthTwips() = 0;
    virtual double screenHeightTwips() = 0;
    virtual double twipsPerPixelX() = 0;
    virtual double twipsPerPixelY() = 0;

    // A value in [0, 1); the source is seeded from the clock.
    virtual double random() = 0;

    // Called for each floating window after its native window exists and
    // before it is first shown (keeps it out of task lists on X11).
    virtual void prepareFloatingWindow(QWidget* window) = 0;
};

} // namespace rd
