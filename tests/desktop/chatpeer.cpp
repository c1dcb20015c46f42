// A stand-in for the agent's chat program in desktop tests: one input box and
// a send button in an ordinary, framed window. It reports on stdout, one
// flushed line each, what a real chat program would show:
//   READY <input x> <input y> <button x> <button y>   centres, screen pixels
//   TEXT:<text>                                       the input changed
//   SENT:<text>                                       the button was clicked
// With --times it also reports when each of these arrived, in wall-clock
// milliseconds, for the send timeline benchmark (press: a mouse press on the
// input box; key: a Ctrl+V there):
//   AT press|key|text|sent <ms since the epoch>
// With --watch-pointer it also reports, with the same clock, when the pointer
// comes back to where it was before the last press on the input box (it is
// looked at every millisecond):
//   AT home <ms since the epoch>
// With --rects it reports, whenever the window has been moved or resized, the
// rectangles of the input box and the button (screen pixels: x y width height):
//   RECTS <input x y w h> <button x y w h>
// With --read-only the input box takes no paste (it never asks for the
// clipboard), as a chat window whose input is not ready. With --read-delay MS
// it asks for the clipboard only MS milliseconds after the Ctrl+V, as a slow
// workbench does.
// With --out FILE the lines go to that file instead: a Windows program under
// Wine has no standard output that reaches a pipe.
#include <QApplication>
#include <QBoxLayout>
#include <QCommandLineParser>
#include <QCursor>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace {

std::FILE* output = stdout;

void say(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), output);
    std::fflush(output);
}

// Screen pixels, the unit the tests click in.
QPoint centreOnScreen(const QWidget* w) {
    const QPoint p = w->mapToGlobal(w->rect().center());
    const qreal ratio = w->devicePixelRatioF();
    return QPoint(qRound(p.x() * ratio), qRound(p.y() * ratio));
}

void stamp(const char* what) {
    say(QStringLiteral("AT %1 %2")
            .arg(QLatin1String(what))
            .arg(QDateTime::currentMSecsSinceEpoch()));
}

QRect rectOnScreen(const QWidget* w) {
    const QPoint p = w->mapToGlobal(QPoint(0, 0));
    const qreal ratio = w->devicePixelRatioF();
    return QRect(qRound(p.x() * ratio), qRound(p.y() * ratio), qRound(w->width() * ratio),
                 qRound(w->height() * ratio));
}

// Reports the rectangles once the window has settled after a move or resize.
class RectsReport final : public QObject {
public:
    RectsReport(QWidget* window, QWidget* input, QWidget* button)
        : QObject(window), input_(input), button_(button) {
        settle_.setSingleShot(true);
        settle_.setInterval(50);
        connect(&settle_, &QTimer::timeout, this, [this] {
            const QRect i = rectOnScreen(input_);
            const QRect b = rectOnScreen(button_);
            say(QStringLiteral("RECTS %1 %2 %3 %4 %5 %6 %7 %8")
                    .arg(i.x())
                    .arg(i.y())
                    .arg(i.width())
                    .arg(i.height())
                    .arg(b.x())
                    .arg(b.y())
                    .arg(b.width())
                    .arg(b.height()));
        });
        window->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize) settle_.start();
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* input_;
    QWidget* button_;
    QTimer settle_;
};

// Where the pointer was before a press on the input box, and when it is back
// there.
class PointerWatch final : public QObject {
public:
    explicit PointerWatch(QObject* parent) : QObject(parent) {
        connect(&look_, &QTimer::timeout, this, [this] {
            const QPoint at = QCursor::pos();
            if (waiting_ && at == home_) {
                waiting_ = false;
                stamp("home");
            }
            if (at != last_) before_ = last_;
            last_ = at;
        });
        look_.setTimerType(Qt::PreciseTimer);
        look_.start(1);
    }
    // A press on the input box at `at` (global pixels).
    void pressed(QPoint at) {
        if (waiting_) return;
        // The pointer may have been seen at the press already.
        home_ = last_ == at ? before_ : last_;
        waiting_ = true;
    }

private:
    QPoint last_, before_, home_;
    bool waiting_ = false;
    QTimer look_;
};

