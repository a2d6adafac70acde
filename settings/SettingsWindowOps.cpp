#include "settings/SettingsWindowOps.h"

#include "settings/FirmSettings.h"
#include "settings/IniFile.h"

#include <QDir>

bool SettingsWindowOps::saveDatabaseKeys(const QString &programFolder, const QString &firmName,
                                         const QString &medocBaza, const QString &medocServer,
                                         bool autoCloseMedoc)
{
    IniFile ini(FirmSettingsPath(programFolder));
    ini.writeString(firmName, QStringLiteral("Medoc_baza"), medocBaza);
    ini.writeString(firmName, QStringLiteral("Medoc_server"), medocServer);
    ini.writeBool(firmName, QStringLiteral("AutoCloseMedoc"), autoCloseMedoc);
    return ini.save();
}

std::optional<QRect> SettingsWindowOps::readGeometry(const QString &programFolder, const QString &section)
{
    const IniFile ini(SettingsPath(programFolder));
    const int left = ini.readInteger(section, QStringLiteral("Left"), -1);
    if (left == -1)
        return std::nullopt;
    return QRect(left, ini.readInteger(section, QStringLiteral("Top"), 0),
                 ini.readInteger(section, QStringLiteral("Width"), 10),
                 ini.readInteger(section, QStringLiteral("Height"), 10));
}

bool SettingsWindowOps::writeGeometry(const QString &programFolder, const QString &section, const QRect &rect)
{
    IniFile ini(SettingsPath(programFolder));
    ini.writeInteger(section, QStringLiteral("Left"), rect.x());
    ini.writeInteger(section, QStringLiteral("Top"), rect.y());
    ini.writeInteger(section, QStringLiteral("Height"), rect.height());
    ini.writeInteger(section, QStringLiteral("Width"), rect.width());
    return ini.save();
}

QString SettingsWindowOps::shortcutTarget(const QString &programFolder, const QString &applicationDir)
{
#ifdef Q_OS_WIN
    Q_UNUSED(applicationDir);
    return programFolder + QStringLiteral("tamblin.exe");
#else
    // The settings folder may be redirected away from the executable; the shortcut must start
    // the installed program, whose file is "tamblin" here.
    Q_UNUSED(programFolder);
    return QDir(applicationDir).filePath(QStringLiteral("tamblin"));
#endif
}

QString SettingsWindowOps::shortcutIcon(const QString &programFolder)
{
    return programFolder + QStringLiteral("logo.ico");
}
