#pragma once

#include <QString>

// One round of the settings writer that the kill run stops at random moments: the main window's
// state into SETTINGS.INI, then the database keys of one firm into FIRM_SETTINGS.INI, each saved
// the way the program saves them. Every value follows from the round number, so a file tells
// which round wrote it and what its bytes must be.
namespace SettingsKillRound {

inline const QString firm = QStringLiteral("Ромашка ТОВ");

// False when a save failed.
bool writeSettings(const QString &folder, int round);
bool writeFirmSettings(const QString &folder, int round);

// The round a file was written by, or -1 when it shows none.
int settingsRound(const QString &folder);
int firmSettingsRound(const QString &folder);

}
