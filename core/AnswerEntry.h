#pragma once

#include <QString>

// One query or answer of the certificates view, as M.E.Doc's document list delivers it.
struct AnswerEntry
{
    enum class Kind { Query, Answer };

    QString Code;        // document code, decimal text
    QString Caption;     // what the tree shows
    QString ParentCode;  // the query's code for an answer; empty or "0" for a query
    Kind kind = Kind::Query;

    bool operator==(const AnswerEntry &) const = default;
};
