#pragma once

#include "platform/CodePage.h"
#include "settings/PasswordCodec.h"

#include <QString>
#include <QStringList>

// Program-wide settings an administrator may set in section "Form1" of SETTINGS.INI.
// The program never writes them.
struct ProgramSettings
{
    QString passPhrase = QStringLiteral("copperlanternsdriftnow");  // key "PassPhrase"
    QString dbPassword = QStringLiteral("plumbrook");               // key "DbPassword"
    // key "CodePage": code page of CSV/text files; the system's ANSI code page by default
    // (Windows-1251 where the system has none)
    QString codePage = CodePage::systemCodePageName();
    QStringList imageUrls;  // 7 entries, keys "Image1Url" ... "Image7Url", empty by default
    bool avtoNomno = false; // key "AvtoNomno"
    // key "PasswordKeyBits": "128", "40" or "auto"; anything else reads as auto
    PasswordKeyBits passwordKeyBits = PasswordKeyBits::Auto;
    // key "MedocStartPollMs": how often a starting M.E.Doc is asked whether its automation
    // server answers; a value below 1 reads as the default
    int medocStartPollMs = 500;
    // key "AutomationCallTimeoutMs": how long one call of an automation server (M.E.Doc, the
    // office) may take before it counts as failed; a value below 1 reads as the default
    int automationCallTimeoutMs = 30000;
};

ProgramSettings ReadProgramSettings(const QString &programFolder);
