#include "tablefiles/SheetFileReader.h"

#include "platform/base/TamblinError.h"
#include "tablefiles/SheetBuilder.h"
#include "tablefiles/ZipPackage.h"
#include "ui/LanguageTable.h"

#include <QDir>
#include <QFileInfo>

void SheetBuilder::checkPlace(qint64 row, qint64 column)
{
    if (row < 1 || row > SheetLimits::maxRows)
        throw BrokenSheet(QStringLiteral("a cell lies in row %1, past the last row %2").arg(row).arg(SheetLimits::maxRows));
    if (column < 1 || column > SheetLimits::maxColumns)
        throw BrokenSheet(QStringLiteral("a cell lies in column %1, past the last column %2").arg(column).arg(SheetLimits::maxColumns));
}

void SheetBuilder::put(qint64 row, qint64 column, QString text)
{
    if (text.isEmpty())
        return;
    checkPlace(row, column);
    if (++m_cells > SheetLimits::maxCells)
        throw BrokenSheet(QStringLiteral("the sheet holds more than %1 cells").arg(SheetLimits::maxCells));
    if (row > m_rows.size())
        m_rows.resize(row);
    QStringList &texts = m_rows[row - 1];
    if (column > texts.size()) {
        // Rows are stored up to their last cell: a far cell in every row would take memory
        // the count of texts alone never sees.
        m_slots += column - texts.size();
        if (m_slots > SheetLimits::maxCells)
            throw BrokenSheet(QStringLiteral("the sheet spans more than %1 cells").arg(SheetLimits::maxCells));
        // A row is mostly as wide as the widest so far: one allocation instead of one per cell.
        if (texts.capacity() < column)
            texts.reserve(qMax<qsizetype>(column, qMin(m_lastColumn, 1024)));
        texts.resize(column);
    }
    texts[column - 1] = std::move(text);
    m_lastRow = qMax(m_lastRow, int(row));
    m_lastColumn = qMax(m_lastColumn, int(column));
}

SheetCells SheetBuilder::finish()
{
    SheetCells sheet;
    // An empty sheet is one empty cell, as the office reports it.
    sheet.rows = qMax(1, m_lastRow);
    sheet.columns = qMax(1, m_lastColumn);
    sheet.cells = std::move(m_rows);
    return sheet;
}

bool IsReadDirectly(const QString &fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    return name.endsWith(QLatin1String(".xlsx")) || name.endsWith(QLatin1String(".ods"));
}

std::optional<SheetCells> ReadSheetDirectly(const QString &fileName, const LanguageTable &lng, QString *why)
{
    const auto needsOffice = [why](const QString &reason) -> std::optional<SheetCells> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    const QString cannot = lng.lngCannotOpenFile + QDir::toNativeSeparators(fileName);
    // The office path names a missing file in its own words, as it always did.
    if (!QFileInfo(fileName).isFile())
        return needsOffice(QStringLiteral("no such file"));
    ZipPackage zip;
    if (!zip.open(fileName))
        return needsOffice(zip.errorString());
    try {
        return fileName.endsWith(QLatin1String(".ods")) ? ReadOdsSheet(zip) : ReadXlsxSheet(zip);
    } catch (const NeedsOffice &e) {
        return needsOffice(e.why());
    } catch (const BrokenSheet &e) {
        throw TamblinError(cannot + QStringLiteral("\n") + e.why());
    } catch (const std::bad_alloc &) {
        throw TamblinError(cannot + QStringLiteral("\nthe sheet does not fit in memory"));
    }
}
