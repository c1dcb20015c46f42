#pragma once

#include "platform/common/qtdesktop.h"
#include "platform/x11/clipboardwatch.h"
#include "platform/x11/connection.h"
#include "platform/x11/hotkey.h"
#include "platform/x11/pointerfollow.h"
#include "platform/x11/presswatch.h"
#include "platform/x11/wmhints.h"
#include "platform/x11/xtestinput.h"

namespace rd {

// The desktop on X11: XTest on a connection of its own, Qt's connection for
// window properties and ordering and for watching every mouse press (XInput 2
// raw button events). Each job is a part of its own; this class joins them.
class X11Desktop final : public QtDesktop {
public:
    X11Desktop();
    ~X11Desktop() override;
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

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
    bool clipboardReadsSeen() override { return clipboard_.active(); }
    bool sameProgram(quint64 a, quint64 b) override;

private:
    // Declared in the order they depend on each other; destroyed backwards.
    x11::Connection connection_;
    x11::PressWatch watch_{connection_};
    x11::XTestInput input_{connection_, [this] { watch_.clickSent(); }};
    x11::PointerFollow follow_{connection_, watch_, [this] { return cursorPos(); }};
    x11::Hotkey hotkey_;
    x11::TaskListHints hints_;
    x11::ClipboardWatch clipboard_;
};

} // namespace rd
