#include "exchange/inprogram.h"

#include "app/program.h"
#include "exchange/cli.h"
#include "exchange/exchange.h"
#include "library/blb.h"
#include "panel/bl.h"
#include "store/fileio.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include <set>

namespace rd::exchange {

namespace {

// Shows the new texts in the library's rows and in the panel's list when it
// shows a set that changed.
void showSlots(Program& prog, const std::vector<std::pair<int, int>>& written) {
    std::set<int> sets;
    BlBForm* library = prog.blB.get();
    for (const auto& [set, slot] : written) {
        sets.insert(set);
        if (set == LibrarySet && library) library->showNewText(slot);
    }
    BlForm* panel = prog.bl.get();
    if (!panel || prog.ended) return;
    for (int n : sets)
        panel->showNewText(n);
}

QByteArray readChosen(const QString& path, QString* why) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *why = QCoreApplication::translate("rd::exchange", "Replydeck cannot read \"%1\": %2.")
                   .arg(path, f.errorString());
        return {};
    }
    return f.readAll();
}

// The library's phrases must be known before they are exported or compared
// with a file: blank rows would be exported, or an empty text taken for no
// change. A library that could not be read at start is tried again.
bool libraryKnown(Program& prog, QString* why) {
    store::Error err;
    if (prog.store.BackupRead || prog.store.loadBackup(&err)) return true;
    *why = QCoreApplication::translate("rd::exchange",
                                       "The phrases of the backup library cannot be read. %1")
               .arg(err.text());
    return false;
}

} // namespace

int importIntoProgram(Program& prog, const QString& fileName, const QByteArray& file,
                      QStringList* lines, const QDateTime& when) {
    QString why;
    if (!libraryKnown(prog, &why)) {
        *lines = QStringList{
            QCoreApplication::translate("rd::exchange", "%1 was not imported, nothing has changed.")
                .arg(fileName),
            why};
        return Failed;
    }
    std::vector<std::pair<int, int>> written;
    const int status =
        importFile(prog.store, fileName, file, when, lines,
                   [&written](int set, int slot) { written.emplace_back(set, slot); });
    showSlots(prog, written);
    return status;
}

Prompts dialogPrompts() {
    Prompts p;
    const auto box = [](QMessageBox::Icon icon, const QString& text,
                        QMessageBox::StandardButtons buttons) {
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

void exportFromMenu(Program& prog, const Prompts& prompts) {
    QString why;
    if (!libraryKnown(prog, &why)) {
        prompts.warn(
            QCoreApplication::translate("rd::exchange", "The phrases were not exported. %1")
                .arg(why));
        return;
    }
    const QString path = prompts.saveFile(QDir::home().filePath(QStringLiteral("phrases.csv")));
    if (path.isEmpty()) return;
    store::Error err;
    if (!store::io::createFile(path, exportPhrases(prog.store), &err)) {
        prompts.warn(
            QCoreApplication::translate("rd::exchange", "The phrases were not exported. %1")
                .arg(err.text()));
        return;
    }
    prompts.inform(
        QCoreApplication::translate("rd::exchange", "All %1 phrase slots were exported to \"%2\".")
            .arg(SlotRows)
            .arg(path));
}

void importFromMenu(Program& prog, const Prompts& prompts) {
    const QString path = prompts.openFile();
    if (path.isEmpty()) return;
    QString why;
    const QByteArray file = readChosen(path, &why);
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
    const Plan plan = planImport(prog.store, file);
    if (!plan.ok()) {
        prompts.warn(QCoreApplication::translate(
                         "rd::exchange", "The file was not imported, nothing has changed:") +
                     QStringLiteral("\n\n") + report(name, plan, nullptr).join(QLatin1Char('\n')));
        return;
    }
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
