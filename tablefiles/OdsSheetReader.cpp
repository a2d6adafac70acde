// The first table of an OpenDocument spreadsheet (.ods).
#include "tablefiles/CellFormat.h"
#include "tablefiles/SheetBuilder.h"
#include "tablefiles/SheetFileReader.h"
#include "tablefiles/SheetPart.h"

#include <QHash>
#include <QXmlStreamReader>

#include <iterator>
#include <utility>

namespace {

const QString officeNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString tableNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString textNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString styleNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
const QString numberNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0");

template <typename Xml>
bool is(const Xml &xml, const QString &ns, QLatin1String name)
{
    return xml.name() == name && xml.namespaceUri() == ns;
}

class Styles
{
public:
    // Reads the number styles and cell styles of one part (styles.xml or content.xml) up to its body.
    template <typename Xml>
    void readDeclarations(Xml &xml)
    {
        if (!xml.isStartElement())
            return;
        if (xml.namespaceUri() == numberNs && xml.name().endsWith(QLatin1String("-style"))) {
            const QString name = xml.attributes().value(styleNs, QLatin1String("name")).toString();
            m_numberStyles.insert(name, numberStyle(xml));
        } else if (is(xml, styleNs, QLatin1String("style"))) {
            const auto a = xml.attributes();
            if (a.value(styleNs, QLatin1String("family")) == QLatin1String("table-cell")) {
                m_cellStyles.insert(a.value(styleNs, QLatin1String("name")).toString(),
                                    {a.value(styleNs, QLatin1String("data-style-name")).toString(),
                                     a.value(styleNs, QLatin1String("parent-style-name")).toString()});
            }
        }
    }

    // The number format of a cell style, its parents followed. Cells in a row mostly share a
    // style with the cell above them, so the last few answers are kept at hand.
    const CellFormat &formatOf(QStringView cellStyle)
    {
        for (const auto &[name, format] : m_recent)
            if (name == cellStyle)
                return format;
        auto &slot = m_recent[m_nextRecent++ % std::size(m_recent)];
        slot.first = cellStyle.toString();
        slot.second = lookUp(slot.first);
        return slot.second;
    }

private:
    CellFormat lookUp(const QString &cellStyle)
    {
        const auto cached = m_formats.constFind(cellStyle);
        if (cached != m_formats.constEnd())
            return *cached;
        QString name = cellStyle;
        QString data;
        for (int depth = 0; depth < 32 && data.isEmpty() && m_cellStyles.contains(name); ++depth) {
            data = m_cellStyles.value(name).first;
            name = m_cellStyles.value(name).second;
        }
        CellFormat format;
        if (!data.isEmpty())
            format = m_numberStyles.value(data, CellFormat::unsupported());
        return *m_formats.insert(cellStyle, format);
    }

    template <typename Attributes>
    static bool ownLocale(const Attributes &a)
    {
        const QStringView language = a.value(numberNs, QLatin1String("language"));
        const QStringView country = a.value(numberNs, QLatin1String("country"));
        return (language.isEmpty() || language == QLatin1String("uk")) && (country.isEmpty() || country == QLatin1String("UA"))
               && a.value(numberNs, QLatin1String("script")).isEmpty() && a.value(numberNs, QLatin1String("rfc-language-tag")).isEmpty();
    }

