#pragma once

#include "settings/SettingsTable.h"

#include <QString>

class Interaction;
class QObject;
struct LanguageTable;

// Where a file dialog starts: the folder last used for that kind of file when it still exists,
// else the user's documents folder.
QString dialogStartFolder(const QString &lastUsed);
QString dialogStartFolder(const QString &programFolder, const SettingKey<QString> &kind);

// Keeps the folder of the chosen file under the kind's key of SETTINGS.INI. When the file cannot
// be written the user gets the general error report and the answer is false.
bool rememberDialogFolder(const QString &programFolder, const SettingKey<QString> &kind, const QString &chosenFile,
                          Interaction &ui, const LanguageTable &lng);

// The user picks a file of that kind to open (Interaction::chooseFileToOpen), starting in the
// kind's folder; a chosen file's folder is remembered. Empty when the choice is cancelled.
QString chooseFileOfKind(const QString &programFolder, const SettingKey<QString> &kind, Interaction &ui,
                         const LanguageTable &lng, const QString &caption, const QString &filter, QObject *owner);
