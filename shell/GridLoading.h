#pragma once

#include "core/QueryRow.h"
#include "onec/OneCScripts.h"
#include "tablefiles/SpreadsheetImport.h"

#include <QList>
#include <QString>

class Interaction;
class StringGridModel;
struct LanguageTable;
struct TConnect;

// Read the file; only when that succeeds, replace loadedRows and put them into the grid.
// Throws TamblinError, with lng's text, when the file cannot be opened or read.
void LoadCSV(const QString &fileName, QList<QueryRow> &loadedRows, StringGridModel &grid,
             const LanguageTable &lng, Interaction &ui);
void LoadTXT(const QString &fileName, QList<QueryRow> &loadedRows, StringGridModel &grid,
             const LanguageTable &lng, Interaction &ui);

// Starts the application a spreadsheet import asks for first (Excel where it is installed, else
// LibreOffice), in the background: a later import through it finds it running. It stays for the session and ends with the program; a start that fails is reported
// by the import as when it starts there.
void StartSpreadsheetImportEarly();

// Spreadsheet import: .xlsx and .ods read directly (ReadSheetDirectly), with no office; .xls, and
// an .xlsx or .ods with a cell only the office shows exactly, through Excel when it is there,
// else through LibreOffice (.ods through LibreOffice). The used area of the first sheet goes into sheetCells, the preview
// marks the data area; only an accepted preview replaces loadedRows and the grid. When no
// application can open the file the user is told so and nothing changes. Errors of the
// application or the file (thrown as TamblinError) leave loadedRows and the grid as they were.
void LoadXLS(const QString &fileName, QList<QueryRow> &loadedRows, SheetCells &sheetCells,
             StringGridModel &grid, const QString &scratchFolder, const LanguageTable &lng,
             Interaction &ui, const SpreadsheetPreview &preview);
void LoadODS(const QString &fileName, QList<QueryRow> &loadedRows, SheetCells &sheetCells,
             StringGridModel &grid, const QString &scratchFolder, const LanguageTable &lng,
             Interaction &ui, const SpreadsheetPreview &preview);

// Fills the grid with the rows readCertificateRows gives for document `code`. False when
// M.E.Doc cannot select the firm: the grid is left as it was; on an error (thrown as
// TamblinError) it is left as it was too.
bool LoadCertificateRows(const TConnect &c, const QString &code, StringGridModel &grid,
                         const QString &parentCode, const LanguageTable &lng, Interaction &ui);

// The rows of the certificates grid as the INN write into 1C reads them (EDRPOU, INN, "Дата по").
QList<OneC::InnRow> CertificateInnRows(const StringGridModel &grid);
