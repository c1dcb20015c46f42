#include "app/program.h"
#include "exchange/cli.h"
#include "forms/forms.h"
#include "platform/x11desktop.h"

#include <QIcon>

#include <QApplication>
#include <QTimer>

namespace {

// --export and --import run without a display and end at once.
int runPhraseCommand(int argc, char** argv, const rd::exchange::Command& command) {
    QCoreApplication core(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Replydeck"));
    const rd::exchange::Console console = rd::exchange::standardConsole();
    if (!command.usageError.isEmpty()) {
        console.error(command.usageError);
        console.error(rd::exchange::usageText());
        return rd::exchange::Usage;
    }
    const QString dataDir = rd::store::Store::defaultDataDir();
    if (command.kind == rd::exchange::Command::Export)
        return rd::exchange::runExport(dataDir, command.file, console);
    return rd::exchange::runImport(dataDir, command.file, console);
}

} // namespace

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const rd::exchange::Command command = rd::exchange::parseCommand(args);
    if (command.kind != rd::exchange::Command::None || !command.usageError.isEmpty())
        return runPhraseCommand(argc, argv, command);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Replydeck"));
    QApplication::setQuitOnLastWindowClosed(false);
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128})
        icon.addPixmap(rd::forms::skin(QStringLiteral("icon%1.png").arg(size)));
    QApplication::setWindowIcon(icon);

    rd::X11Desktop desktop;
    rd::Program program(desktop, rd::store::Store::defaultDataDir());
    program.follow.settingsFile = rd::follow::Follower::defaultSettingsFile();
    program.start();
    if (program.ended) return program.exitCode;
    return QApplication::exec();
}
