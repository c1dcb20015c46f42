#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QIcon;
class QMenu;
class QSystemTrayIcon;

namespace rd {

// The program's icon in the desktop's tray and its menu: the home of the
// commands that have no button on the panel (the panel's presses are all
// taken). Features add their entries with addEntry or addToggle; the menu
// lists them in the order added.
class Tray final : public QObject {
    Q_OBJECT
public:
    Tray();
    ~Tray() override;

    // An entry that runs onTrigger when chosen.
    QAction* addEntry(const QString& text, std::function<void()> onTrigger);
    // A checkable entry. onToggle gets the wanted state and returns whether
    // it took effect; when it did not, the check mark goes back.
    QAction* addToggle(const QString& text, bool on, std::function<bool(bool)> onToggle);
    void addSeparator();
    // The entry a left click (or a press of the icon's key) on the icon
    // runs, as desktops do for the usual action of a tray icon; the menu
    // stays on the right button.
    void setClickEntry(QAction* entry);

    QMenu& menu() { return *menu_; }
    QSystemTrayIcon& icon() { return *icon_; }

    // Puts the icon into the tray. Qt shows it only while the desktop has a
    // tray, and shows it later when a tray appears after the program (as at
    // login, where the panel of the desktop may start after us).
    void show(const QIcon& picture);

private:
    std::unique_ptr<QMenu> menu_;
    QSystemTrayIcon* icon_;
    QAction* clickEntry_ = nullptr;
};

} // namespace rd
