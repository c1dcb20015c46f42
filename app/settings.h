#pragma once

#include <QString>

namespace rd::settings {

// The program's settings file, INI text that the agent may edit:
// $XDG_CONFIG_HOME/Replydeck/Replydeck.conf (~/.config/Replydeck/Replydeck.conf).
// Read it with QSettings(file(), QSettings::IniFormat).
QString file();

} // namespace rd::settings
