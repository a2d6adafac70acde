#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class Interaction;
struct LanguageTable;
struct TConnect;

// The Firebird embedded server files placed next to the program, relative to a folder, in the
// order they are installed (platform separators).
QStringList firebirdEmbeddedFiles();

// Copies the embedded server files that programFolder lacks from the M.E.Doc installation
// folder (its "32" subfolder's copy wins). Nothing happens for an empty firm name or when all
// files are there; otherwise the user is told first. Copy failures are not reported.
// True when the notice was shown and copying was attempted.
bool InstallFirebirdFiles(const QString &firmName, const QString &programFolder,
                          const QString &pathMedoc, const LanguageTable &lng, Interaction &ui);

// Opens the settings window when a firm is chosen but its database is not known yet.
// True when showSettingsWindow was called.
bool AskForDatabaseSettings(const QString &firmName, const TConnect &c,
                            const std::function<void()> &showSettingsWindow);