    template <typename Xml>
    static CellFormat numberStyle(Xml &xml)
    {
        const QString kind = xml.name().toString();
        const auto a = xml.attributes();
        CellFormat format = CellFormat::unsupported();
        bool known = ownLocale(a) && a.value(numberNs, QLatin1String("format-source")) != QLatin1String("language");
        int numbers = 0;
        if (kind == QLatin1String("number-style")) {
            format = CellFormat{CellFormat::Kind::Fixed, 0, 1, {}};
        } else if (kind == QLatin1String("date-style")) {
            format = CellFormat{CellFormat::Kind::Date, 0, 0, {}};
        } else if (kind == QLatin1String("boolean-style")) {
            format = CellFormat{CellFormat::Kind::Boolean, 0, 0, {}};
        } else if (kind == QLatin1String("text-style")) {
            format = CellFormat{CellFormat::Kind::Text, 0, 0, {}};
        } else {
            known = false;
        }
        const bool automaticOrder = a.value(numberNs, QLatin1String("automatic-order")) == QLatin1String("true");
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement() && xml.name() == kind)
                break;
            if (!xml.isStartElement())
                continue;
            const auto p = xml.attributes();
            const auto part = xml.name();
            const bool longForm = p.value(numberNs, QLatin1String("style")) == QLatin1String("long");
            if (xml.namespaceUri() == styleNs && part == QLatin1String("text-properties")) {
                // Colours and fonts change no text.
            } else if (xml.namespaceUri() != numberNs || !ownLocale(p)
                       || (!p.value(numberNs, QLatin1String("calendar")).isEmpty()
                           && p.value(numberNs, QLatin1String("calendar")) != QLatin1String("gregorian"))) {
                known = false;
            } else if (format.kind == CellFormat::Kind::Fixed && part == QLatin1String("number")) {
                bool decimalsOk = false;
                bool digitsOk = false;
                format.decimals = p.value(numberNs, QLatin1String("decimal-places")).toInt(&decimalsOk);
                format.integerDigits = p.value(numberNs, QLatin1String("min-integer-digits")).toInt(&digitsOk);
                const QStringView factor = p.value(numberNs, QLatin1String("display-factor"));
                known = known && decimalsOk && digitsOk && format.decimals >= 0 && format.decimals <= 15
                        && format.integerDigits >= 1 && format.integerDigits <= 30
                        && p.value(numberNs, QLatin1String("grouping")) != QLatin1String("true")
                        && p.value(numberNs, QLatin1String("decimal-replacement")).isEmpty()
                        && (p.value(numberNs, QLatin1String("min-decimal-places")).isEmpty()
                            || p.value(numberNs, QLatin1String("min-decimal-places")).toInt() == format.decimals)
                        && (factor.isEmpty() || factor == QLatin1String("1"));
                ++numbers;
                // Text inside the number (number:embedded-text) is the office's to place.
                while (!xml.atEnd()) {
                    xml.readNext();
                    if (xml.isEndElement())
                        break;
                    if (xml.isStartElement()) {
                        known = false;
                        xml.skipCurrentElement();
                    }
                }
            } else if (format.kind == CellFormat::Kind::Date && (part == QLatin1String("day") || part == QLatin1String("month")
                                                                  || part == QLatin1String("year"))) {
                char piece = 0;
                if (part == QLatin1String("day"))
                    piece = longForm ? 'D' : 'd';
                else if (part == QLatin1String("month"))
                    piece = longForm ? 'M' : 'm';
                else
                    piece = longForm ? 'Y' : 'y';
                if (part == QLatin1String("month") && p.value(numberNs, QLatin1String("textual")) == QLatin1String("true"))
                    known = false;
                format.date.append(CellFormat::DatePart{piece, {}});
            } else if (format.kind == CellFormat::Kind::Date && part == QLatin1String("text")) {
                format.date.append(CellFormat::DatePart{0, xml.readElementText()});
            } else if (format.kind == CellFormat::Kind::Boolean && part == QLatin1String("boolean")) {
            } else if (format.kind == CellFormat::Kind::Text && part == QLatin1String("text-content")) {
            } else {
                known = false;
            }
            if (xml.isStartElement())
                xml.skipCurrentElement();
        }
        if (format.kind == CellFormat::Kind::Fixed && numbers != 1)
            known = false;
        if (format.kind == CellFormat::Kind::Date && automaticOrder) {
            // The locale's order decides: day, month, year in Ukrainian.
            QByteArray order;
            for (const CellFormat::DatePart &p : format.date)
                if (p.part)
                    order += char(QChar::toLower(p.part));
            known = known && order == "dmy";
        }
        return known ? format : CellFormat::unsupported();
    }

    QHash<QString, CellFormat> m_numberStyles;
    QHash<QString, QPair<QString, QString>> m_cellStyles;   // name: data style, parent
    QHash<QString, CellFormat> m_formats;
    std::pair<QString, CellFormat> m_recent[16];
    unsigned m_nextRecent = 0;
};

