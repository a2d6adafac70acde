#pragma once

#include "settings/PasswordCodec.h"
#include "settings/TConnect.h"

#include <QString>

// Paths of the three settings files; programFolder ends with a separator.
QString FirmSettingsPath(const QString &programFolder);
QString SettingsPath(const QString &programFolder);
QString InstallingPath(const QString &programFolder);

// The settings of one firm from its section of FIRM_SETTINGS.INI, passwords decoded.
// An unknown or empty firm name gives empty fields (AutoCloseMedoc true).
TConnect LoadFirmSettings(const QString &programFolder, const QString &firmName,
                          const QString &passPhrase,
                          PasswordKeyBits keyBits = PasswordKeyBits::Auto);
