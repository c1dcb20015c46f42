#pragma once

#include <QString>

// The team settings of the settings file (store/settings.h): the team
// folder and this desk's agent name. Without a team folder nothing of the
// team runs.
namespace rd::team {

struct Config {
    QString folder; // empty: no team
    QString agent;  // the name this desk's usage is written under
    bool lead = false;
};

inline const QString FolderKey = QStringLiteral("teamFolder");
inline const QString AgentKey = QStringLiteral("teamAgent");
// On the lead's desk the team's sets stay editable (the lead publishes them).
inline const QString LeadKey = QStringLiteral("teamLead");

// The settings as the file holds them; the agent defaults to the login
// name. why says when the file is damaged (the defaults hold then).
Config readConfig(const QString& settingsFile, QString* why = nullptr);

// Writes the team folder (empty: none) into the settings file; false, with
// why, when it cannot be stored.
bool writeFolder(const QString& settingsFile, const QString& folder, QString* why);

} // namespace rd::team