// Notes every mouse press and Ctrl+V on the input box, and holds a Ctrl+V
// back for a while when told to.
class InputWatch final : public QObject {
public:
    InputWatch(QLineEdit* input, bool stamped, int readDelayMs, PointerWatch* pointer)
        : QObject(input), input_(input), stamped_(stamped), delay_(readDelayMs), pointer_(pointer) {
        input->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            if (stamped_) stamp("press");
            if (pointer_)
                pointer_->pressed(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        }
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
            if (stamped_) stamp("key");
            if (delay_ > 0) {
                QTimer::singleShot(delay_, input_, &QLineEdit::paste);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QLineEdit* input_;
    bool stamped_;
    int delay_;
    PointerWatch* pointer_;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Stand-in chat program for desktop tests"));
    options.addHelpOption();
    const QCommandLineOption geometry(QStringLiteral("geometry"),
                                      QStringLiteral("Top-left corner of the window."),
                                      QStringLiteral("x,y"), QStringLiteral("100,100"));
    options.addOption(geometry);
    const QCommandLineOption times(QStringLiteral("times"),
                                   QStringLiteral("Report when each event arrived."));
    options.addOption(times);
    const QCommandLineOption rects(QStringLiteral("rects"),
                                   QStringLiteral("Report where the input and button are."));
    options.addOption(rects);
    const QCommandLineOption out(QStringLiteral("out"),
                                 QStringLiteral("Write the report to this file."),
                                 QStringLiteral("file"));
    options.addOption(out);
    const QCommandLineOption readOnly(QStringLiteral("read-only"),
                                      QStringLiteral("The input box takes no paste."));
    options.addOption(readOnly);
    const QCommandLineOption readDelay(QStringLiteral("read-delay"),
                                       QStringLiteral("Ask for the clipboard this long after the "
                                                      "Ctrl+V."),
                                       QStringLiteral("ms"), QStringLiteral("0"));
    options.addOption(readDelay);
    const QCommandLineOption watchPointer(
        QStringLiteral("watch-pointer"),
        QStringLiteral("Report the pointer back where it was before a press on the input."));
    options.addOption(watchPointer);
    options.process(app);
    if (options.isSet(out)) {
        const QByteArray name = QFile::encodeName(options.value(out));
        output = std::fopen(name.constData(), "ab");
        if (!output) {
            std::fprintf(stderr, "chatpeer: cannot open %s\n", name.constData());
            return 2;
        }
    }
    const QStringList xy = options.value(geometry).split(QLatin1Char(','));
    if (xy.size() != 2) options.showHelp(2);

    QWidget window;
    window.setWindowTitle(QStringLiteral("chatpeer"));
    window.setWindowRole(QStringLiteral("chatpeer"));
    auto* input = new QLineEdit(&window);
    input->setObjectName(QStringLiteral("input"));
    input->setMinimumWidth(300);
    input->setReadOnly(options.isSet(readOnly));
    auto* send = new QPushButton(QStringLiteral("发送"), &window);
    send->setObjectName(QStringLiteral("send"));
    // As in a chat program, the input row keeps to the bottom of the window
    // when it is made taller, and the input box takes any extra width.
    auto* column = new QVBoxLayout(&window);
    column->addStretch(1);
    auto* layout = new QHBoxLayout;
    column->addLayout(layout);
    layout->addWidget(input);
    layout->addWidget(send);

    const bool stamped = options.isSet(times);
    new InputWatch(input, stamped, options.value(readDelay).toInt(),
                   options.isSet(watchPointer) ? new PointerWatch(&window) : nullptr);
    QObject::connect(input, &QLineEdit::textChanged, [stamped](const QString& text) {
        if (stamped) stamp("text");
        say(QStringLiteral("TEXT:") + text);
    });
    QObject::connect(send, &QPushButton::clicked, [input, stamped] {
        if (stamped) stamp("sent");
        say(QStringLiteral("SENT:") + input->text());
        input->clear();
    });

    if (options.isSet(rects)) new RectsReport(&window, input, send);

    window.move(xy.at(0).toInt(), xy.at(1).toInt());
    window.show();
    window.raise();
    window.activateWindow();
    input->setFocus();

    // The positions are only final once the window manager has placed and
    // framed the window; its activation comes after that. A session without
    // a window manager may never activate it, so give up waiting after a while.
    QElapsedTimer since;
    since.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const bool exposed = window.windowHandle() && window.windowHandle()->isExposed();
        const bool focused = window.isActiveWindow() && input->hasFocus();
        if (!exposed || (!focused && since.elapsed() < 3000)) return;
        poll.stop();
        const QPoint in = centreOnScreen(input);
        const QPoint button = centreOnScreen(send);
        say(QStringLiteral("READY %1 %2 %3 %4")
                .arg(in.x())
                .arg(in.y())
                .arg(button.x())
                .arg(button.y()));
    });
    poll.start(20);
    return app.exec();
}
