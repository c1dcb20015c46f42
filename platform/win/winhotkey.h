#pragma once

#include <QKeySequence>
#include <QString>

#include <functional>

namespace rd::win {

// One system-wide key combination (RegisterHotKey), received by a
// message-only window of its own, so nothing depends on which of Qt's windows
// exist. Repeats while the keys are held are not reported.
class Hotkey {
public:
    Hotkey() = default;
    ~Hotkey();
    Hotkey(const Hotkey&) = delete;
    Hotkey& operator=(const Hotkey&) = delete;

    // False, with the reason, when another program holds the combination or
    // Windows has no key for it; nothing is registered then.
    bool grab(const QKeySequence& keys, std::function<void()> pressed, QString* reason);
    void release();

    // The Windows virtual key for a Qt key, 0 when there is none.
    static unsigned int virtualKey(int qtKey);

    // A WM_HOTKEY of this message time; Wine delivers each one twice.
    void received(long time);

private:
    void* window_ = nullptr; // HWND
    bool registered_ = false;
    long lastTime_ = -1;
    std::function<void()> pressed_;
};

} // namespace rd::win
