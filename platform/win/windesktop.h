#pragma once

#include "platform/common/qtdesktop.h"
#include "platform/win/winhotkey.h"
#include "platform/win/winpresses.h"

namespace rd {

// The Windows desktop: SendInput for the paste and the clicks, a low-level
// mouse hook for the agent's presses, RegisterHotKey on a message-only window
// of our own, and the window manager's part done by user32 and DWM. The
// program is per-monitor DPI aware (Qt 6 makes it so), so every point and
// rectangle here is in device pixels, as GetCursorPos gives them.
class WinDesktop final : public QtDesktop {
public:
    WinDesktop();
    ~WinDesktop() override;
    WinDesktop(const WinDesktop&) = delete;
    WinDesktop& operator=(const WinDesktop&) = delete;

    QPoint cursorPos() override;
    void setCursorPos(int x, int y) override;
    QPoint followPointer() override;
    void ignorePointerMotion(QWidget* window) override;
    bool wakeOnPointerMotion(std::function<void()> moved) override;
    void moveFollower(QWidget* window, QPoint topLeft) override;
    void releaseFollower(QWidget* window) override;
    void leftClick() override;
    void sendCtrlV() override;
    void sync() override;
    void watchButtons() override;
    AgentButtons agentButtons() override;
    WindowList windowList() override;
    void activateWindow(quint64 id) override;
    quint64 focusedWindow() override;
    bool focusIn(quint64 id) override;
    QRect windowRect(quint64 id) override;
    bool ownWindowAt(int x, int y) override;
    void prepareFloatingWindow(QWidget* window) override;
    bool setWindowShape(QWidget* window, const QRegion& devicePixels) override;
    bool grabHotkey(const QKeySequence& keys, std::function<void()> pressed,
                    QString* reason) override;
    void ungrabHotkey() override;

private:
    win::Presses presses_;
    win::Hotkey hotkey_;
};

} // namespace rd
