#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <utility>

// Work in the team folder (a look, a publish, a usage write) and the writes
// of an apply run off the GUI thread: a share that hangs holds its own
// thread, never the panel.
namespace rd::team {

// Starts job on a thread of its own that nobody waits for: a look stuck in
// the system never holds the program's end.
void runDetached(std::function<void()> job);

// Runs work aside (by launch; runDetached when empty) and hands its result
// to done on the GUI thread, unless owner was deleted meanwhile.
template <class Result>
void runAside(QObject* owner, std::function<Result()> work, std::function<void(Result)> done,
              const std::function<void(std::function<void()>)>& launch = {}) {
    QPointer<QObject> alive(owner);
    auto job = [alive, work = std::move(work), done = std::move(done)] {
        auto result = std::make_shared<Result>(work());
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return;
        QMetaObject::invokeMethod(
            app,
            [alive, done, result] {
                if (alive) done(std::move(*result));
            },
            Qt::QueuedConnection);
    };
    if (launch)
        launch(std::move(job));
    else
        runDetached(std::move(job));
}

} // namespace rd::team
