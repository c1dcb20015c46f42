#include "app/program.h"
#include "forms/forms.h"
#include "platform/x11desktop.h"

#include <QIcon>

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Replydeck"));
    QApplication::setQuitOnLastWindowClosed(false);
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128})
        icon.addPixmap(rd::forms::skin(QStringLiteral("icon%1.png").arg(size)));
    QApplication::setWindowIcon(icon);

    rd::X11Desktop desktop;
    rd::Program program(desktop, rd::store::Store::defaultDataDir());
    program.start();
    if (program.ended) return program.exitCode;
    return QApplication::exec();
}
