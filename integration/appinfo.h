#pragma once

#include <QString>

class QCoreApplication;

namespace rd::appinfo {

// The one name the desktop knows the program by: it names the desktop entry,
// the icon, the AppStream file and the autostart entry, and the windows carry
// it so that the desktop matches them to the entry.
QString id();
QString version();

// Names, version and desktop file name of the running application object.
void applyTo(QCoreApplication& app);

} // namespace rd::appinfo
