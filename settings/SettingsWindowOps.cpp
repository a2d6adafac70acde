#include "settings/SettingsWindowOps.h"

#include "settings/FirmSettings.h"
#include "settings/IniFile.h"
#include "settings/SettingsTable.h"
#include "platform/base/SystemConventions.h"

#include <QDir>

bool SettingsWindowOps::saveDatabaseKeys(const QString &programFolder, const QString &firmName,
                                         const QString &medocBaza, const QString &medocServer,
                                         bool autoCloseMedoc)
{
    IniFile ini(firmSettingsPath(programFolder));
    writeDatabaseKeys(ini, firmName, medocBaza, medocServer);
    writeSetting(ini, Keys::autoCloseMedoc, autoCloseMedoc, firmName);
    return ini.save();
}

std::optional<QRect> SettingsWindowOps::readGeometry(const QString &programFolder, const QString &section)
{
    return readWindowGeometry(IniFile(settingsPath(programFolder)), section);
}

bool SettingsWindowOps::writeGeometry(const QString &programFolder, const QString &section, const QRect &rect)
{
    IniFile ini(settingsPath(programFolder));
    writeWindowGeometry(ini, section, rect);
    return ini.save();
}

QString SettingsWindowOps::shortcutTarget(const QString &applicationDir)
{
    // The executable's own folder: the settings folder may be redirected elsewhere
    // (TAMBLIN_PROGRAM_FOLDER), and neither the program nor its icon lies there.
    return QDir(applicationDir).filePath(SystemConventions::programFileName());
}

QString SettingsWindowOps::shortcutIcon(const QString &applicationDir)
{
    return QDir(applicationDir).filePath(QStringLiteral("logo.ico"));
}
