/*
 * Runs export and import inside the running program: the tray menu's entries, through the Prompts
 * they are given, and the import that a command hands over. Before either, the backup library's
 * phrases must be loaded. An import is planned on a worker thread by planAside() while the GUI
 * thread keeps serving events, then applied under the import lock, and the written slots are shown
 * in the program's windows. importFromMenu plans once to show the changes and ask;
 * importIntoProgram plans again under the lock, so the writes go against what the data folder
 * holds at that moment.
 */
#include "exchange/inprogram.h"

#include "exchange/cli.h"
#include "exchange/exchange.h"
#include "run/run.h"
#include "store/fileio.h"
#include "store/namedfile.h"
#include "store/readfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include <atomic>
#include <map>
#include <thread>

namespace rd::exchange {

namespace {

// Shows the new texts in the library's rows and in the panel's list when it
// shows a set that changed.
void showSlots(Run& prog, const std::vector<std::pair<int, int>>& written) {
    // Groups the written slots by set so each set's windows are told once: (1,2), (2,4), (1,5)
    // give set 1 with slots 2 and 5, then set 2 with slot 4, sets in ascending order.
    std::map<int, std::vector<int>> bySet;
    for (const auto& [set, slot] : written)
        bySet[set].push_back(slot);
    for (const auto& [set, changed] : bySet)
        prog.windows.showNewText(set, changed);
}

// An empty why, not empty bytes, marks success, since an empty file is still a file to check.
QByteArray readChosen(const QString& path, QString* why) {
    QByteArray bytes;
    store::Error err;
    if (!store::readWhole(path, MaxImportBytes, &bytes, &err, store::Streams::Read))
        *why = err.text();
    return bytes;
}

// The library's phrases must be known before they are exported or compared
// with a file: blank rows would be exported, or an empty text taken for no
// change. A library that could not be read at start is tried again.
bool libraryKnown(Run& prog, QString* why) {
    store::Error err;
    // loadBackup() is tried only while the library has not been read yet.
    if (prog.store.BackupRead || prog.store.loadBackup(&err)) return true;
    *why = QCoreApplication::translate("rd::exchange",
                                       "The phrases of the backup library cannot be read. %1")
               .arg(err.text());
    return false;
}

} // namespace

Plan planAside(const store::Store& store, const QByteArray& file) {
    // The worker plans against a copy of the tables, so the program's own
    // stay the GUI thread's; the panel is served meanwhile.
    const store::Store copy = store;
    // plan and done are written by the worker and read here only after join().
    Plan plan;
    QEventLoop loop;
    std::atomic<bool> done{false};
    // The lambda refers to this function's locals; the join below keeps them alive until the
    // worker ends.
    std::thread worker([&] {
        // planImport() takes a non-const store, so the worker plans on its own copy and the const
        // copy above stays untouched.
        store::Store tables = copy;
        plan = planImport(tables, file);
        done = true;
        // done is set before the quit is posted, so either the check below sees it and skips the
        // loop, or the loop runs and receives the queued quit.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Closing the program ends this loop too; the worker is then waited for.
    if (!done) loop.exec();
    worker.join();
    return plan;
}

int importIntoProgram(Run& prog, const QString& fileName, const QByteArray& file,
                      QStringList* lines, const QDateTime& when) {
    QString why;
    if (!libraryKnown(prog, &why)) {
        *lines = QStringList{
            QCoreApplication::translate("rd::exchange", "%1 was not imported, nothing has changed.")
                .arg(fileName),
            why};
        return Failed;
    }
    // Released when this function returns, after the writes and the report.
    ImportLock lock(prog.store.DataDir);
    // Never waited for: the panel must not freeze behind another import.
    if (!lock.tryLock(0)) {
        *lines = QStringList{lock.busy()};
        return Failed;
    }
    // Planned only now, under the lock, so the plan sees what another import already wrote.
    const Plan plan = planAside(prog.store, file);
    // If the program was closed while the plan ran, nothing is written.
    if (prog.ended) {
        *lines =
            QStringList{QCoreApplication::translate(
                            "rd::exchange", "%1 was not imported: Replydeck was closed meanwhile.")
                            .arg(fileName)};
        return Failed;
    }
    if (!plan.ok()) {
        *lines = report(fileName, plan, nullptr);
        return Failed;
    }
    std::vector<std::pair<int, int>> written;
    // The callback only collects slots; the windows are updated after the report is made.
    const Outcome outcome = applyImport(
        prog.store, plan, when, [&written](int set, int slot) { written.emplace_back(set, slot); });
    *lines = report(fileName, plan, &outcome);
    // Shows whichever slots the callback reported; an empty list changes no window.
    showSlots(prog, written);
    return outcome.ok ? Success : Failed;
}

Prompts dialogPrompts() {
    Prompts p;
    const auto box = [](QMessageBox::Icon icon, const QString& text,
                        QMessageBox::StandardButtons buttons) {
        // Every box stays on top of other windows.
        QMessageBox b(icon, QStringLiteral("Replydeck"), text, buttons);
        b.setWindowFlag(Qt::WindowStaysOnTopHint);
        return b.exec();
    };
    p.saveFile = [](const QString& suggested) {
        return QFileDialog::getSaveFileName(
            nullptr, QCoreApplication::translate("rd::exchange", "Export phrases"), suggested,
            QCoreApplication::translate("rd::exchange", "Spreadsheet files (*.csv)"));
    };
    p.openFile = [] {
        return QFileDialog::getOpenFileName(
            nullptr, QCoreApplication::translate("rd::exchange", "Import phrases"),
            QDir::homePath(),
            QCoreApplication::translate("rd::exchange",
                                        "Spreadsheet files (*.csv);;All files (*)"));
    };
    p.confirm = [box](const QString& q) {
        return box(QMessageBox::Question, q, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    };
    p.inform = [box](const QString& m) { box(QMessageBox::Information, m, QMessageBox::Ok); };
    p.warn = [box](const QString& m) { box(QMessageBox::Warning, m, QMessageBox::Ok); };
    return p;
}

void exportFromMenu(Run& prog, const Prompts& prompts) {
    QString why;
    if (!libraryKnown(prog, &why)) {
        prompts.warn(
            QCoreApplication::translate("rd::exchange", "The phrases were not exported. %1")
                .arg(why));
        return;
    }
    // Paths in the system's own form (C:\Users\... on Windows), as the agent
    // reads them in the messages.
    const QString path = QDir::toNativeSeparators(prompts.saveFile(
        QDir::toNativeSeparators(QDir::home().filePath(QStringLiteral("phrases.csv")))));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) return;
    store::Error err;
    store::Written how;
    if (!store::writeNamed(path, exportPhrases(prog.store), &how, &err)) {
        prompts.warn(
            QCoreApplication::translate("rd::exchange", "The phrases were not exported. %1")
                .arg(err.text()));
        return;
    }
    // When the file was simply replaced, the message names the path; any other way of writing is
    // described by how.text().
    if (how.way == store::Written::Replaced)
        prompts.inform(QCoreApplication::translate("rd::exchange",
                                                   "All %1 phrase slots were exported to \"%2\".")
                           .arg(SlotRows)
                           .arg(path));
    else
        prompts.inform(
            QCoreApplication::translate("rd::exchange", "All %1 phrase slots were exported: %2.")
                .arg(SlotRows)
                .arg(how.text(path)));
}

void importFromMenu(Run& prog, const Prompts& prompts) {
    const QString path = QDir::toNativeSeparators(prompts.openFile());
    if (path.isEmpty()) return;
    QString why;
    const QByteArray file = readChosen(path, &why);
    // A non-empty why means the file could not be read; an empty file still goes on to be checked.
    if (!why.isEmpty()) {
        prompts.warn(why);
        return;
    }
    const QString name = QFileInfo(path).fileName();
    if (!libraryKnown(prog, &why)) {
        prompts.warn(QCoreApplication::translate(
                         "rd::exchange", "The file was not imported, nothing has changed:") +
                     QStringLiteral("\n\n") + why);
        return;
    }
    // This plan only feeds the question to the user; importIntoProgram() plans again under the
    // lock before writing.
    const Plan plan = planAside(prog.store, file);
    if (!plan.ok()) {
        prompts.warn(QCoreApplication::translate(
                         "rd::exchange", "The file was not imported, nothing has changed:") +
                     QStringLiteral("\n\n") + report(name, plan, nullptr).join(QLatin1Char('\n')));
        return;
    }
    // A file that changes nothing is reported as it is, with no question, no backup and no write.
    if (plan.changes.empty()) {
        prompts.inform(report(name, plan, nullptr).join(QLatin1Char('\n')));
        return;
    }
    if (!prompts.confirm(report(name, plan, nullptr).join(QLatin1Char('\n')) +
                         QStringLiteral("\n\n") +
                         QCoreApplication::translate(
                             "rd::exchange", "The data files are backed up first. Import now?")))
        return;
    QStringList lines;
    const int status = importIntoProgram(prog, name, file, &lines);
    (status == 0 ? prompts.inform : prompts.warn)(lines.join(QLatin1Char('\n')));
}

} // namespace rd::exchange
