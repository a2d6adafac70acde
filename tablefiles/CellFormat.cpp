#include "tablefiles/CellFormat.h"

#include <QByteArray>

#include <cmath>

namespace {

// A number as the office holds it for display: at most 15 significant decimal digits.
// value = 0.digits × 10^point, so `point` digits stand before the decimal comma.
struct Decimal
{
    QByteArray digits;  // no leading or trailing zeros; empty for zero
    int point = 0;
    bool negative = false;
};

Decimal toDecimal(double value)
{
    Decimal d;
    d.negative = value < 0;
    if (value == 0)
        return d;
    const QByteArray e = QByteArray::number(std::fabs(value), 'e', 14);   // d.dddddddddddddde±XX
    const qsizetype at = e.indexOf('e');
    d.digits = e.left(at);
    d.digits.remove(1, 1);
    d.point = e.mid(at + 1).toInt() + 1;
    while (!d.digits.isEmpty() && d.digits.endsWith('0'))
        d.digits.chop(1);
    return d;
}

// Rounds half away from zero to `decimals` places, on the 15 digits (as the office does:
// 2.675 gives 2.68 and 1.005 gives 1.01, though neither is stored exactly).
void roundTo(Decimal &d, int decimals)
{
    const qsizetype keep = qsizetype(d.point) + decimals;
    if (keep >= d.digits.size())
        return;
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    const bool up = d.digits.at(keep) >= '5';
    d.digits.truncate(keep);
    if (up) {
        qsizetype i = d.digits.size() - 1;
        while (i >= 0 && d.digits.at(i) == '9') {
            d.digits[i] = '0';
            --i;
        }
        if (i < 0) {
            d.digits.prepend('1');
            ++d.point;
        } else {
            d.digits[i] = char(d.digits.at(i) + 1);
        }
    }
    while (!d.digits.isEmpty() && d.digits.endsWith('0'))
        d.digits.chop(1);
}

QString integerPart(const Decimal &d)
{
    if (d.point <= 0 || d.digits.isEmpty())
        return {};
    QByteArray part = d.digits.left(d.point);
    part.append(QByteArray(qMax<qsizetype>(0, d.point - part.size()), '0'));
    return QString::fromLatin1(part);
}

QString fractionPart(const Decimal &d)
{
    if (d.digits.isEmpty() || d.point >= d.digits.size())
        return {};
    if (d.point < 0)
        return QString(-d.point, QLatin1Char('0')) + QString::fromLatin1(d.digits);
    return QString::fromLatin1(d.digits.mid(d.point));
}

// A whole number below 10^15 holds all its digits exactly, so it needs no rounding to 15.
bool wholeNumber(double value, qint64 &n)
{
    if (!(std::fabs(value) < 1e15) || value != std::trunc(value))
        return false;
    n = qint64(value);
    return true;
}

std::optional<QString> showGeneral(double value)
{
    if (value == 0)
        return QStringLiteral("0");
    if (qint64 n = 0; wholeNumber(value, n))
        return QString::number(n);
    const Decimal d = toDecimal(value);
    // The office writes smaller and larger numbers with an exponent, in its own way.
    if (d.point < -4 || d.point > 15)
        return std::nullopt;
    QString text = integerPart(d);
    if (text.isEmpty())
        text = QStringLiteral("0");
    const QString fraction = fractionPart(d);
    if (!fraction.isEmpty())
        text += QLatin1Char(',') + fraction;
    return d.negative ? QLatin1Char('-') + text : text;
}

std::optional<QString> showFixed(double value, int decimals, int integerDigits)
{
    if (qint64 n = 0; wholeNumber(value, n)) {
        QString text = n == 0 ? QString() : QString::number(n < 0 ? -n : n);
        if (text.size() < integerDigits)
            text.prepend(QString(integerDigits - text.size(), QLatin1Char('0')));
        if (decimals > 0)
            text += QLatin1Char(',') + QString(decimals, QLatin1Char('0'));
        return n < 0 ? QLatin1Char('-') + text : text;
    }
    Decimal d = toDecimal(value);
    if (d.point > 15)
        return std::nullopt;
    roundTo(d, decimals);
    // Whether a negative number that rounds to zero keeps its sign is not known here.
    if (d.negative && d.digits.isEmpty())
        return std::nullopt;
    QString text = integerPart(d);
    if (text.size() < integerDigits)
        text.prepend(QString(integerDigits - text.size(), QLatin1Char('0')));
    if (decimals > 0) {
        QString fraction = fractionPart(d);
        fraction.append(QString(decimals - fraction.size(), QLatin1Char('0')));
        text += QLatin1Char(',') + fraction;
    }
    return d.negative ? QLatin1Char('-') + text : text;
}

}

