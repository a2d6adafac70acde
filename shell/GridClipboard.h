#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class StringGridModel;

// The query grid and the clipboard: blocks of cells as spreadsheets and browsers copy them,
// rows on lines, cells separated by tabs.

// The rows of a copied block. A cell in double quotes may hold tabs, line breaks and doubled
// quotes (as Excel and LibreOffice quote them); CR LF counts as one line break, and the line
// break after the last row ends it without adding an empty row.
QList<QStringList> ParseClipboardTable(const QString &text);

// The cells that a paste changed: rows and columns counted from its top-left cell.
struct PastedArea
{
    int rows = 0;
    int columns = 0;
};

// Writes the block from the cell (dataRow, column) on, as if each text had been typed there:
// a date column keeps a date only when the mask finds all its digits, else the cell is empty.
// Rows are added as needed; cells beyond the last column are left out.
PastedArea PasteIntoQueryGrid(StringGridModel &grid, int dataRow, int column, const QList<QStringList> &block);

// The rectangle of cells (rows top..bottom, columns left..right, inclusive) as clipboard text:
// tab between cells, line feed after each row; a cell holding a tab, a line break or a quote
// is quoted.
QString CopyGridCells(const StringGridModel &grid, int top, int left, int bottom, int right);
