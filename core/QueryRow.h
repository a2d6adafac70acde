#pragma once

#include <QList>
#include <QString>

// One counterparty row of the query table, in column order.
struct QueryRow
{
    QString edrpou;
    QString inn;
    QString certNumber;
    QString dateFrom; // "dd.mm.yyyy" once normalised
    QString dateTo;

    bool operator==(const QueryRow &) const = default;
};

using QueryTable = QList<QueryRow>;
