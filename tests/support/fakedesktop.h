#pragma once

#include "platform/desktop.h"

#include <QHash>
#include <QList>
#include <QRegion>
#include <QString>
#include <QVariantList>

namespace rd {

// A desktop for headless tests. Every call of the Desktop interface is
// recorded in order, stamped with a manual clock; the state the program reads
// (cursor, buttons, screen, windows) is set by the test.
class FakeDesktop final : public Desktop {
public:
    struct Call {
        qint64 time;
        QString what; // the Desktop method's name, e.g. "leftClick"
        QVariantList args;
    };
    struct Paste {
        qint64 time;
        QString text; // the clipboard text when Ctrl+V was sent
    };

    // Desktop. Each call is recorded under its own name with these args:
    // cursorPos and followPointer {returned QPoint}, setCursorPos {QPoint},
    // ignorePointerMotion {QObject* window}, leftClick {QPoint
    // clicked}, watchButtons {}, agentButtons {returned left, right},
    // sendCtrlV {clipboard text}, clipboardClear {}, clipboardSetText
    // {text}, sync {}, prepareFloatingWindow {QObject* window}, windowList
    // {}, activateWindow {quint64 id}, monitors {the list}.
    // ownWindowAt is not recorded; it answers from the visible top-level
    // widgets: geometry, mask, and whether they let clicks through.
    QPoint cursorPos() override;
    void setCursorPos(int x, int y) override;
    QPoint followPointer() override;
    void ignorePointerMotion(QWidget* window) override;
    // wakeOnPointerMotion {returned bool}: true once setPointerRests(true)
    // was called; movePointer then wakes the follower.
    bool wakeOnPointerMotion(std::function<void()> moved) override;
    // moveFollower {QObject* window, QPoint topLeft}: moves it through Qt.
    void moveFollower(QWidget* window, QPoint topLeft) override;
    // releaseFollower {QObject* window}
    void releaseFollower(QWidget* window) override;
    void leftClick() override;
    void watchButtons() override;
    AgentButtons agentButtons() override;
    void sendCtrlV() override;
    void clipboardClear() override;
    void clipboardSetText(const QString& text) override;
    bool ownWindowAt(int x, int y) override;
    void sync() override;
    void prepareFloatingWindow(QWidget* window) override;
    WindowList windowList() override;
    void activateWindow(quint64 id) override;
    QList<QRect> monitors() override;
    // Not in calls(): kept per window for windowShape(); answers false, so the
    // window also sets Qt's mask.
    bool setWindowShape(QWidget* window, const QRegion& devicePixels) override;
    // focusedWindow {returned id}, focusIn {id, returned bool},
    // windowRect {id}, grabHotkey {portable key text, returned bool},
    // ungrabHotkey {}.
    quint64 focusedWindow() override;
    bool focusIn(quint64 id) override;
    QRect windowRect(quint64 id) override;
    bool grabHotkey(const QKeySequence& keys, std::function<void()> pressed,
                    QString* reason) override;
    void ungrabHotkey() override;
    // clipboardReadsSeen {returned bool}; sameProgram {a, b, returned bool}.
    bool clipboardReadsSeen() override;
    bool sameProgram(quint64 a, quint64 b) override;

    // The clock that stamps calls, in milliseconds; starts at 0.
    void setNow(qint64 ms) { now_ = ms; }
    void advance(qint64 ms) { now_ += ms; }
    qint64 now() const { return now_; }

    // What the test arranges; none of these is recorded.
    void placeCursor(QPoint pos) { cursor_ = pos; } // the agent moves the mouse
    // The desktop tells a follower of the pointer's moves (as X11 with
    // XInput 2 does); movePointer places the cursor and tells it.
    void setPointerRests(bool on) { pointerRests_ = on; }
    void movePointer(QPoint pos);
    QPoint cursor() const { return cursor_; }
    // The agent presses or releases a mouse button (PressRecorder::LeftButton
    // or RightButton), on one of the program's windows or elsewhere; the
    // answers of watchButtons/agentButtons come from these.
    void pressButton(int button, bool onOurWindow);
    void releaseButton(int button) { presses_.rawRelease(button); }
    void setScreen(int widthPixels, int heightPixels);
    // The monitors monitors() answers, the primary first; by default the one
    // screen of setScreen. Calls monitorsChanged when set.
    void setMonitors(const QList<QRect>& monitors);
    QString clipboardText() const { return clipboard_; }
    // The windows windowList() answers. An activation makes a window active
    // and puts it on top, as a window manager does, unless the test says the
    // window manager refuses.
    void setWindows(const WindowList& list) { windows_ = list; }
    WindowList& windows() { return windows_; }
    void setActivationRefused(bool refused) { activationRefused_ = refused; }
    // The window with the focus; activateWindow() moves the focus to its window
    // unless activations are refused.
    void setFocusedWindow(quint64 id) { focused_ = id; }
    void setWindowRect(quint64 id, QRect r) { rects_[id] = r; }
    // Another program holds this combination (portable text).
    void setHotkeyTaken(const QString& keys) { taken_ = keys; }
    // The agent presses the grabbed combination; false when none is grabbed.
    bool pressHotkey();
    QString grabbedHotkey() const { return grabbed_; }

    // The desktop tells who reads the clipboard (off by default: every send
    // then goes blind, as on a desktop that cannot tell).
    void setClipboardReadsSeen(bool on) { readsSeen_ = on; }
    // Window `window` belongs to `program` (another window id standing for
    // it); a window not named belongs to a program of its own.
    void setProgramOf(quint64 window, quint64 program) { programs_[window] = program; }
    // Another program's window reads the clipboard now: clipboardRead runs
    // when the desktop tells of reads.
    void readClipboard(quint64 window);

    // The last device-pixel shape given to a window; empty when none was.
    QRegion windowShape(const QObject* window) const { return shapes_.value(window); }
    int shapesSet() const { return shapesSet_; }

    const QList<Call>& calls() const { return calls_; }
    void clear() { calls_.clear(); }
    qsizetype count(const QString& what) const;
    QList<QPoint> clicks() const;
    QList<Paste> pastes() const;

private:
    void record(const char* what, QVariantList args = {});

    QList<Call> calls_;
    qint64 now_ = 0;
    QPoint cursor_;
    PressRecorder presses_;
    int widthPixels_ = 1280;
    int heightPixels_ = 960;
    QList<QRect> monitors_;
    QHash<const QObject*, QRegion> shapes_;
    int shapesSet_ = 0;
    QString clipboard_;
    WindowList windows_;
    bool activationRefused_ = false;
    quint64 focused_ = 0;
    QHash<quint64, QRect> rects_;
    QString taken_;
    QString grabbed_;
    std::function<void()> hotkey_;
    bool pointerRests_ = false;
    bool readsSeen_ = false;
    QHash<quint64, quint64> programs_;
    std::function<void()> wake_;
};

} // namespace rd
