#pragma once

#include <QString>

namespace rd {

// A file in the user's runtime folder ($XDG_RUNTIME_DIR, or the temporary
// folder where there is none), where the one-copy lock and the control
// socket live.
QString runtimeFile(const QString& name);

// The one-copy lock that a running copy holds.
QString instanceLockFile();

} // namespace rd
