#pragma once

#include "settings/SettingsTable.h"

#include <QString>

class Interaction;
struct LanguageTable;

// Where a file dialog starts: the folder last used for that kind of file when it still exists,
// else the user's documents folder.
QString dialogStartFolder(const QString &lastUsed);
QString dialogStartFolder(const QString &programFolder, const SettingKey<QString> &kind);

// Keeps the folder of the chosen file under the kind's key of SETTINGS.INI. When the file cannot
// be written the user gets the general error report and the answer is false.
bool rememberDialogFolder(const QString &programFolder, const SettingKey<QString> &kind, const QString &chosenFile,
                          Interaction &ui, const LanguageTable &lng);
