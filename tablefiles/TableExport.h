#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QAbstractItemModel;
struct LanguageTable;

// The prepared copy of a grid that every export format writes: row 0 the header, texts as
// the grid shows them (converted to the system code page only by the CSV writer).
struct ExportTable
{
    QList<QStringList> cells;
    QList<int> widths;

    int rowCount() const { return int(cells.size()); }
    int columnCount() const { return int(widths.size()); }
};

// Header from the grid's column titles, then every data row; columns of width 0 left out.
void PrepareExportTable(ExportTable &table, const QAbstractItemModel &grid, const QList<int> &columnWidths);
// Removes a column; the columns to its right move one place left.
void DeleteGridColumn(ExportTable &table, int column);

enum class ExportFormat { Xls, Ods, Xlsx, CsvComma, CsvSemicolon };
struct ExportEntry
{
    ExportFormat format;
    QString title;     // the entry of the dialog's type list
    QString pattern;
};
// The entries a save dialog offers: the spreadsheet formats only when an application can write them.
QList<ExportEntry> ExportFormats(bool excel, bool libreOffice);
// The name with the format's extension appended unless it already ends in it exactly.
QString ApplyExtensionRule(const QString &fileName, ExportFormat format);

// Each line: every cell followed by the separator, CR LF; in the system code page. The file is
// replaced whole or not at all. Throws TamblinError (lngCannotWriteFile).
void SaveCSV(const ExportTable &table, const QString &fileName, const QString &separator,
             const LanguageTable &lng);
// The table from B3 (header bold, thin borders, fitted widths) through Excel when useExcel,
// else LibreOffice. The file is replaced whole or not at all. Throws TamblinError.
void SaveSpreadsheet(const ExportTable &table, const QString &fileName, ExportFormat format,
                     bool useExcel, const QString &scratchFolder, const LanguageTable &lng);

// The save dialog: type list (title and pattern per entry) and start folder (may be empty) in;
// the chosen name and entry (counted from 1) out, nothing when cancelled.
struct SaveChoice
{
    QString fileName;
    int entry = 0;
};
using SaveDialog = std::function<std::optional<SaveChoice>(const QList<ExportEntry> &entries,
                                                           const QString &startFolder)>;

// The whole export of a grid: remembered folder of the firm, dialog, preparation, writer, and
// the folder remembered again after a successful write. Throws TamblinError when writing fails.
void SaveTable(const QAbstractItemModel &grid, const QList<int> &columnWidths, ExportTable &table,
               const QString &programFolder, const QString &firm, const QString &scratchFolder,
               const LanguageTable &lng, const SaveDialog &dialog);
