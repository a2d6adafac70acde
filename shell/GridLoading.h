#pragma once

#include "core/QueryRow.h"

#include <QList>
#include <QString>

class Interaction;
class StringGridModel;
struct LanguageTable;
struct TConnect;

// Read the file; only when that succeeds, replace loadedRows and put them into the grid.
// Throws TamblinError when the file cannot be opened or read.
void LoadCSV(const QString &fileName, QList<QueryRow> &loadedRows, StringGridModel &grid,
             Interaction &ui);
void LoadTXT(const QString &fileName, QList<QueryRow> &loadedRows, StringGridModel &grid,
             Interaction &ui);

// Fills the grid with the rows ReadCertificateRows gives for document `code`. False when
// M.E.Doc cannot select the firm: the grid is left as it was; on an error (thrown as
// TamblinError) it is left as it was too.
bool LoadCertificateRows(const TConnect &c, const QString &code, StringGridModel &grid,
                         const QString &parentCode, const LanguageTable &lng, Interaction &ui);
