#pragma once

#include "platform/desktop.h"

#include <memory>

namespace rd {

// The Windows desktop: SendInput for the paste and the clicks, a low-level
// mouse hook for the agent's presses, RegisterHotKey on a message-only window
// of our own, and the window manager's part done by user32 and DWM. The
// program is per-monitor DPI aware (Qt 6 makes it so), so every point and
// rectangle here is in device pixels, as GetCursorPos gives them.
class WinDesktop final : public Desktop {
public:
    WinDesktop();
    ~WinDesktop() override;
    WinDesktop(const WinDesktop&) = delete;
    WinDesktop& operator=(const WinDesktop&) = delete;

    QPoint cursorPos() override;
    void setCursorPos(int x, int y) override;
    QPoint followPointer() override;
    void ignorePointerMotion(QWidget* window) override;
    void leftClick() override;
    bool leftButtonDown() override;
    bool rightButtonDown() override;
    void watchButtons() override;
    AgentButtons agentButtons() override;
    void sendCtrlV() override;
    void clipboardClear() override;
    void clipboardSetText(const QString& text) override;
    bool ownWindowAt(int x, int y) override;
    void sync() override;
    bool previousInstance() override;
    double screenWidthTwips() override;
    double screenHeightTwips() override;
    double twipsPerPixelX() override;
    double twipsPerPixelY() override;
    double random() override;
    void prepareFloatingWindow(QWidget* window) override;
    WindowList windowList() override;
    void activateWindow(quint64 id) override;
    QList<QRect> monitors() override;
    bool setWindowShape(QWidget* window, const QRegion& devicePixels) override;
    quint64 focusedWindow() override;
    bool focusIn(quint64 id) override;
    QRect windowRect(quint64 id) override;
    bool grabHotkey(const QKeySequence& keys, std::function<void()> pressed,
                    QString* reason) override;
    void ungrabHotkey() override;

    struct Private;

private:
    void watchMonitors();
    std::unique_ptr<Private> d_;
};

} // namespace rd
