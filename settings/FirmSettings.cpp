#include "settings/FirmSettings.h"

#include "platform/Secrets.h"
#include "settings/IniFile.h"
#include "settings/PasswordCodec.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

QString FirmSettingsPath(const QString &programFolder)
{
    return programFolder + QStringLiteral("FIRM_SETTINGS.INI");
}

QString SettingsPath(const QString &programFolder)
{
    return programFolder + QStringLiteral("SETTINGS.INI");
}

QString InstallingPath(const QString &programFolder)
{
    return programFolder + QStringLiteral("Installing.INI");
}

int RemoveStaleSaveFiles(const QString &programFolder, int minAgeSeconds)
{
    // The temporary name is the file name and six letters or digits.
    static const QRegularExpression name(
        QStringLiteral("^(SETTINGS|FIRM_SETTINGS|Installing)\\.INI\\.[A-Za-z0-9]{6}$"),
        QRegularExpression::CaseInsensitiveOption);
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-minAgeSeconds);
    int removed = 0;
    const QFileInfoList entries = QDir(programFolder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        if (!name.match(entry.fileName()).hasMatch() || entry.isSymLink())
            continue;
        if (entry.lastModified().toUTC() > before)
            continue;
        // One that cannot go now is tried again at the next start; it harms nothing meanwhile.
        if (QFile::remove(entry.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

TConnect LoadFirmSettings(const QString &programFolder, const QString &firmName,
                          const QString &passPhrase, PasswordKeyBits keyBits)
{
    const IniFile ini(FirmSettingsPath(programFolder));
    const QString &s = firmName;
    TConnect c;
    c.FirmName = firmName;
    c.EDRPOU = ini.readString(s, QStringLiteral("EDRPOU"), QString());
    c.Filiya_Medoc = ini.readString(s, QStringLiteral("Filiya_Medoc"), QString());
    c.Path_Medoc = ini.readString(s, QStringLiteral("Path_Medoc"), QString());
    c.Login_Medoc = ini.readString(s, QStringLiteral("Login_Medoc"), QString());
    c.Pass_Medoc =
        DecryptSetting(ini.readString(s, QStringLiteral("Pass_Medoc"), QString()), passPhrase,
                       keyBits);
    c.Medoc_baza = ini.readString(s, QStringLiteral("Medoc_baza"), QString());
    c.Medoc_server = ini.readString(s, QStringLiteral("Medoc_server"), QString());
    c.AutoCloseMedoc = ini.readBool(s, QStringLiteral("AutoCloseMedoc"), true);
    c.Server_1c = ini.readString(s, QStringLiteral("Server_1c"), QString());
    c.Baza_1c = ini.readString(s, QStringLiteral("Baza_1c"), QString());
    c.Path_1c = ini.readString(s, QStringLiteral("Path_1c"), QString());
    c.Login_1c = ini.readString(s, QStringLiteral("Login_1c"), QString());
    c.Pass_1c =
        DecryptSetting(ini.readString(s, QStringLiteral("Pass_1c"), QString()), passPhrase,
                       keyBits);
    c.Typ_1C = ini.readString(s, QStringLiteral("Typ_1C"), QString());
    Secrets::remember(c.Pass_Medoc);
    Secrets::remember(c.Pass_1c);
    return c;
}
