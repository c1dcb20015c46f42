#include "app/program.h"
#include "platform/x11desktop.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Replydeck"));
    QApplication::setQuitOnLastWindowClosed(false);

    rd::X11Desktop desktop;
    rd::Program program(desktop, rd::store::Store::defaultDataDir());
    program.start();
    if (program.ended) return program.exitCode;
    return QApplication::exec();
}
