#include "settings/FirmSettings.h"

#include "settings/IniFile.h"
#include "settings/PasswordCodec.h"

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
    return c;
}
