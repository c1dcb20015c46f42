/*
 * Holds the tray icon and its context menu: each added action runs its callback on trigger or
 * toggle, and a left click on the icon triggers the click entry when one is set and enabled.
 */
#include "integration/tray.h"

#include <QAction>
#include <QMenu>
#include <QSignalBlocker>
#include <QSystemTrayIcon>

namespace rd {

// The menu gets no Qt parent, so the unique_ptr owns it; the icon is this object's child.
Tray::Tray() : menu_(std::make_unique<QMenu>()), icon_(new QSystemTrayIcon(this)) {
    icon_->setToolTip(QStringLiteral("Replydeck"));
    icon_->setContextMenu(menu_.get());
    connect(icon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason why) {
                if (why == QSystemTrayIcon::Trigger && clickEntry_ && clickEntry_->isEnabled())
                    clickEntry_->trigger();
            });
}

Tray::~Tray() = default;

QAction* Tray::addEntry(const QString& text, std::function<void()> onTrigger) {
    QAction* action = menu_->addAction(text);
    connect(action, &QAction::triggered, this, [f = std::move(onTrigger)] { f(); });
    return action;
}

QAction* Tray::addToggle(const QString& text, bool on, std::function<bool(bool)> onToggle) {
    QAction* action = menu_->addAction(text);
    action->setCheckable(true);
    action->setChecked(on);
    connect(action, &QAction::toggled, this, [action, f = std::move(onToggle)](bool wanted) {
        if (f(wanted)) return;
        // A refused toggle restores the check mark with signals blocked, so the callback does not
        // run again for the undo.
        const QSignalBlocker quiet(action);
        action->setChecked(!wanted);
    });
    return action;
}

void Tray::setClickEntry(QAction* entry) {
    clickEntry_ = entry;
}

void Tray::addSeparator() {
    menu_->addSeparator();
}

void Tray::show(const QIcon& picture) {
    icon_->setIcon(picture);
    icon_->show();
}

} // namespace rd
