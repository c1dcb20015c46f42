// Drives the real desktop layer from the command line for the desktop tests.
// Each command prints its results as flushed lines on stdout:
//   paste TEXT [HOLD_MS]     copy TEXT, send Ctrl+V, print PASTED, keep serving
//                            the clipboard for HOLD_MS (2000) milliseconds
//   paste-without-v TEXT     the same with every V key taken out of the keyboard
//                            map first; prints SCRATCH-RESTORED yes|no once the
//                            borrowed key should be back, then restores the map
//   click X Y                move the pointer to X,Y and click; prints CLICKED x y
//   cursor                   prints CURSOR x y
//   agent                    watches the agent's buttons: prints WATCHING, then
//                            BUTTONS left=0|1 right=0|1 whenever the answer
//                            changes, until killed
//   keys                     prints PRESSED: followed by every keycode held down
//   monitors                 prints MONITORS and x,y,width,height of each monitor
//   lock                     prints PREVIOUS 0|1; holds the lock until killed
//   floating                 shows a prepared floating window, prints WINDOW id
//   hotkey KEYS              grabs KEYS (Qt's portable text) for the whole desktop;
//                            prints GRABBED, or REFUSED and the reason and ends;
//                            then HOTKEY at each press, until killed
#include "platform/desktop.h"
#include "platform/instancelock.h"
#include "store/store.h"

#include <QApplication>
#include <QKeySequence>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <vector>

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