std::optional<QString> ShowNumber(double value, const CellFormat &format)
{
    if (!std::isfinite(value))
        return std::nullopt;
    switch (format.kind) {
    case CellFormat::Kind::General:
    case CellFormat::Kind::Text:   // a number under "@" is shown as under General
        return showGeneral(value);
    case CellFormat::Kind::Fixed:
        return showFixed(value, format.decimals, format.integerDigits);
    case CellFormat::Kind::Boolean:
        return ShowBoolean(value != 0);
    case CellFormat::Kind::Date:
        if (const std::optional<QDate> date = DateOfSerial(value))
            return ShowDate(*date, format);
        return std::nullopt;
    case CellFormat::Kind::Unsupported:
        break;
    }
    return std::nullopt;
}

std::optional<QString> ShowDate(QDate date, const CellFormat &format)
{
    if (format.kind != CellFormat::Kind::Date || !date.isValid() || date.year() < 1900 || date.year() > 9999)
        return std::nullopt;
    QString text;
    text.reserve(16);
    const auto one = [&text](int n) {
        if (n >= 10)
            text += QLatin1Char(char('0' + n / 10));
        text += QLatin1Char(char('0' + n % 10));
    };
    const auto two = [&text](int n) {
        text += QLatin1Char(char('0' + n / 10));
        text += QLatin1Char(char('0' + n % 10));
    };
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    for (const CellFormat::DatePart &p : format.date) {
        switch (p.part) {
        case 'd': one(day); break;
        case 'D': two(day); break;
        case 'm': one(month); break;
        case 'M': two(month); break;
        case 'y': two(year % 100); break;
        case 'Y': two(year / 100); two(year % 100); break;
        default: text += p.text; break;
        }
    }
    return text;
}

