#pragma once

#include <QString>

// Check digits of the codes a query names, so that a typo is seen before it costs a query.

// Exactly 8 digits whose last one is the EDRPOU check digit.
bool IsValidEdrpou(const QString &code);

// Exactly 10 digits whose last one is the RNOKPP (individual taxpayer number) check digit.
bool IsValidRnokpp(const QString &code);

enum class CodeProblem { None, WrongLength, WrongCheckDigit };

// The code columns of a query row, as they are checked.
enum class CodeColumn {
    Edrpou,  // 8 digits (a legal entity) or 10 (a private entrepreneur's RNOKPP)
    Inn      // 10 digits (RNOKPP); 12-digit VAT numbers are not checked
};

// text as typed: what is not a digit is ignored, as the transfer drops it. An empty text has
// no problem; a text without a single digit has the wrong length.
CodeProblem CheckCode(CodeColumn column, const QString &text);
