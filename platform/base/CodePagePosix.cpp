// Code pages through Qt's converters (ICU on Debian). There is no system ANSI code page here;
// the one M.E.Doc and 1C use in Ukraine stands in for it.
#include "platform/base/CodePageBackend.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace CodePage::backend {

QString systemName()
{
    return QStringLiteral("windows-1251");
}

bool exists(const QString &name)
{
    return QStringDecoder(name.toLatin1().constData()).isValid()
        && QStringEncoder(name.toLatin1().constData()).isValid();
}

std::optional<QString> decode(const QString &name, const QByteArray &bytes)
{
    QStringDecoder decoder(name.toLatin1().constData());
    if (!decoder.isValid())
        return std::nullopt;
    // Bytes the code page leaves undefined still decode to a character; nothing is dropped.
    return decoder.decode(bytes);
}

std::optional<QByteArray> encode(const QString &name, const QString &text)
{
    QStringEncoder encoder(name.toLatin1().constData());
    if (!encoder.isValid())
        return std::nullopt;
    QByteArray whole = encoder.encode(text);
    if (!encoder.hasError())
        return whole;

    // Some character is missing from the code page; the converter's own substitute differs
    // between back ends, so redo the text one code point at a time and put "?" for the gaps.
    // An encoder stays in error once it met a gap, so a fresh one follows each gap.
    QByteArray out;
    out.reserve(text.size());
    std::optional<QStringEncoder> piecewise;
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype len = 1;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            len = 2;
        if (!piecewise)
            piecewise.emplace(name.toLatin1().constData());
        const QByteArray piece = piecewise->encode(QStringView(text).mid(i, len));
        if (piecewise->hasError() || piece.isEmpty()) {
            out.append('?');
            piecewise.reset();
        } else {
            out.append(piece);
        }
        i += len;
    }
    return out;
}

}
