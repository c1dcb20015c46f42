#pragma once

#include <QString>

namespace rd::sys {

// Whether path is a folder only this user can use: a real folder (not a
// link), owned by this user, with no rights for anyone else. With create,
// a missing folder is made so (mode 0700; its parent must exist). why says
// what is wrong otherwise.
bool privateFolder(const QString& path, bool create, QString* why = nullptr);

// The data folder kept private: false, with why, when it belongs to another
// user (who could change every file in it). Otherwise the folder and the
// plain files directly in it lose any rights of other users; what is
// reached through a symbolic link (the folder, or a file linked into a
// synced folder) keeps the rights its owner gave it. A no-op where the
// system's own folders are private already (Windows' profile folders).
bool keepDataFolderPrivate(const QString& dir, QString* why = nullptr);

} // namespace rd::sys
