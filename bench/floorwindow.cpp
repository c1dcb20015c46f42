// The floor the program's own start-up, memory and idle figures are measured
// against: the least a Qt Widgets program can be that shows a frameless,
// always-on-top, shaped window of the panel's size. Nothing of the program
// is linked in.
#include <QApplication>
#include <QPainter>
#include <QRegion>
#include <QWidget>

namespace {

class Floor : public QWidget {
public:
    Floor() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
        setWindowTitle(QStringLiteral("Floor"));
        setFixedSize(349, 484); // the panel with its list open
        // A shape as the panel has: the window less its top corners.
        QRegion shape(rect());
        shape -= QRegion(0, 0, 8, 8);
        shape -= QRegion(width() - 8, 0, 8, 8);
        setMask(shape);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), QColor(0xd8, 0xe4, 0xf0));
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Floor floor;
    floor.show();
    return app.exec();
}
