#pragma once

#include "platform/desktop.h"

#include <QString>

#include <memory>

namespace rd {

// The real desktop: XTest on a connection of its own, Qt's connection for
// window properties and ordering and for watching every mouse press (XInput 2
// raw button events), QClipboard, QLockFile. Without an X display
// (offscreen tests, a broken session) every call does nothing or answers a
// neutral value instead of failing.
class X11Desktop final : public Desktop {
public:
    // Before the application object exists: why no X11 display can be used
    // (one line naming the variable), or nothing when one can, or when Qt
    // was asked for another platform (QT_QPA_PLATFORM).
    static QString displayProblem();

    X11Desktop();
    ~X11Desktop() override;
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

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

private:
    void watchMonitors();
    struct Private;
    std::unique_ptr<Private> d_;
};

} // namespace rd
