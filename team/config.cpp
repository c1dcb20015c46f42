/*
 * Reads the team keys from the settings file into a Config through settings::read and writes only
 * the folder key back through QSettings in INI format.
 */
#include "team/config.h"

#include "platform/system.h"
#include "store/settings.h"
#include "team/text.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace rd::team {

Config readConfig(const QString& settingsFile, QString* why) {
    const QHash<QString, QString> values = settings::read(settingsFile, why);
    Config c;
    // Trimmed, so spaces around a path or name in the file are ignored.
    c.folder = values.value(FolderKey).trimmed();
    c.agent = values.value(AgentKey).trimmed();
    if (c.agent.isEmpty()) c.agent = sys::userName();
    // Only "true", in any case, makes a lead; "1" or "yes" leave lead false.
    c.lead = values.value(LeadKey).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return c;
}

bool writeFolder(const QString& settingsFile, const QString& folder, QString* why) {
    QString damage;
    // When settings::writable refuses, its damage text becomes why; the file's folder is made
    // before QSettings writes.
    if (settings::writable(settingsFile, &damage)) {
        QDir().mkpath(QFileInfo(settingsFile).absolutePath());
        QSettings s(settingsFile, QSettings::IniFormat);
        // Forward slashes: QSettings would escape a backslash, and Qt takes
        // "//server/share" for a share on Windows too.
        if (folder.isEmpty())
            s.remove(FolderKey);
        else
            s.setValue(FolderKey, QDir::fromNativeSeparators(folder));
        s.sync();
        // Success rests on the status after sync; a failure without damage text gets the general
        // message.
        if (s.status() == QSettings::NoError) return true;
    }
    *why = damage.isEmpty() ? Text::tr("The setting could not be stored in %1.")
                                  .arg(QDir::toNativeSeparators(settingsFile))
                            : damage;
    return false;
}

} // namespace rd::team
