#include "ui/DateMask.h"

#include <QByteArray>

namespace {
constexpr int DateLength = 10;
}

QString MaskDateText(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    QString out(DateLength, QLatin1Char('_'));
    for (int i = 0; i < DateLength; ++i) {
        if (i == 2 || i == 5)
            out[i] = QLatin1Char('.');
        else if (i < bytes.size() && bytes.at(i) >= '0' && bytes.at(i) <= '9')
            out[i] = QLatin1Char(bytes.at(i));
    }
    return out;
}

MaskedDate CheckDateMask(const QString &text, int caret)
{
    const QString source = text.isEmpty() ? QStringLiteral("__.__.____") : text;
    MaskedDate result{MaskDateText(source), caret};
    // The caret jumps over the dots.
    if (result.caret == 2)
        result.caret = 3;
    else if (result.caret == 5)
        result.caret = 6;
    // An edit clamps a caret beyond its shortened text the same way.
    result.caret = qBound(0, result.caret, DateLength);
    return result;
}
