#include "settings/ProgramSettings.h"

#include "platform/Secrets.h"
#include "settings/FirmSettings.h"
#include "settings/IniFile.h"

ProgramSettings ReadProgramSettings(const QString &programFolder)
{
    const IniFile ini(SettingsPath(programFolder));
    const QString section = QStringLiteral("Form1");
    ProgramSettings settings;
    // An empty value is as good as none here: an empty pass phrase or code page is never meant.
    const auto text = [&](const QString &key, const QString &def) {
        const QString value = ini.readString(section, key, QString());
        return value.isEmpty() ? def : value;
    };
    settings.passPhrase = text(QStringLiteral("PassPhrase"), settings.passPhrase);
    settings.dbPassword = text(QStringLiteral("DbPassword"), settings.dbPassword);
    settings.codePage = text(QStringLiteral("CodePage"), settings.codePage);
    for (int i = 1; i <= 7; ++i)
        settings.imageUrls.append(
            ini.readString(section, QStringLiteral("Image%1Url").arg(i), QString()));
    settings.avtoNomno = ini.readBool(section, QStringLiteral("AvtoNomno"), false);
    settings.passwordKeyBits =
        ParsePasswordKeyBits(ini.readString(section, QStringLiteral("PasswordKeyBits"), QString()))
            .value_or(PasswordKeyBits::Auto);
    const int pollMs = ini.readInteger(section, QStringLiteral("MedocStartPollMs"), settings.medocStartPollMs);
    if (pollMs > 0)
        settings.medocStartPollMs = pollMs;
    const int callMs =
        ini.readInteger(section, QStringLiteral("AutomationCallTimeoutMs"), settings.automationCallTimeoutMs);
    if (callMs > 0)
        settings.automationCallTimeoutMs = callMs;
    Secrets::remember(settings.passPhrase);
    Secrets::remember(settings.dbPassword);
    return settings;
}
