#pragma once

#include "settings/PasswordCodec.h"
#include "settings/TConnect.h"

#include <QString>

// Paths of the three settings files; programFolder ends with a separator.
QString firmSettingsPath(const QString &programFolder);
QString settingsPath(const QString &programFolder);
QString installingPath(const QString &programFolder);

// A save writes "<file>.XXXXXX" beside the settings file and renames it over the file; a save
// killed midway leaves that temporary file behind. This removes those of the three settings
// files that were last written at least minAgeSeconds ago (younger ones may belong to a save of
// another running copy) and returns how many it removed.
int RemoveStaleSaveFiles(const QString &programFolder, int minAgeSeconds = 60);

// The settings of one firm from its section of FIRM_SETTINGS.INI, passwords decoded.
// An unknown or empty firm name gives empty fields (AutoCloseMedoc true).
TConnect LoadFirmSettings(const QString &programFolder, const QString &firmName,
                          const QString &passPhrase,
                          PasswordKeyBits keyBits = PasswordKeyBits::Auto);
