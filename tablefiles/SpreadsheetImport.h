#pragma once

#include "core/QueryRow.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct LanguageTable;

// The displayed texts of a sheet from A1 to its last used cell; rows and columns counted from 1.
struct SheetCells
{
    int rows = 0;
    int columns = 0;
    QList<QStringList> cells;   // rows × columns, every row exactly `columns` long

    // "" outside the table.
    QString text(int row, int column) const;
    void resize(int rowCount, int columnCount);
};

// Which application reads or writes spreadsheet files.
enum class SpreadsheetApp { Excel, LibreOffice };

// "A" 1, "Z" 26, "AA" 27, "AZ" 52, "BA" 53; letters of either case. 0 for no letters.
int ColumnLettersToNumber(const QString &letters);

// Each probe creates the application's automation object (LibreOffice stays running).
bool IsExcelInstalled();
bool IsLibreOfficeInstalled();

// A file URL for the spreadsheet applications: percent-encoded, network paths as file://host/.
QString SpreadsheetFileUrl(const QString &fileName);

// The first sheet of the file, read in bulk as displayed (a date gives its shown text, a
// number stored as text keeps its leading zeros). The work file goes into scratchFolder and is
// removed. Throws TamblinError (texts from lng) when the application cannot open the file;
// the document is closed in every case.
SheetCells ReadSheetCells(SpreadsheetApp app, const QString &fileName, const QString &scratchFolder,
                          const LanguageTable &lng);

// The rows SE1..SE2 (0 counts as 1) and the five columns from SE3 (0 counts as 1) as query rows:
// EDRPOU, INN, certificate number, date from, date to. A first row after the last gives none.
QList<QueryRow> TakeDataArea(const SheetCells &sheet, int firstRow, int lastRow, int firstColumn);

// Fields of a separated text as LibreOffice (CSV, ",") and Excel (Unicode text, tab) write it:
// a field that begins with '"' is quoted, its quotes doubled and line breaks kept; a quote
// elsewhere is text.
QList<QStringList> ParseSeparated(const QString &text, QChar separator);

// Shows the data-area preview of a sheet; true with the rows of the marked area when the user
// accepted it, false (rows untouched) when the preview was closed.
using SpreadsheetPreview = std::function<bool(const SheetCells &sheet, QList<QueryRow> &rows)>;
