#pragma once

#include "settings/ProgramSettings.h"
#include "settings/TConnect.h"
#include "ui/LanguageTable.h"

#include <QString>

class Interaction;

// The part of the process-wide state that the settings and server windows share with the main
// window. The main window's context extends it; these windows see only this part.
struct SessionContext
{
    QString ProgramFolder;       // executable's folder, trailing separator
    QString TempFolder;          // ProgramFolder + "GQtmp"
    QString ProgramVersion;      // Installing.INI
    QString languageCode = QStringLiteral("uk");
    LanguageTable lang;
    ProgramSettings settings;    // pass phrase, database password, code page, web addresses
    QString firmName;            // text of the main window's firm selector cb1
    TConnect Connect;
    bool DatabaseUnreachable = true;
    bool automaticRun = false;   // started with command-line parameters: no window state is kept
    Interaction *ui = nullptr;
};
