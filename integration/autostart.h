#pragma once

#include "store/store.h"

#include <QByteArray>
#include <QString>

namespace rd {

// Start at login: an XDG autostart entry in $XDG_CONFIG_HOME/autostart/,
// named after the application id, or the entry in the system's own list
// where it keeps one (the Run key on Windows). It starts the program with
// --at-login, which ends quietly when a copy already runs.
class Autostart final {
public:
    // The user's autostart folder and the program that the entry starts.
    Autostart();
    Autostart(QString folder, QString program);

    static QString defaultFolder();
    QString path() const;

    // On when the entry exists and the desktop has not been told to skip it.
    bool isOn() const;
    // Writes the entry (atomically: a reader sees the old one or the whole
    // new one) or removes it. Turning on twice rewrites the same entry,
    // turning off a missing entry succeeds. On failure err names the path
    // and the system's reason.
    bool set(bool on, store::Error* err);

    // The entry's text for this program.
    QByteArray entry() const;
    // The program as one argument of an Exec line.
    static QString execArgument(const QString& program);

private:
    QString folder_;
    QString program_;
};

} // namespace rd
