#include "shell/GridLoading.h"

#include "medoc/AnswerReading.h"
#include "shell/QueryTableOps.h"
#include "shell/StringGridModel.h"
#include "tablefiles/CsvRead.h"
#include "ui/Interaction.h"

void LoadCSV(const QString &fileName, QList<QueryRow> &loadedRows, StringGridModel &grid,
             Interaction &ui)
{
    QList<QueryRow> rows = ReadCSVRows(fileName, ui);
    loadedRows = std::move(rows);
    loadkg1(grid, loadedRows, ui);
}

void LoadTXT(const QString &fileName, QList<QueryRow> &loadedRows, StringGridModel &grid,
             Interaction &ui)
{
    QList<QueryRow> rows = ReadTXTRows(fileName, ui);
    loadedRows = std::move(rows);
    loadkg1(grid, loadedRows, ui);
}

bool LoadCertificateRows(const TConnect &c, const QString &code, StringGridModel &grid,
                         const QString &parentCode, const LanguageTable &lng, Interaction &ui)
{
    // Read everything first: an error of M.E.Doc half-way leaves the grid as it was.
    const std::optional<QList<QStringList>> rows = ReadCertificateRows(c, code, parentCode, lng, ui);
    if (!rows)
        return false;
    grid.clear();
    grid.appendRows(*rows);
    ui.processEvents();
    return true;
}
