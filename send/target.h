#pragma once

#include "follow/follower.h"
#include "platform/desktop.h"

#include <QPoint>

namespace rd {

// What an automatic send acts on in the chat program: its input box and its
// send button. A click run locates them at its first step, then gives the
// input box the keyboard, pastes, and presses the send button; the run keeps
// the order, the pace and the checks, the target only how each is done.
class Target {
public:
    virtual ~Target() = default;

    // Finds the input box and the send button for this run. False when
    // nothing may be done there (the agent has been told why).
    virtual bool locate() = 0;
    // Where each of them is acted on, screen pixels: the marks go there, and
    // nothing is done where a window of this program lies.
    virtual QPoint inputAt() const = 0;
    virtual QPoint sendAt() const = 0;
    // The chat window that must take the keyboard and read the paste; 0
    // when it is not known.
    virtual quint64 window() const = 0;

    // Gives the input box the keyboard.
    virtual void focusInput() = 0;
    // Right before the Ctrl+V.
    virtual void beforePaste() = 0;
    // Presses the send button.
    virtual void pressSend() = 0;
};

// The two recorded points, clicked where the chat window stands now when it
// is followed (follow/), else where they were recorded.
class PointTarget final : public Target {
public:
    PointTarget(Desktop& desk, follow::Follower& follower) : desk_(desk), follow_(follower) {}

    bool locate() override;
    QPoint inputAt() const override { return points_.p1; }
    QPoint sendAt() const override { return points_.p2; }
    quint64 window() const override { return window_; }
    void focusInput() override;
    void beforePaste() override;
    void pressSend() override;

private:
    void clickAt(QPoint p);

    Desktop& desk_;
    follow::Follower& follow_;
    follow::Targets points_;
    quint64 window_ = 0;
};

} // namespace rd
