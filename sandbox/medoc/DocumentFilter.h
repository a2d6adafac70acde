#pragma once

#include <QString>
#include <QVariantList>

// Reads the filter text of documentsdataset, e.g.
//   ((PerDate >= '01.03.2016') and (PerDate <= '01.04.2016'))  and (CharCode = 'P2000201')
// into a condition over card's columns with its values as parameters. Conditions are
// <column> <op> <literal> joined by and/or with parentheses; columns PerDate, CrtDate, CharCode,
// FormCode, Code, IdParent, ExDocID (any letter case); ops = <> < <= > >=; literals in single
// quotes or plain numbers; dates as dd.mm.yyyy. Anything else is refused with TamblinError.
class DocumentFilter
{
public:
    struct Condition
    {
        QString sql;
        QVariantList parameters;
    };

    static Condition parse(const QString &filter);
};
