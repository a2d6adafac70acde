#include "settings/SettingsTable.h"

#include "settings/IniFile.h"

namespace {
template <typename T>
QString sectionOf(const SettingKey<T> &k, const QString &section)
{
    return section.isEmpty() ? k.section : section;
}
} // namespace

QString settingsFileName(SettingsFile file)
{
    switch (file) {
    case SettingsFile::Settings:
        return QStringLiteral("SETTINGS.INI");
    case SettingsFile::FirmSettings:
        return QStringLiteral("FIRM_SETTINGS.INI");
    case SettingsFile::Installing:
        return QStringLiteral("Installing.INI");
    }
    return {};
}

QString settingsFilePath(const QString &programFolder, SettingsFile file)
{
    return programFolder + settingsFileName(file);
}

QString readSetting(const IniFile &ini, const SettingKey<QString> &k, const QString &section)
{
    return ini.readString(sectionOf(k, section), k.key, k.def);
}

int readSetting(const IniFile &ini, const SettingKey<int> &k, const QString &section)
{
    return ini.readInteger(sectionOf(k, section), k.key, k.def);
}

bool readSetting(const IniFile &ini, const SettingKey<bool> &k, const QString &section)
{
    return ini.readBool(sectionOf(k, section), k.key, k.def);
}

void writeSetting(IniFile &ini, const SettingKey<QString> &k, const QString &value, const QString &section)
{
    ini.writeString(sectionOf(k, section), k.key, value);
}

void writeSetting(IniFile &ini, const SettingKey<int> &k, int value, const QString &section)
{
    ini.writeInteger(sectionOf(k, section), k.key, value);
}

void writeSetting(IniFile &ini, const SettingKey<bool> &k, bool value, const QString &section)
{
    ini.writeBool(sectionOf(k, section), k.key, value);
}

SettingKey<QString> Keys::imageUrl(int number)
{
    return {SettingsFile::Settings, form1, QStringLiteral("Image%1Url").arg(number), {}};
}

std::optional<QRect> readWindowGeometry(const IniFile &ini, const QString &section)
{
    const int left = readSetting(ini, Keys::left, section);
    if (left == Keys::left.def)
        return std::nullopt;
    return QRect(left, readSetting(ini, Keys::top, section), readSetting(ini, Keys::width, section),
                 readSetting(ini, Keys::height, section));
}

void writeWindowGeometry(IniFile &ini, const QString &section, const QRect &rect)
{
    writeSetting(ini, Keys::left, rect.x(), section);
    writeSetting(ini, Keys::top, rect.y(), section);
    writeSetting(ini, Keys::height, rect.height(), section);
    writeSetting(ini, Keys::width, rect.width(), section);
}

void writeDatabaseKeys(IniFile &ini, const QString &firmName, const QString &medocBaza,
                       const QString &medocServer)
{
    writeSetting(ini, Keys::medocBaza, medocBaza, firmName);
    writeSetting(ini, Keys::medocServer, medocServer, firmName);
}
