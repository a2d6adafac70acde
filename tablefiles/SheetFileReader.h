#pragma once

#include "tablefiles/SpreadsheetImport.h"

#include <QString>

#include <optional>

struct LanguageTable;

// Reads the first sheet of an .xlsx or .ods file itself, without an office: the same SheetCells
// the office gives (A1 to the last used cell, every cell's text as the office shows it).
//
// nullopt when the office must read it: the file is no zip archive (it may be another format
// under that name), or a cell holds something whose display is not known here to the letter
// (a format or value CellFormat does not cover, an error value, a text the office would
// rewrite). *why, when given, then says what.
// Throws TamblinError (lngCannotOpenFile, the file and what is wrong) for a damaged package or
// sheet, and for one past the office's limits (1,048,576 rows, 16,384 columns, or more cells
// than maxCells): reading ends within bounded time and memory whatever the file claims.
std::optional<SheetCells> ReadSheetDirectly(const QString &fileName, const LanguageTable &lng, QString *why = nullptr);

// Whether the file is of a kind ReadSheetDirectly reads (by its extension, exactly as the load
// button compares it): ".xlsx" and ".ods".
bool IsReadDirectly(const QString &fileName);

namespace SheetLimits {
inline constexpr int maxRows = 1048576;
inline constexpr int maxColumns = 16384;
inline constexpr qint64 maxCells = 8000000;
// Elements inside elements: office documents nest a dozen deep; a few megabytes of zip could
// nest millions, each open element held by the reader. (PlainXmlReader declines no less deep.)
inline constexpr int maxDepth = 10000;
}
