#pragma once

#include "follow/follower.h"
#include "platform/desktop.h"
#include "platform/instancelock.h"
#include "run/windows.h"
#include "send/sender.h"
#include "send/sequence.h"
#include "store/store.h"

#include <QPoint>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace rd {

// One run of the program: what its windows share. The program that builds
// the windows makes one and answers `windows`; tests build a fresh one with a
// fake desktop and a temporary data folder.
class Run {
public:
    Run(Desktop& desktop, const QString& dataDir, Windows& windows);
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    Desktop& desk;
    store::Store store;
    // One copy per data folder; tests give each run its own lock file.
    InstanceLock instanceLock;
    // A value in [0, 1) for where the second copy's notice shows; seeded
    // from the clock, fixed by tests.
    std::function<double()> random;
    // The calls windows make on each other.
    Windows& windows;

    // Shown for a failure, or for an action the program had to stop; the
    // default is a message box.
    std::function<void(const QString&)> showError;
    // Also given every failure that ends the run, as one line; the default
    // prints it on stderr, as programs started from a terminal do.
    std::function<void(const QString&)> printError;
    // Asks the agent a question with the given answers (the first is the
    // default); returns the index of the answer, -1 when the question was
    // closed without one. The default is a message box.
    std::function<int(const QString& text, const QStringList& answers)> ask;
    // Ends the run with an exit status; the default leaves the event loop.
    std::function<void(int)> endRun;
    // Tells the agent why something she asked for did not happen, without
    // stopping her work; the default is a message box that does not block.
    std::function<void(const QString&)> tellAgent;
    // A short piece of advice shown beside a screen point for a few seconds.
    std::function<void(QPoint, const QString&)> showHint;
    bool ended = false;
    int exitCode = 0;
    // The settings file; tests give each run its own.
    QString settingsFile;
    // Open the find window as soon as the panel shows (`replydeck --find`).
    bool openFindAtStart = false;

    // Whether the phrases of a set are the team's, published by its lead:
    // this desk shows and sends them but changes none. Unset: every set is
    // the agent's own.
    std::function<bool(int set)> teamSet;
    bool isTeamSet(int set) const { return teamSet && teamSet(set); }
    // Whether the team's new phrases are being written into that set's file
    // right now (a moment): a save there waits for them.
    std::function<bool(int set)> teamTaking;
    bool isTeamTaking(int set) const { return teamTaking && teamTaking(set); }

    // The slot the editor writes: CurSet 1..5 a panel set, 6 the library;
    // CurSlot also follows the panel row under the pointer.
    std::int16_t CurSet = 0;
    std::int16_t CurSlot = 0;

    // Target points that follow the chat window.
    follow::Follower follow;
    // Every send under way, driven by the windows' timers.
    SendSequence sending;
    // Where every phrase goes out (panel, library and find window alike);
    // its phraseSent tells each phrase sent.
    Sender sender;

    // Unloads every loaded window and ends the run with the given status.
    void end(int code);
    // Reports a failure clearly and ends with a non-zero status.
    void fail(const QString& message);

private:
    // tellAgent, when set; the follower and the send sequence tell through it.
    void tell(const QString& message) const;
};

} // namespace rd
