#pragma once

#include "core/AnswerEntry.h"
#include "core/QueryRow.h"
#include "settings/SessionContext.h"

#include <QList>
#include <QString>

// Process-wide state the windows share. One instance, owned by main(); the main window reaches
// all of it, the other windows their SessionContext part, operations the parts they need.
struct AppContext : SessionContext
{
    QList<QueryRow> LoadedRows;
    QList<AnswerEntry> AnswerList;  // queries and answers of the period last read
    QString MedocOrgId;
    QString ExchangeDocId;
    bool AvtoNomno = false;
    bool NoDebug = true;
    bool automaticRun = false;   // started with command-line parameters
};
