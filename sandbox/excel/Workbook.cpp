#include "sandbox/excel/Workbook.h"

#include "platform/automation/Automation.h"

#include <QRegularExpression>
#include <QStringEncoder>

QVariant SheetData::value(int row, int column) const
{
    const auto it = cells.find({row, column});
    return it == cells.end() ? QVariant() : it->second;
}

void SheetData::setValue(int row, int column, const QVariant &value)
{
    const bool empty = !value.isValid() || value.isNull()
        || (value.metaType().id() == QMetaType::QString && value.toString().isEmpty());
    if (empty)
        cells.erase({row, column});
    else
        cells[{row, column}] = value;
}

QString SheetData::numberFormat(int row, int column) const
{
    const auto it = formats.find({row, column});
    return it == formats.end() ? QStringLiteral("General") : it->second;
}

void SheetData::assignValue(int row, int column, const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QString && numberFormat(row, column) != QStringLiteral("@")) {
        if (const std::optional<double> number = numberInText(value.toString())) {
            setValue(row, column, *number);
            return;
        }
    }
    setValue(row, column, value);
}

std::optional<double> numberInText(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?\\d+([.,]\\d+)?\\s*$"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = QString(text.trimmed()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::pair<int, int> SheetData::lastCell() const
{
    int row = 0;
    int column = 0;
    for (const auto &[at, value] : cells) {
        row = qMax(row, at.first);
        column = qMax(column, at.second);
    }
    return {row, column};
}

std::pair<int, int> SheetData::firstCell() const
{
    if (cells.empty())
        return {1, 1};
    int row = cells.begin()->first.first;
    int column = cells.begin()->first.second;
    for (const auto &[at, value] : cells)
        column = qMin(column, at.second);
    return {row, column};
}

QList<QStringList> SheetData::texts() const
{
    const auto [rows, columns] = lastCell();
    QList<QStringList> out(rows, QStringList(columns));
    for (const auto &[at, value] : cells)
        out[at.first - 1][at.second - 1] = Automation::toText(value);
    return out;
}

bool parseCell(const QString &text, int &row, int &column)
{
    QString letters;
    QString digits;
    for (const QChar ch : text.trimmed()) {
        if (ch == QLatin1Char('$'))
            continue;
        if (ch.isLetter() && digits.isEmpty() && ch.toUpper() >= QLatin1Char('A') && ch.toUpper() <= QLatin1Char('Z'))
            letters += ch.toUpper();
        else if (ch.isDigit() && !letters.isEmpty())
            digits += ch;
        else
            return false;
    }
    if (letters.isEmpty() || letters.size() > 3 || digits.isEmpty())
        return false;
    column = 0;
    for (const QChar ch : letters)
        column = column * 26 + (ch.unicode() - 'A' + 1);
    bool ok = false;
    row = digits.toInt(&ok);
    return ok && row >= 1 && row <= 1048576 && column <= 16384;
}

QString columnLetters(int column)
{
    QString letters;
    while (column > 0) {
        const int digit = (column - 1) % 26;
        letters.prepend(QChar(u'A' + digit));
        column = (column - 1) / 26;
    }
    return letters;
}

namespace {

QString fieldOf(const QString &text, QChar separator, bool quoteAlways)
{
    const bool quote = quoteAlways || text.contains(separator) || text.contains(QLatin1Char('"'))
        || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!quote)
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString joined(const QList<QStringList> &rows, int columns, QChar separator, bool quoteAlways)
{
    QString text;
    for (const QStringList &row : rows) {
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                text += separator;
            text += fieldOf(row.value(c), separator, quoteAlways);
        }
        text += QStringLiteral("\r\n");
    }
    return text;
}

}

QByteArray unicodeText(const QList<QStringList> &rows, int columns)
{
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return encoder.encode(joined(rows, columns, QLatin1Char('\t'), false));
}

QByteArray quotedCsv(const QList<QStringList> &rows, int columns)
{
    return joined(rows, columns, QLatin1Char(','), true).toUtf8();
}

QByteArray typedCsv(const SheetData &sheet)
{
    const auto [rows, columns] = sheet.lastCell();
    QString text;
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            if (c > 1)
                text += QLatin1Char(',');
            const QVariant value = sheet.value(r, c);
            const int type = value.metaType().id();
            if (type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong)
                text += QString::number(value.toDouble(), 'g', 15);
            else if (value.isValid())
                text += fieldOf(Automation::toText(value), QLatin1Char(','), true);
        }
        text += QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

QList<QStringList> readCsv(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    bool fieldStart = true;
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (quoted) {
            if (ch == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                field += ch;
                ++i;
            } else if (ch == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += ch;
            }
        } else if (ch == QLatin1Char('"') && fieldStart) {
            quoted = true;
            fieldStart = false;
            any = true;
        } else if (ch == QLatin1Char(',')) {
            row.append(std::exchange(field, {}));
            fieldStart = true;
            any = true;
        } else if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r')) {
            if (ch == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            row.append(std::exchange(field, {}));
            rows.append(std::exchange(row, {}));
            fieldStart = true;
            any = false;
        } else {
            field += ch;
            fieldStart = false;
            any = true;
        }
    }
    if (any || !field.isEmpty()) {
        row.append(field);
        rows.append(row);
    }
    return rows;
}
