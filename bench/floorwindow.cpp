// The floor the program's own start-up, memory and idle figures are measured
// against: the least a Qt Widgets program can be that shows a frameless,
// always-on-top, shaped window of the panel's size. Nothing of the program
// is linked in.
//
// With --draws PICTURE it also draws what the panel's window draws: that
// picture, and thirty rows of Chinese text in the panel's face and size. The
// benchmark shows its memory beside the program's, for what drawing alone costs.
#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QWidget>

namespace {

// Thirty phrases' worth of the sort of text the panel shows.
const char Phrases[] =
    "您好，欢迎光临本店！请问有什么可以帮您？亲，这款商品现在有货，下单后四十八小时内"
    "发货。感谢您的耐心等待，祝您购物愉快！";

class Floor : public QWidget {
public:
    QPixmap picture;
    QStringList rows;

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
        QPainter p(this);
        if (picture.isNull()) {
            p.fillRect(rect(), QColor(0xd8, 0xe4, 0xf0));
            return;
        }
        p.drawPixmap(0, 0, picture);
        QFont f;
        f.setFamilies({QStringLiteral("SimSun"), QStringLiteral("AR PL UMing CN"),
                       QStringLiteral("WenQuanYi Zen Hei")});
        f.setPixelSize(12);
        f.setStyleStrategy(QFont::NoAntialias);
        p.setFont(f);
        for (int i = 0; i < rows.size(); ++i)
            p.drawText(20, 40 + i * 14, rows[i]);
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Floor floor;
    const QStringList args = QCoreApplication::arguments();
    if (const auto at = args.indexOf(QStringLiteral("--draws")); at > 0 && at + 1 < args.size()) {
        floor.setWindowTitle(QStringLiteral("Drawing floor"));
        floor.picture = QPixmap(args[at + 1]);
        const QString text = QString::fromUtf8(Phrases);
        for (int i = 0; i < 30; ++i)
            floor.rows << text.mid((i * 7) % 40, 18);
    }
    floor.show();
    return app.exec();
}
