#pragma once

#include <QTimer>

#include <functional>
#include <vector>

namespace rd::x11 {

class Connection;

// Clicks and Ctrl+V faked through XTest on our own connection.
class XTestInput {
public:
    // clickSent runs for each click sent, before it can come back as a press.
    XTestInput(Connection& connection, std::function<void()> clickSent);
    ~XTestInput();
    XTestInput(const XTestInput&) = delete;
    XTestInput& operator=(const XTestInput&) = delete;

    void leftClick();
    void sendCtrlV();

private:
    unsigned char keycodeForV();
    void restoreScratchKey();

    Connection& connection_;
    std::function<void()> clickSent_;
    // A key lent the symbol V for a layout without one, and what it had.
    int scratchKey_ = 0;
    std::vector<unsigned long> scratchSaved_;
    int scratchPer_ = 0;
    QTimer scratchRestore_;
};

} // namespace rd::x11
