#pragma once

#include <QString>

namespace rd::sys {

// Whether path is a folder only this user can use: a real folder (not a
// link), owned by this user, with no rights for anyone else. With create,
// a missing folder is made so (mode 0700; its parent must exist). why says
// what is wrong otherwise.
bool privateFolder(const QString& path, bool create, QString* why = nullptr);

} // namespace rd::sys
