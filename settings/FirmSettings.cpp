#include "settings/FirmSettings.h"

#include "platform/base/Secrets.h"
#include "settings/IniFile.h"
#include "settings/PasswordCodec.h"
#include "settings/SettingsTable.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

QString firmSettingsPath(const QString &programFolder)
{
    return settingsFilePath(programFolder, SettingsFile::FirmSettings);
}

QString settingsPath(const QString &programFolder)
{
    return settingsFilePath(programFolder, SettingsFile::Settings);
}

QString installingPath(const QString &programFolder)
{
    return settingsFilePath(programFolder, SettingsFile::Installing);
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
    const IniFile ini(firmSettingsPath(programFolder));
    const auto text = [&](const SettingKey<QString> &k) { return readSetting(ini, k, firmName); };
    const auto password = [&](const SettingKey<QString> &k) {
        return DecryptSetting(text(k), passPhrase, keyBits);
    };
    TConnect c;
    c.FirmName = firmName;
    // In the order of the file's description; the firm name is the section.
    c.EDRPOU = text(Keys::edrpou);
    c.Filiya_Medoc = text(Keys::filiyaMedoc);
    c.Path_Medoc = text(Keys::pathMedoc);
    c.Login_Medoc = text(Keys::loginMedoc);
    c.Pass_Medoc = password(Keys::passMedoc);
    c.Medoc_baza = text(Keys::medocBaza);
    c.Medoc_server = text(Keys::medocServer);
    c.AutoCloseMedoc = readSetting(ini, Keys::autoCloseMedoc, firmName);
    c.Server_1c = text(Keys::server1c);
    c.Baza_1c = text(Keys::baza1c);
    c.Path_1c = text(Keys::path1c);
    c.Login_1c = text(Keys::login1c);
    c.Pass_1c = password(Keys::pass1c);
    c.Typ_1C = text(Keys::typ1C);
    Secrets::remember(c.Pass_Medoc);
    Secrets::remember(c.Pass_1c);
    return c;
}
