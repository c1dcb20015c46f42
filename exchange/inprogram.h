#pragma once

#include "exchange/exchange.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace rd {
class Run;
}

// Export and import from inside the running program: the tray menu's
// entries with their file dialogs, and the import that a command hands over.
namespace rd::exchange {

// planImport() on a worker thread against a copy of the store's tables,
// while this thread's events are served: a file of two million bad lines
// does not freeze the panel.
Plan planAside(const store::Store& store, const QByteArray& file);

// Imports into the running program's store and shows every written slot in
// its row at once. Returns the exit status (0 done, 1 not or not fully done).
int importIntoProgram(Run& prog, const QString& fileName, const QByteArray& file,
                      QStringList* lines, const QDateTime& when = QDateTime::currentDateTime());

// What the menu entries ask of the user; the defaults are dialogs, tests
// answer for them.
struct Prompts {
    std::function<QString(const QString& suggested)> saveFile; // empty: cancelled
    std::function<QString()> openFile;                         // empty: cancelled
    std::function<bool(const QString& question)> confirm;
    std::function<void(const QString& message)> inform;
    std::function<void(const QString& message)> warn;
};
Prompts dialogPrompts();

// "导出短语…": every slot to a file of the user's choice.
void exportFromMenu(Run& prog, const Prompts& prompts);
// "导入短语…": reads and checks the chosen file; shows its errors, or how many
// slots would change and asks before writing.
void importFromMenu(Run& prog, const Prompts& prompts);

} // namespace rd::exchange
