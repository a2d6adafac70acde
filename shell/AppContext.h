#pragma once

#include "settings/ProgramSettings.h"
#include "settings/TConnect.h"
#include "shell/AnswerEntry.h"
#include "shell/QueryRow.h"
#include "ui/LanguageTable.h"

#include <QList>
#include <QString>

class Interaction;

// Process-wide state the windows share. One instance, owned by main(); forms reach it through
// the pointer they are created with, operations receive the parts they need.
struct AppContext
{
    QString ProgramFolder;       // executable's folder, trailing separator
    QString TempFolder;          // ProgramFolder + "GQtmp"
    QString ProgramVersion;      // Installing.INI
    QString languageCode = QStringLiteral("uk");
    LanguageTable lang;
    ProgramSettings settings;    // pass phrase, database password, code page, web addresses
    QString firmName;            // text of the main window's firm selector cb1
    TConnect Connect;
    QList<QueryRow> LoadedRows;
    QList<AnswerEntry> AnswerList;  // queries and answers of the period last read
    bool DatabaseUnreachable = true;
    QString MedocOrgId;
    QString ExchangeDocId;
    bool AvtoNomno = false;
    bool NoDebug = true;
    bool automaticRun = false;   // started with command-line parameters
    Interaction *ui = nullptr;
};