// Line ends, tabs or two spaces in a row, which the office folds.
bool foldsSpace(QStringView chars)
{
    char16_t before = 0;
    for (const QChar ch : chars) {
        const char16_t c = ch.unicode();
        if (c == u'\n' || c == u'\r' || c == u'\t' || (c == u' ' && before == u' '))
            return true;
        before = c;
    }
    return false;
}

// The text of one paragraph of a cell, added to `text`: spaces, tabs and line breaks written as
// elements.
template <typename Xml>
void paragraphText(Xml &xml, QString &text)
{
    const qsizetype start = text.size();
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isCharacters()) {
            // The office folds white space written as characters; LibreOffice writes it as elements.
            const QStringView chars = xml.text();
            if (foldsSpace(chars) || (chars.startsWith(u' ') && (text.size() == start || text.endsWith(u' '))))
                throw NeedsOffice(QStringLiteral("a cell's text has white space the office folds"));
            text += chars;
        } else if (xml.isEndElement()) {
            --depth;
        } else if (xml.isStartElement()) {
            if (xml.namespaceUri() == textNs && xml.name() == QLatin1String("s")) {
                const auto attributes = xml.attributes();
                const QStringView c = attributes.value(textNs, QLatin1String("c"));
                const int count = c.isEmpty() ? 1 : c.toInt();
                if (count < 0 || count > 100000)
                    throw BrokenSheet(QStringLiteral("a cell asks for %1 spaces").arg(c.toString()));
                text.resize(text.size() + count, QLatin1Char(' '));
                xml.skipCurrentElement();
            } else if (xml.namespaceUri() == textNs && xml.name() == QLatin1String("tab")) {
                text += QLatin1Char('\t');
                xml.skipCurrentElement();
            } else if (xml.namespaceUri() == textNs && xml.name() == QLatin1String("line-break")) {
                text += QLatin1Char('\n');
                xml.skipCurrentElement();
            } else if (xml.namespaceUri() == textNs && (xml.name() == QLatin1String("span") || xml.name() == QLatin1String("a"))) {
                ++depth;
            } else {
                // Notes, frames and fields: the office's own rendering.
                throw NeedsOffice(QStringLiteral("a cell holds <%1>").arg(xml.qualifiedName().toString()));
            }
        }
    }
}

// A cell's paragraphs into `paragraphs`, joined by line breaks; comments skipped. hasText tells
// whether any came.
template <typename Xml>
void cellParagraphs(Xml &xml, bool &hasText, QString &paragraphs)
{
    paragraphs.resize(0);
    hasText = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement())
            break;
        if (!xml.isStartElement())
            continue;
        if (xml.namespaceUri() == textNs && (xml.name() == QLatin1String("p") || xml.name() == QLatin1String("h"))) {
            if (hasText)
                paragraphs += QLatin1Char('\n');
            paragraphText(xml, paragraphs);
            hasText = true;
        }
        else if (xml.namespaceUri() == officeNs && xml.name() == QLatin1String("annotation"))
            xml.skipCurrentElement();
        else
            throw NeedsOffice(QStringLiteral("a cell holds <%1>").arg(xml.qualifiedName().toString()));
    }
}

// Repeat counts as the file gives them; a damaged one is an error, a large one costs nothing
// until cells are put.
template <typename Attributes>
qint64 repeatOf(const Attributes &a, QLatin1String name)
{
    const QStringView v = a.value(tableNs, name);
    if (v.isEmpty())
        return 1;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (!ok || n < 1)
        throw BrokenSheet(QStringLiteral("a repeat count \"%1\"").arg(v.toString()));
    return n;
}

class TableParser
{
public:
    explicit TableParser(Styles &styles) : m_styles(styles) {}

