#pragma once

#include "core/QueryRow.h"

#include <QList>
#include <QString>

class Interaction;
struct LanguageTable;

// Lines of text broken at CR LF, LF or CR; a break at the very end makes no empty last line.
QList<QString> splitLines(const QString &text);

// One row per line: up to five ";"-separated fields, no quoting, no trimming. An empty line
// gives a row of five empty texts, so the grid's row numbers stay the file's line numbers.
// Throws TamblinError, with lng's text, when the file cannot be opened or read.
QList<QueryRow> readCSVRows(const QString &fileName, const LanguageTable &lng, Interaction &ui);

// One row per line that is not empty once its plain spaces are removed; EDRPOU only.
// Throws TamblinError, with lng's text, when the file cannot be opened or read.
QList<QueryRow> readTXTRows(const QString &fileName, const LanguageTable &lng, Interaction &ui);
