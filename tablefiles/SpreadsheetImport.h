#pragma once

#include "core/QueryRow.h"

#include <QList>
#include <QString>
#include <QStringConverter>
#include <QStringList>

#include <functional>

struct LanguageTable;

// The displayed texts of a sheet from A1 to its last used cell; rows and columns counted from 1.
struct SheetCells
{
    int rows = 0;
    int columns = 0;
    // Only the texts: a row ends at its last non-empty cell and the list at the last row that
    // holds one, so a stray mark far down and right costs nothing for the empty cells before it.
    QList<QStringList> cells;

    // "" outside the table and for an empty cell.
    QString text(int row, int column) const;
    // Sets the size; every cell is empty.
    void resize(int rowCount, int columnCount);
    // Row `row` from its first cell; texts beyond the table are dropped.
    void setRow(int row, QStringList texts);
};

// Which application reads or writes spreadsheet files.
enum class SpreadsheetApp { Excel, LibreOffice };

// "A" 1, "Z" 26, "AA" 27, "AZ" 52, "BA" 53; letters of either case. 0 for no letters and for
// a column past what an int holds.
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
// A work file of the spreadsheet application, read as ParseSeparated reads its text into a sized
// sheet (record r is row r + 1) blockSize bytes at a time, so the file is never held whole.
// TamblinError naming the file when it cannot be read.
void FillSheetFromFile(SheetCells &sheet, const QString &fileName, QStringConverter::Encoding encoding,
                       QChar separator, qint64 blockSize = 1 << 20);

// Shows the data-area preview of a sheet; true with the rows of the marked area when the user
// accepted it, false (rows untouched) when the preview was closed.
using SpreadsheetPreview = std::function<bool(const SheetCells &sheet, QList<QueryRow> &rows)>;
