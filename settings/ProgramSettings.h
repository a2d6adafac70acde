#pragma once

#include "platform/base/CodePage.h"
#include "settings/PasswordCodec.h"
#include "settings/SettingsTable.h"

#include <QString>
#include <QStringList>

// Program-wide settings an administrator may set in section "Form1" of SETTINGS.INI
// (keys and defaults in Keys). The program never writes them.
struct ProgramSettings
{
    QString passPhrase = Keys::passPhrase.def;
    QString dbPassword = Keys::dbPassword.def;
    // code page of CSV/text files; the system's ANSI code page by default (Windows-1251 where
    // the system has none)
    QString codePage = CodePage::systemCodePageName();
    QStringList imageUrls;  // Keys::imageCount entries, empty by default
    PasswordKeyBits passwordKeyBits = PasswordKeyBits::Auto;
    // how often a starting M.E.Doc is asked whether its automation server answers; a value
    // below 1 reads as the default
    int medocStartPollMs = Keys::medocStartPollMs.def;
    // how long one call of an automation server (M.E.Doc, the office) may take before it counts
    // as failed; a value below 1 reads as the default
    int automationCallTimeoutMs = Keys::automationCallTimeoutMs.def;
};

ProgramSettings readProgramSettings(const QString &programFolder);
