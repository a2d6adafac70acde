#include "settings/ProgramSettings.h"

#include "platform/base/Secrets.h"
#include "settings/FirmSettings.h"
#include "settings/IniFile.h"

ProgramSettings readProgramSettings(const QString &programFolder)
{
    const IniFile ini(settingsPath(programFolder));
    ProgramSettings settings;
    // An empty value is as good as none here: an empty pass phrase or code page is never meant.
    const auto text = [&](const SettingKey<QString> &k, const QString &def) {
        const QString value = readSetting(ini, k);
        return value.isEmpty() ? def : value;
    };
    settings.passPhrase = text(Keys::passPhrase, settings.passPhrase);
    settings.dbPassword = text(Keys::dbPassword, settings.dbPassword);
    settings.codePage = text(Keys::codePage, settings.codePage);
    for (int i = 1; i <= Keys::imageCount; ++i)
        settings.imageUrls.append(readSetting(ini, Keys::imageUrl(i)));
    settings.passwordKeyBits =
        parsePasswordKeyBits(readSetting(ini, Keys::passwordKeyBits)).value_or(PasswordKeyBits::Auto);
    const int pollMs = readSetting(ini, Keys::medocStartPollMs);
    if (pollMs > 0)
        settings.medocStartPollMs = pollMs;
    const int callMs = readSetting(ini, Keys::automationCallTimeoutMs);
    if (callMs > 0)
        settings.automationCallTimeoutMs = callMs;
    Secrets::remember(settings.passPhrase);
    Secrets::remember(settings.dbPassword);
    return settings;
}
