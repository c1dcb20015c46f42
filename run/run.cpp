/*
 * Builds one run's shared parts and gives each replaceable hook an interactive default. Members
 * are built in declaration order: the store exists before the instance lock reads its folder, and
 * `follow` exists before `sending` and `sender` take it. Callers may swap any hook after
 * construction. `end` and `fail` act only once per run.
 */
#include "run/run.h"

#include "platform/system.h"
#include "run/random.h"
#include "store/settings.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QRect>
#include <QToolTip>

namespace rd {

Run::Run(Desktop& desktop, const QString& dataDir, Windows& w)
    : desk(desktop), store(dataDir), instanceLock(store.Folder.instanceLock()),
      random(seededRandom()), windows(w), settingsFile(settings::file()),
      follow(desk, store, settingsFile, [this](const QString& m) { tell(m); }),
      sending(desk, follow, [this](const QString& m) { tell(m); }),
      sender(desk, sending, store, settingsFile) {
    // `showHint` is checked at call time, so a hook assigned later (below, or by tests) is the one
    // used.
    sending.hint = [this](QPoint at, const QString& text) {
        if (showHint) showHint(at, text);
    };
    sender.flashBadge = [this](int leftTw, int topTw) { windows.flashBadge(leftTw, topTw); };
    showError = [](const QString& message) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Replydeck"), message);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        box.exec();
    };
    printError = [](const QString& line) { sys::printLine(sys::StdStream::Error, line); };
    ask = [](const QString& text, const QStringList& answers) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Replydeck"), text);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        QList<QAbstractButton*> buttons;
        for (const QString& a : answers)
            buttons << box.addButton(a, QMessageBox::ActionRole);
        if (!buttons.isEmpty()) box.setDefaultButton(qobject_cast<QPushButton*>(buttons.first()));
        // Esc and the window's close are no answer at all, never one of the
        // answers offered (the box would take the last one for them).
        QAbstractButton* none = box.addButton(QMessageBox::Cancel);
        // The hidden Cancel button is not in `buttons`, so Esc or close makes indexOf return -1.
        none->hide();
        box.setEscapeButton(none);
        box.exec();
        return int(buttons.indexOf(box.clickedButton()));
    };
    endRun = [](int code) { QCoreApplication::exit(code); };
    tellAgent = [](const QString& message) {
        // Built on the heap with WA_DeleteOnClose, so show() returns at once and the box deletes
        // itself when closed.
        auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Replydeck"), message);
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
    };
    showHint = [](QPoint at, const QString& text) {
        // The hint stays up for 8000 ms unless the pointer moves it away sooner.
        QToolTip::showText(at, text, nullptr, QRect(), 8000);
    };
}

void Run::tell(const QString& message) const {
    if (tellAgent) tellAgent(message);
}

void Run::end(int code) {
    // A second call keeps the first exit code and does not unload or exit again.
    if (ended) return;
    ended = true;
    exitCode = code;
    windows.unloadAll();
    if (endRun) endRun(code);
}

void Run::fail(const QString& message) {
    // A failure after the run ended is neither printed nor shown.
    if (ended) return;
    // One line on stderr first: a box may never be seen, a terminal keeps it.
    if (printError) printError(QString(message).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    if (showError) showError(message);
    end(1);
}

} // namespace rd
