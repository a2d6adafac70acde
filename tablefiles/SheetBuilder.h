#pragma once

#include "tablefiles/SpreadsheetImport.h"

#include <QString>

#include <stdexcept>

// What the direct readers raise: BrokenSheet for a file the office could not show either (the
// caller's message names it), NeedsOffice for a cell only the office can show.
struct BrokenSheet : std::runtime_error
{
    explicit BrokenSheet(const QString &why) : std::runtime_error(why.toStdString()) {}
    QString why() const { return QString::fromStdString(what()); }
};
struct NeedsOffice : std::runtime_error
{
    explicit NeedsOffice(const QString &why) : std::runtime_error(why.toStdString()) {}
    QString why() const { return QString::fromStdString(what()); }
};

// Collects the non-empty texts of a sheet, checking the office's limits as they come.
class SheetBuilder
{
public:
    // Row and column from 1; an empty text is no content.
    void put(qint64 row, qint64 column, QString text);
    // Throws BrokenSheet for a place past the office's limits.
    static void checkPlace(qint64 row, qint64 column);
    SheetCells finish();

private:
    QList<QStringList> m_rows;
    int m_lastRow = 0;
    int m_lastColumn = 0;
    qint64 m_cells = 0;
    qint64 m_slots = 0;
};

class QIODevice;
class ZipPackage;
SheetCells ReadXlsxSheet(ZipPackage &zip);
SheetCells ReadOdsSheet(ZipPackage &zip);