    // At the start of the first table; reads it to its end.
    template <typename Xml>
    SheetCells read(Xml &xml)
    {
        int depth = 1;
        while (depth > 0 && !xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement()) {
                --depth;
                continue;
            }
            if (!xml.isStartElement())
                continue;
            if (is(xml, tableNs, QLatin1String("table-column"))) {
                const auto a = xml.attributes();
                const qint64 n = repeatOf(a, QLatin1String("number-columns-repeated"));
                const QString style = a.value(tableNs, QLatin1String("default-cell-style-name")).toString();
                m_columnStyles.append({m_columns + n, style});
                m_columns += n;
                xml.skipCurrentElement();
            } else if (is(xml, tableNs, QLatin1String("table-row"))) {
                readRow(xml);
            } else if (xml.namespaceUri() == tableNs
                       && (xml.name() == QLatin1String("table-header-rows") || xml.name() == QLatin1String("table-rows")
                           || xml.name() == QLatin1String("table-row-group") || xml.name() == QLatin1String("table-columns")
                           || xml.name() == QLatin1String("table-header-columns") || xml.name() == QLatin1String("table-column-group"))) {
                ++depth;
            } else {
                xml.skipCurrentElement();
            }
        }
        return m_sheet.finish();
    }

private:
    QStringView columnStyle(qint64 column) const
    {
        for (const auto &[upTo, style] : m_columnStyles)
            if (column <= upTo)
                return style;
        return {};
    }

    template <typename Xml>
    void readRow(Xml &xml)
    {
        const auto a = xml.attributes();
        const qint64 repeat = repeatOf(a, QLatin1String("number-rows-repeated"));
        const QString rowStyle = a.value(tableNs, QLatin1String("default-cell-style-name")).toString();
        QList<QPair<qint64, QString>> &texts = m_rowTexts;   // column, text
        texts.clear();
        qint64 column = 1;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement())
                break;
            if (!xml.isStartElement())
                continue;
            if (xml.namespaceUri() != tableNs
                || (xml.name() != QLatin1String("table-cell") && xml.name() != QLatin1String("covered-table-cell"))) {
                xml.skipCurrentElement();
                continue;
            }
            const auto c = xml.attributes();
            const qint64 n = repeatOf(c, QLatin1String("number-columns-repeated"));
            QStringView style = c.value(tableNs, QLatin1String("style-name"));
            if (style.isEmpty())
                style = rowStyle;
            if (style.isEmpty())
                style = columnStyle(column);
            if (style.isEmpty())
                style = u"Default";
            const QString text = cellText(xml, c, style);
            if (!text.isEmpty()) {
                if (column + n - 1 > SheetLimits::maxColumns)
                    throw BrokenSheet(QStringLiteral("a cell lies past the last column %1").arg(SheetLimits::maxColumns));
                for (qint64 i = 0; i < n; ++i)
                    texts.append({column + i, text});
            }
            column += n;
            if (column > qint64(1) << 40)
                throw BrokenSheet(QStringLiteral("a row claims more than 2^40 cells"));
        }
        if (!texts.isEmpty()) {
            if (m_row + repeat - 1 > SheetLimits::maxRows)
                throw BrokenSheet(QStringLiteral("a row lies past the last row %1").arg(SheetLimits::maxRows));
            for (qint64 r = 0; r < repeat; ++r)
                for (const auto &[col, text] : texts)
                    m_sheet.put(m_row + r, col, text);
        }
        m_row += repeat;
        if (m_row > qint64(1) << 40)
            throw BrokenSheet(QStringLiteral("the table claims more than 2^40 rows"));
    }

    template <typename Xml, typename Attributes>
    QString cellText(Xml &xml, const Attributes &a, QStringView style)
    {
        bool hasText = false;
        // Read into a buffer kept for the next cell: a text the sheet keeps is a copy of its size,
        // a number's is only compared.
        QString &paragraphs = m_paragraphs;
        cellParagraphs(xml, hasText, paragraphs);
        const QStringView type = a.value(officeNs, QLatin1String("value-type"));
        if (type.isEmpty())
            return QString(paragraphs.constData(), paragraphs.size());
        if (type == QLatin1String("string")) {
            const QStringView value = a.value(officeNs, QLatin1String("string-value"));
            if (!value.isNull())
                return value.toString();
            return QString(paragraphs.constData(), paragraphs.size());
        }
        const CellFormat &format = m_styles.formatOf(style);
        std::optional<QString> shown;
        if (type == QLatin1String("float")) {
            const std::optional<double> value = ReadNumber(a.value(officeNs, QLatin1String("value")));
            // A number under a date format counts from the document's own null date: left to the office.
            if (value && format.kind != CellFormat::Kind::Date)
                shown = ShowNumber(*value, format);
        } else if (type == QLatin1String("date")) {
            const QStringView value = a.value(officeNs, QLatin1String("date-value"));
            const QDate date = ReadIsoDate(value.left(10));
            if (value.size() == 10 || (value.size() > 10 && value.at(10) == QLatin1Char('T')))
                shown = ShowDate(date, format);
        } else if (type == QLatin1String("boolean")) {
            const QStringView value = a.value(officeNs, QLatin1String("boolean-value"));
            std::optional<bool> truth;
            bool isNumber = false;
            const double n = value.toDouble(&isNumber);
            if (value == QLatin1String("true"))
                truth = true;
            else if (value == QLatin1String("false"))
                truth = false;
            else if (isNumber)
                truth = n != 0;
            if (truth)
                shown = format.kind == CellFormat::Kind::Boolean ? ShowBoolean(*truth) : ShowNumber(*truth ? 1 : 0, format);
        }
        if (!shown)
            throw NeedsOffice(QStringLiteral("a %1 cell of style %2 in a format shown only by the office").arg(type.toString(), style.toString()));
        // The file says how its maker showed the cell: where that differs (another locale, an
        // error value, a rule not known here) the office decides.
        if (hasText && paragraphs != *shown)
            throw NeedsOffice(QStringLiteral("a cell shown as \"%1\" where \"%2\" was expected").arg(paragraphs, *shown));
        return *shown;
    }

    Styles &m_styles;
    SheetBuilder m_sheet;
    QList<QPair<qint64, QString>> m_columnStyles;   // up to column: default cell style
    qint64 m_columns = 0;
    qint64 m_row = 1;
    QList<QPair<qint64, QString>> m_rowTexts;   // of the row at hand, kept for its room
    QString m_paragraphs;                        // of the cell at hand, kept for its room
};

}

