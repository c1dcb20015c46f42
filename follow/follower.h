#pragma once

#include "follow/chatwindow.h"
#include "platform/desktop.h"
#include "store/store.h"

#include <QPoint>
#include <QString>

#include <functional>

namespace rd::follow {

// Tells the agent why something she asked for did not happen.
using Notify = std::function<void(const QString&)>;

// Following the chat window for one run: remembers the window under each
// point at calibration and gives an automatic send (and the test send) the
// points of the chat window's current place. Turned off, every send clicks
// the recorded points as they are.
class Follower {
public:
    // settingsFile is read at loadSettings() and written by setEnabled();
    // an empty name keeps the choice for the run only.
    Follower(Desktop& desk, const store::Store& store, const QString& settingsFile, Notify tell);

    // Reads followChatWindow from the program's settings file (true when
    // absent or unreadable).
    void loadSettings();
    bool enabled() const { return enabled_; }
    // Turns following on or off for this run and stores the choice; false
    // (and the reason) when it could not be stored.
    bool setEnabled(bool on, QString* why = nullptr);

    // The crosshair click of point k (1 or 2) at p: remembers the window
    // under it. Returns advice for the agent when the point lies where it
    // may not survive a resize, else an empty text.
    QString remember(int k, QPoint p);

    // The press that starts an automatic send or a test send: when another
    // window covers the chat window at a point, brings the chat window up,
    // so that it is in front by the first click.
    void prepare();
    // The first click of a send: the two points to click. False when nothing
    // may be clicked (the chat window is still covered, or a point is off the
    // screen); the agent has then been told why.
    bool start(Targets* targets);

private:
    Desktop& desk_;
    const store::Store& store_;
    const QString& settingsFile_;
    Notify tell_;
    bool enabled_ = true;
};

} // namespace rd::follow
