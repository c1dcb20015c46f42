#include "app/settings.h"

#include "platform/system.h"

namespace rd::settings {

QString file() {
    return sys::settingsFolder() + QStringLiteral("/Replydeck.conf");
}

} // namespace rd::settings
