#pragma once

#include "core/QueryRow.h"

#include <QList>
#include <QString>

class Interaction;
class StringGridModel;

// The characters "0" to "9" of text, in order; everything else is dropped.
QString DigitsOnly(const QString &text);

// "dd.mm.yyyy" when the masked text has all its digits, otherwise "".
QString NormaliseDate(const QString &text);

struct MaskedDate
{
    QString text;
    int caret;

    bool operator==(const MaskedDate &) const = default;
};

// One pass of the date mask over an edit's text and caret (caret 0-based, in characters).
// Positions are counted in UTF-8 bytes, so a non-ASCII character fills two or more places
// with "_". The result is always 10 characters long and the caret lies within it.
MaskedDate CheckDateMask(const QString &text, int caret);

// dataRow is 0-based; the rows below move up one place and the last row is dropped.
void DeleteGridRow(StringGridModel &grid, int dataRow);

// Replaces the grid's rows with loadedRows, unchanged and in order.
void loadkg1(StringGridModel &grid, const QList<QueryRow> &loadedRows, Interaction &ui);

// Every data row of the grid, codes reduced to digits and dates normalised; empty rows too.
QueryTable BuildQueryTable(const StringGridModel &grid, Interaction &ui);
