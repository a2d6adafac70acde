#pragma once

#include <QString>

// The date mask "dd.mm.yyyy" that every date field keeps, "_" for a missing digit.

struct MaskedDate
{
    QString text;
    int caret;

    bool operator==(const MaskedDate &) const = default;
};

// The mask over a text: ten places, dots at 3 and 6, "_" wherever the text has no digit.
// Places are counted in UTF-8 bytes, so a non-ASCII character fills two or more with "_".
QString MaskDateText(const QString &text);

// One pass of the date mask over an edit's text and caret (caret 0-based, in characters).
// The result is always 10 characters long and the caret lies within it.
MaskedDate CheckDateMask(const QString &text, int caret);
