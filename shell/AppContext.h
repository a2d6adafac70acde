#pragma once

#include "core/AnswerEntry.h"
#include "core/QueryRow.h"
#include "tablefiles/SpreadsheetImport.h"
#include "tablefiles/TableExport.h"
#include "settings/SessionContext.h"

#include <QList>
#include <QString>

#include <functional>

// Process-wide state the windows share. One instance, owned by main(); the main window reaches
// all of it, the other windows their SessionContext part, operations the parts they need.
struct AppContext : SessionContext
{
    QList<QueryRow> LoadedRows;
    SheetCells sheetCells;       // the sheet of the last spreadsheet import
    ExportTable exportTable;     // the grid as the last export wrote it
    QList<AnswerEntry> AnswerList;  // queries and answers of the period last read
    QString MedocOrgId;
    QString ExchangeDocId;
    bool AvtoNomno = false;
    bool NoDebug = true;
    // Tests only: handed to the transfer as MedocLink::checkpoint.
    std::function<void(const QString &point)> transferCheckpoint;
};