SheetCells ReadOdsSheet(ZipPackage &zip)
{
    // An encrypted document opens only in the office, with its password.
    if (zip.contains(QStringLiteral("META-INF/manifest.xml"))) {
        const QByteArray manifest = zip.readEntry(QStringLiteral("META-INF/manifest.xml"));
        if (manifest.isEmpty())
            throw BrokenSheet(zip.errorString());
        if (manifest.contains("encryption-data"))
            throw NeedsOffice(QStringLiteral("the document is encrypted"));
    }
    Styles styles;
    if (zip.contains(QStringLiteral("styles.xml"))) {
        // Each reading starts from nothing: a declined one may have read half.
        styles = readPart(zip, QStringLiteral("styles.xml"), [](auto &xml) {
            Styles read;
            while (!xml.atEnd()) {
                xml.readNext();
                if (is(xml, officeNs, QLatin1String("master-styles")))
                    break;
                read.readDeclarations(xml);
            }
            return read;
        });
    }
    // The styles of content.xml come before its body; the first table is the sheet.
    std::optional<SheetCells> sheet = readPart(zip, QStringLiteral("content.xml"), [&styles](auto &xml) {
        Styles own = styles;
        bool inBody = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (is(xml, officeNs, QLatin1String("body")))
                inBody = true;
            if (!inBody) {
                own.readDeclarations(xml);
            } else if (is(xml, tableNs, QLatin1String("table")) && xml.isStartElement()) {
                TableParser parser(own);
                return std::optional<SheetCells>(parser.read(xml));
            }
        }
        return std::optional<SheetCells>();
    });
    if (!sheet)
        throw BrokenSheet(QStringLiteral("content.xml holds no table"));
    return std::move(*sheet);
}