void say(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

int usage() {
    std::fputs("usage: x11probe paste TEXT [HOLD_MS] | paste-without-v TEXT | click X Y | cursor |"
               " buttons | keys | screen | lock | floating\n",
               stderr);
    return 2;
}

// Takes every key that carries v or V out of the server's keyboard map for
// its lifetime, so the desktop has to borrow a spare keycode for the paste.
class KeymapWithoutV {
public:
    explicit KeymapWithoutV(Display* d) : d_(d) {
        XDisplayKeycodes(d_, &min_, &max_);
        KeySym* syms = XGetKeyboardMapping(d_, static_cast<KeyCode>(min_), max_ - min_ + 1, &per_);
        for (int code = min_; code <= max_; ++code) {
            const KeySym* row = syms + (code - min_) * per_;
            bool hasV = false;
            for (int i = 0; i < per_; ++i)
                hasV = hasV || row[i] == XK_v || row[i] == XK_V;
            if (!hasV) continue;
            saved_.push_back({code, std::vector<KeySym>(row, row + per_)});
            std::vector<KeySym> empty(static_cast<size_t>(per_), NoSymbol);
            XChangeKeyboardMapping(d_, code, per_, empty.data(), 1);
        }
        XFree(syms);
        XSync(d_, False);
    }
    ~KeymapWithoutV() {
        for (auto& [code, row] : saved_)
            XChangeKeyboardMapping(d_, code, per_, row.data(), 1);
        XSync(d_, False);
    }
    KeymapWithoutV(const KeymapWithoutV&) = delete;
    KeymapWithoutV& operator=(const KeymapWithoutV&) = delete;

    bool serverHasV() const {
        int per = 0;
        KeySym* syms = XGetKeyboardMapping(d_, static_cast<KeyCode>(min_), max_ - min_ + 1, &per);
        bool found = false;
        for (int i = 0; i < (max_ - min_ + 1) * per && !found; ++i)
            found = syms[i] == XK_v || syms[i] == XK_V;
        XFree(syms);
        return found;
    }
    bool removedAny() const { return !saved_.empty(); }

private:
    struct Row {
        int code;
        std::vector<KeySym> syms;
    };
    Display* d_;
    int min_ = 0;
    int max_ = 0;
    int per_ = 0;
    std::vector<Row> saved_;
};

QString pressedKeys() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return QStringLiteral("no display");
    char keys[32] = {};
    XQueryKeymap(d, keys);
    XCloseDisplay(d);
    QString list;
    for (int code = 0; code < 256; ++code)
        if (keys[code / 8] & (1 << (code % 8))) list += QStringLiteral(" %1").arg(code);
    return list;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) return usage();
    const QString command = args.at(0);
    const std::unique_ptr<rd::Desktop> owned = rd::makeDesktop();
    rd::Desktop& desktop = *owned;

    if (command == QLatin1String("paste") && (args.size() == 2 || args.size() == 3)) {
        desktop.clipboardClear();
        desktop.clipboardSetText(args.at(1));
        desktop.sendCtrlV();
        say(QStringLiteral("PASTED"));
        // The receiver fetches the text from us after the keystroke arrives.
        QTimer::singleShot(args.size() == 3 ? args.at(2).toInt() : 2000, &app, &QApplication::quit);
        return app.exec();
    }
    if (command == QLatin1String("paste-without-v") && args.size() == 2) {
        Display* d = XOpenDisplay(nullptr);
        if (!d) return 1;
        int result = 1;
        {
            KeymapWithoutV stripped(d);
            if (!stripped.removedAny() || stripped.serverHasV()) {
                say(QStringLiteral("cannot take V out of the keyboard map"));
            } else {
                desktop.clipboardClear();
                desktop.clipboardSetText(args.at(1));
                desktop.sendCtrlV();
                say(QStringLiteral("PASTED"));
                QTimer::singleShot(2500, &app, &QApplication::quit);
                app.exec();
                const bool restored = !stripped.serverHasV();
                say(QStringLiteral("SCRATCH-RESTORED ") +
                    (restored ? QStringLiteral("yes") : QStringLiteral("no")));
                result = restored ? 0 : 1;
            }
        }
        XCloseDisplay(d);
        return result;
    }
    if (command == QLatin1String("click") && args.size() == 3) {
        desktop.setCursorPos(args.at(1).toInt(), args.at(2).toInt());
        desktop.sync();
        desktop.leftClick();
        desktop.sync();
        const QPoint p = desktop.cursorPos();
        say(QStringLiteral("CLICKED %1 %2").arg(p.x()).arg(p.y()));
        return 0;
    }
    if (command == QLatin1String("cursor") && args.size() == 1) {
        const QPoint p = desktop.cursorPos();
        say(QStringLiteral("CURSOR %1 %2").arg(p.x()).arg(p.y()));
        return 0;
    }
    if (command == QLatin1String("agent") && args.size() == 1) {
        desktop.watchButtons();
        say(QStringLiteral("WATCHING"));
        rd::AgentButtons last;
        QTimer ask;
        QObject::connect(&ask, &QTimer::timeout, [&] {
            const rd::AgentButtons now = desktop.agentButtons();
            if (now == last) return;
            last = now;
            say(QStringLiteral("BUTTONS left=%1 right=%2").arg(int(now.left)).arg(int(now.right)));
        });
        ask.start(50);
        return app.exec();
    }
    if (command == QLatin1String("keys") && args.size() == 1) {
        say(QStringLiteral("PRESSED:") + pressedKeys());
        return 0;
    }
    if (command == QLatin1String("monitors") && args.size() == 1) {
        QString line = QStringLiteral("MONITORS");
        for (const QRect& r : desktop.monitors())
            line +=
                QStringLiteral(" %1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        say(line);
        return 0;
    }
    if (command == QLatin1String("lock") && args.size() == 1) {
        rd::InstanceLock lock(
            rd::store::DataFolder(rd::store::Store::defaultDataDir()).instanceLock());
        const bool previous = lock.previousInstance();
        say(QStringLiteral("PREVIOUS %1").arg(int(previous)));
        return previous ? 0 : app.exec();
    }
    if (command == QLatin1String("hotkey") && args.size() == 2) {
        QString reason;
        const bool grabbed = desktop.grabHotkey(
            QKeySequence::fromString(args.at(1), QKeySequence::PortableText),
            [] { say(QStringLiteral("HOTKEY")); }, &reason);
        say(grabbed ? QStringLiteral("GRABBED") : QStringLiteral("REFUSED ") + reason);
        return grabbed ? app.exec() : 1;
    }
    if (command == QLatin1String("floating") && args.size() == 1) {
        QWidget window(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
        window.resize(40, 30);
        window.move(5, 5);
        window.winId();
        desktop.prepareFloatingWindow(&window);
        window.show();
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!window.windowHandle()->isExposed()) return;
            poll.stop();
            say(QStringLiteral("WINDOW 0x%1").arg(window.winId(), 0, 16));
        });
        poll.start(20);
        return app.exec();
    }
    return usage();
}
