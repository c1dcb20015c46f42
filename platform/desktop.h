#pragma once

#include "platform/common/pressrecorder.h"

#include <QKeySequence>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class QRegion;
class QWidget;

namespace rd {

// A top-level window of the desktop as the window manager lists it.
struct TopWindow {
    quint64 id = 0;
    QString windowClass;    // WM_CLASS as "instance.Class"
    QString title;          // _NET_WM_NAME, else WM_NAME
    QRect client;           // the client area without the frame, screen pixels
    QRect frame;            // the same with the window manager's frame around it
    bool minimised = false; // iconified, hidden or not on the current desktop
    bool own = false;       // one of this program's windows
};

// The top-level windows at one moment.
struct WindowList {
    QList<TopWindow> windows; // topmost first
    quint64 active = 0;       // the active window, 0 when none
    QList<QRect> screens;     // the monitors, screen pixels
};

// Everything the program asks of the desktop, grouped by role. One
// implementation per operating system lives in its own folder (x11/, ...)
// and is reached only through makeDesktop(); tests use a recording fake.
class Desktop {
public:
    virtual ~Desktop() = default;

    // --- Input: the pointer, clicks and keys sent as if by the agent.

    // Pointer position in screen pixels (GetCursorPos / SetCursorPos).
    virtual QPoint cursorPos() = 0;
    virtual void setCursorPos(int x, int y) = 0;
    // The pointer position for a window that follows it every few
    // milliseconds: read afresh when the pointer may have moved since the
    // previous call, else the position that call gave, at no cost.
    virtual QPoint followPointer() = 0;
    // The window is not told of pointer motion over it: one that follows the
    // pointer by its own timer would otherwise wake for every motion event.
    // Presses, enter and leave still reach it.
    virtual void ignorePointerMotion(QWidget* window) = 0;
    // Whether the followed pointer has been still for a while and the desktop
    // tells of its next move: `moved` is then called once, from the event
    // loop, when it moves, and the follower may look less often meanwhile.
    // False when the desktop cannot tell; the follower then goes on polling.
    virtual bool wakeOnPointerMotion(std::function<void()> moved) = 0;
    // Moves a top-level window that follows the pointer to topLeft (Qt's
    // coordinates), as QWidget::move does, but as cheaply as the desktop
    // allows: Qt may not know where the window is until releaseFollower.
    virtual void moveFollower(QWidget* window, QPoint topLeft) = 0;
    virtual void releaseFollower(QWidget* window) = 0;
    // One complete left click at the current pointer position.
    virtual void leftClick() = 0;
    // One Ctrl+V to the focused window; returns without waiting. Every key
    // pressed is released again.
    virtual void sendCtrlV() = 0;
    // Makes window changes already requested (hide, move, shape) reach the
    // display before synthetic input that must land where they were.
    virtual void sync() = 0;

    // --- Presses: the agent's own clicks.

    // The agent's click for a send that waits for it. watchButtons starts a
    // wait and forgets earlier presses; each agentButtons then tells, per
    // button, whether it was pressed outside this program's windows since the
    // previous question, or is held now by such a press or by the press on
    // our window that started the wait. Other presses on our windows and the
    // clicks the program sends itself never count. Without a way to see every
    // press the desktop answers with the buttons down at that moment.
    virtual void watchButtons() = 0;
    virtual AgentButtons agentButtons() = 0;

    // --- Windows of any program, by their native id (0: none).

    // The window manager's client windows, topmost first (EWMH stacking
    // order), with their class, title and geometry.
    virtual WindowList windowList() = 0;
    // Asks the window manager to raise window `id` and give it the keyboard
    // focus; does not wait.
    virtual void activateWindow(quint64 id) = 0;
    // The window that has the keyboard focus: the window manager's active
    // window where it names one, else the X focus window.
    virtual quint64 focusedWindow() = 0;
    // True when the keyboard focus is in window `id` or one of its children.
    virtual bool focusIn(quint64 id) = 0;
    // The window's place on the screen in pixels; empty when unknown.
    virtual QRect windowRect(quint64 id) = 0;
    // True when a click at this screen pixel would land on a window of this
    // program: the window that takes input there, with shapes and windows
    // that let clicks through counted, is one of ours.
    virtual bool ownWindowAt(int x, int y) = 0;

    // --- Shapes and hints of this program's own windows.

    // Called for each floating window once its native window exists, before
    // or while it is first shown: keeps it out of task lists for as long as
    // it lives, through every hiding and showing again.
    virtual void prepareFloatingWindow(QWidget* window) = 0;
    // Makes only these device pixels of the window (relative to its corner)
    // visible and clickable. False when the desktop cannot; the window then
    // falls back to Qt's own mask.
    virtual bool setWindowShape(QWidget* window, const QRegion& devicePixels) = 0;

    // --- Hotkey.

    // A key combination that reaches this program whichever window has the
    // focus (for every state of Caps Lock and Num Lock). `pressed` runs on
    // the event loop at each press. False, with the reason, when another
    // program holds the combination or the key does not exist here; nothing
    // is grabbed then. A new grab replaces the previous one.
    virtual bool grabHotkey(const QKeySequence& keys, std::function<void()> pressed,
                            QString* reason) = 0;
    virtual void ungrabHotkey() = 0;

    // --- Monitors.

    // The connected monitors in the desktop's logical pixels (the units of
    // window positions), the primary first.
    virtual QList<QRect> monitors() = 0;
    // Set by the program: runs once after monitors were added, removed or
    // changed their size or place.
    std::function<void()> monitorsChanged;

    // --- Clipboard.

    virtual void clipboardClear() = 0;
    virtual void clipboardSetText(const QString& text) = 0;

    // --- Who took the text from the clipboard.

    // Whether the desktop tells when another program reads the text this
    // program holds on the clipboard; clipboardRead never runs where it
    // cannot (the paste is then not checked).
    virtual bool clipboardReadsSeen() = 0;
    // Set by the program: runs from the event loop, after the read, each
    // time another program asked for the text this program holds on the
    // clipboard, with the native window that asked. That window is often a
    // hidden one of the reading program, not the window that shows.
    std::function<void(quint64 window)> clipboardRead;
    // True when both windows belong to one program (on X11: one client
    // connection). Where the desktop cannot tell, only a window is itself.
    virtual bool sameProgram(quint64 a, quint64 b) = 0;
};

// The desktop of the operating system this program was built for. Without
// a usable display (offscreen tests, a broken session) every call does
// nothing or answers a neutral value instead of failing.
std::unique_ptr<Desktop> makeDesktop();

// Before the application object exists: why this desktop cannot be used (one
// line naming what is missing), or nothing when it can, or when Qt was asked
// for another platform (QT_QPA_PLATFORM).
QString desktopProblem();

} // namespace rd
