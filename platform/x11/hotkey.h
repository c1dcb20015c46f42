#pragma once

#include <QKeySequence>
#include <QSocketNotifier>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

typedef struct _XDisplay Display;

namespace rd::x11 {

// The global hotkey: a passive key grab on the root window, on a connection
// of its own that the event loop reads.
class Hotkey {
public:
    Hotkey() = default;
    ~Hotkey();
    Hotkey(const Hotkey&) = delete;
    Hotkey& operator=(const Hotkey&) = delete;

    bool grab(const QKeySequence& keys, std::function<void()> pressed, QString* reason);
    void release();

private:
    std::vector<unsigned int> lockStates() const;
    void readEvents();

    Display* display_ = nullptr;
    std::unique_ptr<QSocketNotifier> reader_;
    unsigned char code_ = 0;
    unsigned int mods_ = 0;
    unsigned int ignored_ = 0; // Caps Lock and Num Lock
    std::function<void()> pressed_;
};

} // namespace rd::x11
