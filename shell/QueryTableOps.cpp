#include "shell/QueryTableOps.h"

#include "shell/StringGridModel.h"
#include "ui/Interaction.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QStringList>

namespace {

QStringList toCells(const QueryRow &row)
{
    return {row.edrpou, row.inn, row.certNumber, row.dateFrom, row.dateTo};
}

} // namespace

QStringList QueryGridColumnTitles()
{
    return {QStringLiteral("ЄДРПОУ"), QStringLiteral("ІНН"), QStringLiteral("№ свідоцтва"), QStringLiteral("Дата з"),
            QStringLiteral("Дата по")};
}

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
    const QString masked = MaskDateText(text);
    return masked.contains(QLatin1Char('_')) ? QString() : masked;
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
        if (sincePump.elapsed() >= Waits::pumpIntervalMs) {
            grid.appendRows(batch);
            batch.clear();
            pumpWhenDue(sincePump, ui);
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
        pumpWhenDue(sincePump, ui);
    }
    return table;
}
