#include "shell/QueryTableOps.h"

#include "shell/StringGridModel.h"
#include "ui/Interaction.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QStringList>

namespace {

constexpr int DateLength = 10;

// The mask itself: ten byte positions, dots at 3 and 6, "_" for every non-digit.
QString maskDate(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    QString out(DateLength, QLatin1Char('_'));
    for (int i = 0; i < DateLength; ++i) {
        if (i == 2 || i == 5)
            out[i] = QLatin1Char('.');
        else if (i < bytes.size() && bytes.at(i) >= '0' && bytes.at(i) <= '9')
            out[i] = QLatin1Char(bytes.at(i));
    }
    return out;
}

QStringList toCells(const QueryRow &row)
{
    return {row.edrpou, row.inn, row.certNumber, row.dateFrom, row.dateTo};
}

} // namespace

QString DigitsOnly(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out.append(c);
    return out;
}

QString NormaliseDate(const QString &text)
{
    if (text.isEmpty())
        return {};
    const QString masked = maskDate(text);
    return masked.contains(QLatin1Char('_')) ? QString() : masked;
}

MaskedDate CheckDateMask(const QString &text, int caret)
{
    const QString source = text.isEmpty() ? QStringLiteral("__.__.____") : text;
    MaskedDate result{maskDate(source), caret};
    // The caret jumps over the dots.
    if (result.caret == 2)
        result.caret = 3;
    else if (result.caret == 5)
        result.caret = 6;
    // An edit clamps a caret beyond its shortened text the same way.
    result.caret = qBound(0, result.caret, DateLength);
    return result;
}

void DeleteGridRow(StringGridModel &grid, int dataRow)
{
    grid.removeRowCopyingUp(dataRow);
}

void loadkg1(StringGridModel &grid, const QList<QueryRow> &loadedRows, Interaction &ui)
{
    // A shared copy: a load started from a pumped event may replace the caller's list.
    const QList<QueryRow> rows = loadedRows;
    grid.clear();
    if (rows.isEmpty())
        return;

    // Rows go in as batches, each handed to the grid just before a pass of the event loop,
    // so the user sees the table grow and can work meanwhile.
    QElapsedTimer sincePump;
    sincePump.start();
    QList<QStringList> batch;
    for (const QueryRow &row : rows) {
        batch.append(toCells(row));
        if (sincePump.elapsed() >= PumpIntervalMs) {
            grid.appendRows(batch);
            batch.clear();
            PumpWhenDue(sincePump, ui);
        }
    }
    grid.appendRows(batch);
    ui.processEvents();
}

QueryTable BuildQueryTable(const StringGridModel &grid, Interaction &ui)
{
    // Read once: rows the user removes meanwhile read as empty rows.
    const int n = grid.rowCount();
    QueryTable table;
    table.reserve(n);
    QElapsedTimer sincePump; // not started: the first row is followed by a pump
    for (int i = 0; i < n; ++i) {
        table.append({DigitsOnly(grid.cell(i, 0)), DigitsOnly(grid.cell(i, 1)),
                      DigitsOnly(grid.cell(i, 2)), NormaliseDate(grid.cell(i, 3)),
                      NormaliseDate(grid.cell(i, 4))});
        PumpWhenDue(sincePump, ui);
    }
    return table;
}
