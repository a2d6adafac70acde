// Code pages through Windows' own converters; the system ANSI code page comes from GetACP.
#include "platform/base/CodePageBackend.h"

#include <QRegularExpression>

#include <windows.h>

namespace {

// The Windows code page number a name stands for, 0 when none: "windows-1251", "cp1251",
// "ibm866" and a few common names.
UINT codePageNumber(const QString &name)
{
    const QString n = name.trimmed().toLower();
    static const QRegularExpression numbered(QStringLiteral("^(?:windows-|cp|ibm)(\\d{3,5})$"));
    const QRegularExpressionMatch m = numbered.match(n);
    UINT number = 0;
    if (m.hasMatch())
        number = m.captured(1).toUInt();
    else if (n == u"koi8-r")
        number = 20866;
    else if (n == u"koi8-u")
        number = 21866;
    else if (n == u"utf-8")
        number = CP_UTF8;
    else if (n.startsWith(u"iso-8859-"))
        number = 28590 + n.mid(9).toUInt();
    return number != 0 && IsValidCodePage(number) ? number : 0;
}

}

namespace CodePage::backend {

QString systemName()
{
    return QStringLiteral("windows-%1").arg(GetACP());
}

bool exists(const QString &name)
{
    return codePageNumber(name) != 0;
}

std::optional<QString> decode(const QString &name, const QByteArray &bytes)
{
    const UINT cp = codePageNumber(name);
    if (cp == 0)
        return std::nullopt;
    if (bytes.isEmpty())
        return QString();
    const int length = MultiByteToWideChar(cp, 0, bytes.constData(), int(bytes.size()), nullptr, 0);
    QString out(length, Qt::Uninitialized);
    MultiByteToWideChar(cp, 0, bytes.constData(), int(bytes.size()),
                        reinterpret_cast<wchar_t *>(out.data()), length);
    return out;
}

std::optional<QByteArray> encode(const QString &name, const QString &text)
{
    const UINT cp = codePageNumber(name);
    if (cp == 0)
        return std::nullopt;
    if (text.isEmpty())
        return QByteArray();
    QString source = text;
    if (cp != CP_UTF8) {
        // No ANSI code page holds a character outside the basic plane: one "?" for each, not
        // one for each half of its surrogate pair.
        for (qsizetype i = 0; i + 1 < source.size(); ++i) {
            if (source.at(i).isHighSurrogate() && source.at(i + 1).isLowSurrogate())
                source.replace(i, 2, QLatin1Char('?'));
        }
    }
    const auto *wide = reinterpret_cast<const wchar_t *>(source.utf16());
    // UTF-8 takes no default character; every other code page puts "?" for what it lacks
    const char *fallback = cp == CP_UTF8 ? nullptr : "?";
    const DWORD flags = cp == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const int length = WideCharToMultiByte(cp, flags, wide, int(source.size()), nullptr, 0, fallback, nullptr);
    QByteArray out(length, Qt::Uninitialized);
    WideCharToMultiByte(cp, flags, wide, int(source.size()), out.data(), length, fallback, nullptr);
    return out;
}

}
