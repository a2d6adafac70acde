#include "shell/GridClipboard.h"

#include "shell/QueryTableOps.h"
#include "shell/StringGridModel.h"

#include <utility>

namespace {

// Date from and date to.
bool isDateColumn(int column)
{
    return column == 3 || column == 4;
}

} // namespace

QList<QStringList> ParseClipboardTable(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool inQuotes = false;
    bool cellStart = true;
    bool rowOpen = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (inQuotes) {
            if (ch == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                cell += ch;
                ++i;
            } else if (ch == u'"') {
                inQuotes = false;
            } else {
                cell += ch;
            }
            continue;
        }
        if (ch == u'"' && cellStart) {
            inQuotes = true;
            cellStart = false;
            rowOpen = true;
        } else if (ch == u'\t') {
            row.append(std::exchange(cell, {}));
            cellStart = true;
            rowOpen = true;
        } else if (ch == u'\n' || ch == u'\r') {
            if (ch == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            row.append(std::exchange(cell, {}));
            rows.append(std::exchange(row, {}));
            cellStart = true;
            rowOpen = false;
        } else {
            cell += ch;
            cellStart = false;
            rowOpen = true;
        }
    }
    if (rowOpen) {
        row.append(cell);
        rows.append(row);
    }
    return rows;
}

PastedArea PasteIntoQueryGrid(StringGridModel &grid, int dataRow, int column, const QList<QStringList> &block)
{
    PastedArea area;
    if (block.isEmpty() || dataRow < 0 || column < 0 || column >= grid.columnCount())
        return area;
    area.rows = int(block.size());
    if (grid.rowCount() < dataRow + area.rows)
        grid.setRowCountKeeping(dataRow + area.rows);
    for (int r = 0; r < area.rows; ++r) {
        const QStringList &cells = block.at(r);
        for (int c = 0; c < cells.size() && column + c < grid.columnCount(); ++c) {
            const int target = column + c;
            // What the date editor keeps of a typed text; codes stay as typed and are marked.
            const QString text = isDateColumn(target) ? NormaliseDate(cells.at(c)) : cells.at(c);
            grid.setCell(dataRow + r, target, text);
            area.columns = qMax(area.columns, c + 1);
        }
    }
    return area;
}

QString CopyGridCells(const StringGridModel &grid, int top, int left, int bottom, int right)
{
    QString text;
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) {
            if (c > left)
                text += u'\t';
            QString cell = grid.cell(r, c);
            if (cell.contains(u'\t') || cell.contains(u'\n') || cell.contains(u'\r') || cell.contains(u'"'))
                cell = u'"' + cell.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
            text += cell;
        }
        text += u'\n';
    }
    return text;
}
