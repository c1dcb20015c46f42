/*
 * Monitors and clipboard through Qt alone. The constructor watches every screen's geometry and the
 * addition, removal and primary change of screens. Each of these signals restarts one single-shot
 * timer with a zero interval, so a burst of signals from one change reaches monitorsChanged only
 * once, from the event loop.
 */
#include "platform/common/qtdesktop.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>

namespace rd {

QtDesktop::QtDesktop() {
    // Without a QGuiApplication no signal is connected, so monitorsChanged is never called.
    if (!qGuiApp) return;
    monitorsSettled_.setSingleShot(true);
    monitorsSettled_.setInterval(0);
    QObject::connect(&monitorsSettled_, &QTimer::timeout, &monitorsSettled_, [this] {
        if (monitorsChanged) monitorsChanged();
    });
    QTimer* settled = &monitorsSettled_;
    const auto watch = [settled](QScreen* s) {
        QObject::connect(s, &QScreen::geometryChanged, settled, [settled] { settled->start(); });
    };
    for (QScreen* s : QGuiApplication::screens())
        watch(s);
    QObject::connect(qGuiApp, &QGuiApplication::screenAdded, settled, [settled, watch](QScreen* s) {
        // A screen added later is watched as well, so its own geometry changes also restart the
        // timer.
        watch(s);
        settled->start();
    });
    QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, settled,
                     [settled] { settled->start(); });
    QObject::connect(qGuiApp, &QGuiApplication::primaryScreenChanged, settled,
                     [settled] { settled->start(); });
}

QList<QRect> QtDesktop::monitors() {
    QList<QRect> list;
    if (!qGuiApp) return list;
    QScreen* primary = QGuiApplication::primaryScreen();
    // The primary goes first. With no primary screen, the list holds the other screens in Qt's
    // order.
    if (primary) list.append(primary->geometry());
    for (QScreen* s : QGuiApplication::screens())
        if (s != primary) list.append(s->geometry());
    return list;
}

void QtDesktop::clipboardClear() {
    if (qGuiApp) QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
}

void QtDesktop::clipboardSetText(const QString& text) {
    if (qGuiApp) QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

} // namespace rd