std::optional<double> ReadNumber(QStringView text)
{
    // Whole numbers of up to 15 digits, the common case, convert exactly without the general parser.
    const bool negative = text.startsWith(u'-');
    const QStringView digits = negative ? text.mid(1) : text;
    if (!digits.isEmpty() && digits.size() <= 15) {
        qint64 n = 0;
        bool plain = true;
        for (const QChar ch : digits) {
            const char16_t c = ch.unicode();
            if (c < u'0' || c > u'9') {
                plain = false;
                break;
            }
            n = n * 10 + (c - u'0');
        }
        if (plain)
            return negative ? -double(n) : double(n);
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QDate ReadIsoDate(QStringView text)
{
    // yyyy-MM-dd read by hand; anything else as Qt reads ISO dates.
    if (text.size() == 10 && text.at(4) == u'-' && text.at(7) == u'-') {
        int fields[3] = {0, 0, 0};
        const int starts[3] = {0, 5, 8};
        const int lengths[3] = {4, 2, 2};
        bool plain = true;
        for (int f = 0; f < 3 && plain; ++f) {
            for (int i = starts[f]; i < starts[f] + lengths[f]; ++i) {
                const char16_t c = text.at(i).unicode();
                if (c < u'0' || c > u'9') {
                    plain = false;
                    break;
                }
                fields[f] = fields[f] * 10 + (c - u'0');
            }
        }
        if (plain)
            return QDate(fields[0], fields[1], fields[2]);
    }
    return QDate::fromString(text.toString(), Qt::ISODate);
}

QString ShowBoolean(bool value)
{
    return value ? QStringLiteral("ІСТИНА") : QStringLiteral("БРЕХНЯ");
}

std::optional<QDate> DateOfSerial(double serial)
{
    // Serial 60 is 29 February 1900 in Excel and 28 February in LibreOffice; from 61 on they agree.
    if (!std::isfinite(serial) || serial < 61 || serial > 2958465)
        return std::nullopt;
    return QDate(1899, 12, 30).addDays(qint64(std::floor(serial)));
}

CellFormat CellFormat::excelBuiltIn(int id)
{
    switch (id) {
    case 0: return CellFormat{};
    case 1: return CellFormat{Kind::Fixed, 0, 1, {}};
    case 2: return CellFormat{Kind::Fixed, 2, 1, {}};
    case 14:   // the short date of the reader's locale: Ukrainian
        return fromExcelCode(QStringLiteral("dd/mm/yyyy"));
    case 49: return CellFormat{Kind::Text, 0, 0, {}};
    default: return unsupported();
    }
}

CellFormat CellFormat::fromExcelCode(const QString &formatCode)
{
    QString code = formatCode;
    if (code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return CellFormat{};
    if (code == QLatin1String("@"))
        return CellFormat{Kind::Text, 0, 0, {}};
    // How the office writes its boolean format.
    if (code == QStringLiteral("\"ІСТИНА\";\"ІСТИНА\";\"БРЕХНЯ\""))
        return CellFormat{Kind::Boolean, 0, 0, {}};
    // A text section that shows the text as it is changes nothing for numbers.
    if (code.endsWith(QLatin1String(";@")))
        code.chop(2);
    // The locale of Ukrainian, the office's own, changes nothing either.
    for (const QString &own : {QStringLiteral("[$-422]"), QStringLiteral("[$-uk-UA]")}) {
        if (code.startsWith(own, Qt::CaseInsensitive))
            code.remove(0, own.size());
    }
    if (code.isEmpty() || code.contains(QLatin1Char(';')) || code.contains(QLatin1Char('[')))
        return unsupported();

    QList<DatePart> parts;
    QString literal;
    int zerosBefore = 0;
    int zerosAfter = -1;   // -1: no decimal point yet
    bool numeric = false;
    bool dates = false;
    const auto flushLiteral = [&] {
        if (!literal.isEmpty())
            parts.append(DatePart{0, std::exchange(literal, {})});
    };
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar ch = code.at(i);
        const QChar lower = ch.toLower();
        if (ch == QLatin1Char('"')) {
            const qsizetype end = code.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0)
                return unsupported();
            literal += code.mid(i + 1, end - i - 1);
            i = end;
        } else if (ch == QLatin1Char('\\')) {
            if (i + 1 >= code.size())
                return unsupported();
            literal += code.at(++i);
        } else if (ch == QLatin1Char('0')) {
            numeric = true;
            if (zerosAfter >= 0)
                ++zerosAfter;
            else
                ++zerosBefore;
        } else if (ch == QLatin1Char('.') && numeric && !dates) {
            if (zerosAfter >= 0)
                return unsupported();
            zerosAfter = 0;
        } else if (lower == QLatin1Char('d') || lower == QLatin1Char('m') || lower == QLatin1Char('y')) {
            qsizetype run = 1;
            while (i + run < code.size() && code.at(i + run).toLower() == lower)
                ++run;
            i += run - 1;
            char part = 0;
            if (lower == QLatin1Char('d') && run <= 2)
                part = run == 1 ? 'd' : 'D';
            else if (lower == QLatin1Char('m') && run <= 2)
                part = run == 1 ? 'm' : 'M';
            else if (lower == QLatin1Char('y') && (run == 2 || run == 4))
                part = run == 2 ? 'y' : 'Y';
            if (!part)
                return unsupported();
            flushLiteral();
            parts.append(DatePart{part, {}});
            dates = true;
        } else if (ch == QLatin1Char('/')) {
            literal += QLatin1Char('.');   // the date separator of the office's locale
        } else if (ch == QLatin1Char('.') || ch == QLatin1Char('-') || ch == QLatin1Char(' ')) {
            literal += ch;
        } else {
            return unsupported();
        }
    }
    flushLiteral();
    if (dates && !numeric)
        return CellFormat{Kind::Date, 0, 0, parts};
    // A plain number pattern: zeros, and zeros after one decimal point.
    if (numeric && !dates && parts.isEmpty() && zerosBefore >= 1 && zerosAfter != 0)
        return CellFormat{Kind::Fixed, qMax(0, zerosAfter), zerosBefore, {}};
    return unsupported();
}
