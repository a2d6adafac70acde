#pragma once

#include "core/QueryRow.h"
#include "ui/DateMask.h"

#include <QList>
#include <QString>
#include <QStringList>

class Interaction;
class StringGridModel;

// The column titles of the query and certificate grids and of every export: the same in both
// languages.
QStringList QueryGridColumnTitles();

// The characters "0" to "9" of text, in order; everything else is dropped.
QString DigitsOnly(const QString &text);

// "dd.mm.yyyy" when the masked text has all its digits, otherwise "".
QString NormaliseDate(const QString &text);

// dataRow is 0-based; the rows below move up one place and the last row is dropped.
void DeleteGridRow(StringGridModel &grid, int dataRow);

// Replaces the grid's rows with loadedRows, unchanged and in order.
void loadkg1(StringGridModel &grid, const QList<QueryRow> &loadedRows, Interaction &ui);

// Every data row of the grid, codes reduced to digits and dates normalised; empty rows too.
QueryTable BuildQueryTable(const StringGridModel &grid, Interaction &ui);
