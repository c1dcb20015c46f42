#pragma once

#include "app/program.h"
#include "fakedesktop.h"
#include "platform/instancelock.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace rd::test {

// A whole program on a recording fake desktop and a temporary data folder.
// Errors that would be shown in a message box are collected instead, and
// the end of the run is only recorded.
struct Harness {
    FakeDesktop desk;
    TempDataDir dir;
    // Outside the data folder: the one-copy lock of these runs.
    QTemporaryDir runtime;
    // Holds the lock as another copy of the program would.
    std::unique_ptr<InstanceLock> otherCopy;
    std::unique_ptr<Program> prog;
    QStringList errors;
    QStringList notices; // what the agent was told (tellAgent)
    QStringList hints;   // advice shown beside a point (showHint)
    QStringList printed; // lines the program would print on stderr
    // Questions asked, and the answers given in turn (0, the default answer,
    // once these run out).
    QStringList questions;
    QList<int> answers;
    int endCalls = 0;

    Harness() { make(); }

    // A new run on the same data folder (or on dataFolder, which need not be
    // usable); its one-copy lock is the harness's own, never the user's.
    void make(const QString& dataFolder = QString()) {
        prog.reset(); // a run ends, and lets go of its lock, before the next starts
        prog = std::make_unique<Program>(desk, dataFolder.isEmpty() ? dir.path() : dataFolder);
        prog->instanceLock = InstanceLock(lockFile());
        prog->random = [] { return 0.5; };
        prog->showError = [this](const QString& m) { errors << m; };
        prog->printError = [this](const QString& m) { printed << m; };
        // Never the user's own autostart folder.
        prog->autostart = Autostart(dir.path() + QStringLiteral("config/autostart"),
                                    QStringLiteral("/usr/bin/replydeck"));
        prog->ask = [this](const QString& q, const QStringList&) {
            questions << q;
            return answers.isEmpty() ? 0 : answers.takeFirst();
        };
        prog->endRun = [this](int) { ++endCalls; };
        prog->tellAgent = [this](const QString& m) { notices << m; };
        prog->showHint = [this](QPoint, const QString& m) { hints << m; };
        prog->settingsFile = dir.file(QStringLiteral("Replydeck.conf"));
    }

    QString lockFile() const { return runtime.path() + QStringLiteral("/replydeck.lock"); }
    // Another copy runs in this session (or no longer does).
    void setPreviousInstance(bool running) {
        otherCopy.reset();
        if (!running) return;
        otherCopy = std::make_unique<InstanceLock>(lockFile());
        otherCopy->previousInstance(); // takes the lock
    }

    // Start-up, then the splash's eleven ticks: the panel is shown.
    void startToPanel();

    // Runs deferred deletions (windows unloaded by their own handlers).
    static void flush() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
};

} // namespace rd::test
