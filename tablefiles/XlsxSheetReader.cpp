// The first worksheet of an Office Open XML workbook (.xlsx).
#include "tablefiles/CellFormat.h"
#include "tablefiles/SheetBuilder.h"
#include "tablefiles/SheetFileReader.h"
#include "tablefiles/SheetPart.h"

#include <QHash>
#include <QRegularExpression>
#include <QThread>
#include <QXmlStreamReader>

#include <atomic>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace {

struct Relationship
{
    QString type;
    QString target;   // a path inside the package
};

// A part's path from a relationship target, relative to the folder of the part that names it.
QString resolvePart(const QString &fromPart, const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    QStringList path = fromPart.split(QLatin1Char('/'));
    path.removeLast();
    for (const QString &piece : target.split(QLatin1Char('/'))) {
        if (piece == QLatin1String("..")) {
            if (!path.isEmpty())
                path.removeLast();
        } else if (piece != QLatin1String(".") && !piece.isEmpty()) {
            path.append(piece);
        }
    }
    return path.join(QLatin1Char('/'));
}

// The relationships of a part, by id; none when the part has no relationships file.
QHash<QString, Relationship> relationshipsOf(ZipPackage &zip, const QString &part)
{
    QStringList path = part.split(QLatin1Char('/'));
    const QString name = path.takeLast();
    path.append(QStringLiteral("_rels"));
    path.append(name + QStringLiteral(".rels"));
    const QString relsPart = path.join(QLatin1Char('/'));
    QHash<QString, Relationship> rels;
    if (!zip.contains(relsPart))
        return rels;
    QIODevice *device = openPart(zip, relsPart);
    QXmlStreamReader xml(device);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("Relationship")) {
            const QXmlStreamAttributes a = xml.attributes();
            if (a.value(QLatin1String("TargetMode")) == QLatin1String("External"))
                continue;
            rels.insert(a.value(QLatin1String("Id")).toString(),
                        Relationship{a.value(QLatin1String("Type")).toString(),
                                     resolvePart(part, a.value(QLatin1String("Target")).toString())});
        }
    }
    finishXml(xml, device, relsPart);
    return rels;
}

QString partOfType(const QHash<QString, Relationship> &rels, QLatin1String typeEnd)
{
    for (const Relationship &r : rels)
        if (r.type.endsWith(typeEnd))
            return r.target;
    return {};
}

// The text of an element and all inside it (readElementText(IncludeChildElements), without its
// recursion: the depth is the document's).
template <typename Xml>
QString allText(Xml &xml)
{
    QString text;
    for (int depth = 1; depth > 0 && !xml.atEnd();) {
        xml.readNext();
        if (xml.isCharacters())
            text += xml.text();
        else if (xml.isStartElement())
            ++depth;
        else if (xml.isEndElement())
            --depth;
    }
    return text;
}

// The text of an <si> or <is>: its own <t> and those of its runs, without phonetic guides.
template <typename Xml>
QString richText(Xml &xml)
{
    QString text;
    const QString endName = xml.name().toString();
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == endName)
            break;
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("t"))
            text += allText(xml);
        else if (xml.name() == QLatin1String("rPh"))
            xml.skipCurrentElement();
    }
    return text;
}

// The office turns Excel's escapes (_x000D_ and the like) into characters; such a text is left to it.
bool hasEscape(const QString &text)
{
    static const QRegularExpression escape(QStringLiteral("_x[0-9A-Fa-f]{4}_"));
    return text.contains(QLatin1String("_x")) && escape.match(text).hasMatch();
}

QStringList sharedStrings(ZipPackage &zip, const QString &part)
{
    return readPart(zip, part, [](auto &xml) {
        QStringList strings;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("sst")) {
                // The list takes its room at once (up to a million strings, whatever the file claims).
                const auto attributes = xml.attributes();
                strings.reserve(qBound(0, attributes.value(QLatin1String("uniqueCount")).toInt(), 1 << 20));
            } else if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
                strings.append(richText(xml));
                if (hasEscape(strings.constLast()))
                    throw NeedsOffice(QStringLiteral("a text holds an escaped character"));
            }
        }
        return strings;
    });
}

// The shared strings, read by a thread of their own from a second opening of the file while
// the sheet is read: the two halves of a large workbook take about the same time.
class StringsReader
{
public:
    StringsReader(const QString &fileName, const QString &part)
        : m_thread(QThread::create([this, fileName, part] {
              try {
                  ZipPackage zip;
                  if (!zip.open(fileName))
                      throw BrokenSheet(zip.errorString());
                  m_strings = sharedStrings(zip, part);
                  m_ready.store(true, std::memory_order_release);
              } catch (...) {
                  m_error = std::current_exception();
              }
          }))
    {
        m_thread->start();
    }
    ~StringsReader() { m_thread->wait(); }
    StringsReader(const StringsReader &) = delete;
    StringsReader &operator=(const StringsReader &) = delete;

    // Waits for them; throws what reading them threw.
    const QStringList &result()
    {
        m_thread->wait();
        if (m_error)
            std::rethrow_exception(m_error);
        return m_strings;
    }

    // The strings once they are read, without waiting; null before, and after a failure.
    const QStringList *ifReady() const { return m_ready.load(std::memory_order_acquire) ? &m_strings : nullptr; }

private:
    QStringList m_strings;
    std::atomic<bool> m_ready{false};
    std::exception_ptr m_error;
    std::unique_ptr<QThread> m_thread;
};

// The number format of each cell style (index s of a cell).
QList<CellFormat> cellFormats(ZipPackage &zip, const QString &part)
{
    QHash<int, QString> codes;
    QList<CellFormat> formats;
    QIODevice *device = openPart(zip, part);
    QXmlStreamReader xml(device);
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QXmlStreamAttributes a = xml.attributes();
            if (xml.name() == QLatin1String("numFmt")) {
                codes.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
            } else if (xml.name() == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                const int id = a.value(QLatin1String("numFmtId")).toInt();
                formats.append(codes.contains(id) ? CellFormat::fromExcelCode(codes.value(id)) : CellFormat::excelBuiltIn(id));
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    finishXml(xml, device, part);
    return formats;
}

// "AB12" as column 28, row 12; false when it is no cell reference.
bool parseReference(QStringView ref, qint64 &row, qint64 &column)
{
    qint64 c = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref.at(i).isLetter(); ++i) {
        const char16_t ch = QChar::toUpper(ref.at(i).unicode());
        if (ch < u'A' || ch > u'Z' || c > SheetLimits::maxColumns)
            return false;
        c = c * 26 + (ch - u'A' + 1);
    }
    bool ok = false;
    const qint64 r = ref.mid(i).toLongLong(&ok);
    if (i == 0 || !ok || r < 1)
        return false;
    row = r;
    column = c;
    return true;
}

class SheetParser
{
public:
    // strings: the workbook's shared strings as they are being read; null when it has none.
    SheetParser(const StringsReader *strings, const QList<CellFormat> &formats, bool date1904)
        : m_strings(strings), m_formats(formats), m_date1904(date1904) {}

    // Reads the cells; shared strings are put in by finish().
    template <typename Xml>
    void read(Xml &xml, const QString &part)
    {
        qint64 row = 0;
        qint64 column = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("row")) {
                const auto attributes = xml.attributes();
                const QStringView r = attributes.value(QLatin1String("r"));
                bool ok = true;
                row = r.isEmpty() ? row + 1 : r.toLongLong(&ok);
                if (!ok || row < 1)
                    throw BrokenSheet(QStringLiteral("%1: a row numbered \"%2\"").arg(part, r.toString()));
                column = 0;
            } else if (xml.name() == QLatin1String("c")) {
                const auto a = xml.attributes();
                const QStringView ref = a.value(QLatin1String("r"));
                if (ref.isEmpty()) {
                    ++column;
                } else {
                    qint64 refRow = 0;
                    if (!parseReference(ref, refRow, column))
                        throw BrokenSheet(QStringLiteral("%1: a cell named \"%2\"").arg(part, ref.toString()));
                    row = refRow;
                }
                const QStringView type = a.value(QLatin1String("t"));
                const int style = a.value(QLatin1String("s")).toInt();
                row = qMax<qint64>(row, 1);
                m_sheet.put(row, column, cellText(xml, type, style, row, column));
            } else if (xml.name() == QLatin1String("sheetData")) {
                row = 0;
            }
        }
    }

    // The sheet, its shared strings put in; strings is null when the workbook has none.
    SheetCells finish(const QStringList *strings)
    {
        for (const StringCell &cell : m_stringCells) {
            if (!strings)
                throw BrokenSheet(QStringLiteral("the workbook's shared strings (sharedStrings.xml) are missing"));
            if (cell.index >= strings->size())
                throw BrokenSheet(QStringLiteral("a cell names the shared string \"%1\", which the workbook does not have").arg(cell.index));
            m_sheet.put(cell.row, cell.column, strings->at(cell.index));
        }
        return m_sheet.finish();
    }

private:
    const CellFormat &formatOf(int style) const
    {
        static const CellFormat general;
        if (style == 0 && m_formats.isEmpty())
            return general;
        if (style < 0 || style >= m_formats.size())
            throw BrokenSheet(QStringLiteral("a cell has the style %1 the workbook does not define").arg(style));
        return m_formats.at(style);
    }

    // Reads the cell's children; the text the office shows for it.
    // `type` stays valid: it lies in the caller's copy of the cell's attributes.
    template <typename Xml>
    QString cellText(Xml &xml, QStringView type, int style, qint64 row, qint64 column)
    {
        QString &value = m_value;
        value.resize(0);
        QString inline_;
        bool hasInline = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement() && xml.name() == QLatin1String("c"))
                break;
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("v")) {
                ReadElementText(xml, value);
            } else if (xml.name() == QLatin1String("is")) {
                inline_ = richText(xml);
                hasInline = true;
            } else {
                xml.skipCurrentElement();
            }
        }
        if (xml.hasError())
            return {};
        if (type == QLatin1String("inlineStr")) {
            if (hasEscape(inline_))
                throw NeedsOffice(QStringLiteral("a text holds an escaped character"));
            return inline_;
        }
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int index = value.toInt(&ok);
            if (!ok || index < 0)
                throw BrokenSheet(QStringLiteral("a cell names the shared string \"%1\", which the workbook does not have").arg(value));
            // The strings are read meanwhile by another thread: until they are there, the cell
            // waits for them.
            if (const QStringList *strings = m_strings ? m_strings->ifReady() : nullptr) {
                if (index >= strings->size())
                    throw BrokenSheet(QStringLiteral("a cell names the shared string \"%1\", which the workbook does not have").arg(index));
                return strings->at(index);
            }
            if (qint64(m_stringCells.size()) >= SheetLimits::maxCells)
                throw BrokenSheet(QStringLiteral("the sheet holds more than %1 cells").arg(SheetLimits::maxCells));
            SheetBuilder::checkPlace(row, column);
            m_stringCells.push_back({qint32(row), qint32(column), index});
            return {};
        }
        if (type == QLatin1String("str")) {
            if (hasEscape(value))
                throw NeedsOffice(QStringLiteral("a text holds an escaped character"));
            return value;
        }
        if (value.isEmpty() && !hasInline)
            return {};
        const CellFormat &format = formatOf(style);
        if (type == QLatin1String("b")) {
            if (format.kind != CellFormat::Kind::General && format.kind != CellFormat::Kind::Boolean)
                throw NeedsOffice(QStringLiteral("a boolean in a number format"));
            return ShowBoolean(value.trimmed() != QLatin1String("0"));
        }
        if (!type.isEmpty() && type != QLatin1String("n"))
            throw NeedsOffice(QStringLiteral("a cell of type \"%1\"").arg(type.toString()));
        const std::optional<double> read = ReadNumber(value);
        if (!read)
            throw NeedsOffice(QStringLiteral("a number written \"%1\"").arg(value));
        const double number = *read;
        if (m_date1904 && format.kind == CellFormat::Kind::Date)
            throw NeedsOffice(QStringLiteral("a date of the 1904 calendar"));
        const std::optional<QString> shown = ShowNumber(number, format);
        if (!shown)
            throw NeedsOffice(QStringLiteral("the number %1 in a format shown only by the office").arg(value));
        return *shown;
    }

    struct StringCell
    {
        qint32 row;   // within the sheet's limits: checked before it is kept
        qint32 column;
        qint32 index;
    };
    const StringsReader *m_strings;
    const QList<CellFormat> &m_formats;
    bool m_date1904;
    SheetBuilder m_sheet;
    std::deque<StringCell> m_stringCells;   // no moves as it grows
    QString m_value;   // the <v> of the cell at hand
};

}

SheetCells ReadXlsxSheet(ZipPackage &zip)
{
    QString workbook = partOfType(relationshipsOf(zip, QStringLiteral("_rels/.rels")) , QLatin1String("/officeDocument"));
    if (workbook.isEmpty())
        workbook = QStringLiteral("xl/workbook.xml");
    if (!zip.contains(workbook))
        throw BrokenSheet(QStringLiteral("the package holds no workbook (%1)").arg(workbook));
    const QHash<QString, Relationship> rels = relationshipsOf(zip, workbook);

    // The first sheet in the workbook's order, and its calendar.
    QString firstSheetId;
    bool date1904 = false;
    {
        QIODevice *device = openPart(zip, workbook);
        QXmlStreamReader xml(device);
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("workbookPr")) {
                const QStringView v = xml.attributes().value(QLatin1String("date1904"));
                date1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (xml.name() == QLatin1String("sheet") && firstSheetId.isEmpty()) {
                // r:id in the transitional namespace or the strict one.
                for (const QXmlStreamAttribute &a : xml.attributes())
                    if (a.name() == QLatin1String("id") && !a.namespaceUri().isEmpty())
                        firstSheetId = a.value().toString();
                if (firstSheetId.isEmpty())
                    firstSheetId = QStringLiteral("?");
            }
        }
        finishXml(xml, device, workbook);
    }
    const Relationship sheet = rels.value(firstSheetId);
    if (sheet.target.isEmpty())
        throw BrokenSheet(QStringLiteral("the workbook names no sheet it holds"));
    if (!sheet.type.endsWith(QLatin1String("/worksheet")))
        throw NeedsOffice(QStringLiteral("the first sheet is no worksheet"));

    const QString stringsPart = partOfType(rels, QLatin1String("/sharedStrings"));
    std::optional<StringsReader> strings;
    if (!stringsPart.isEmpty() && zip.contains(stringsPart))
        strings.emplace(zip.fileName(), stringsPart);
    const QString stylesPart = partOfType(rels, QLatin1String("/styles"));
    QList<CellFormat> formats;
    if (!stylesPart.isEmpty() && zip.contains(stylesPart))
        formats = cellFormats(zip, stylesPart);

    std::optional<SheetParser> parsed;
    std::exception_ptr sheetError;
    try {
        parsed.emplace(readPart(zip, sheet.target, [&](auto &xml) {
            SheetParser parser(strings ? &*strings : nullptr, formats, date1904);
            parser.read(xml, sheet.target);
            return parser;
        }));
    } catch (...) {
        sheetError = std::current_exception();
    }
    // What is wrong with the strings is told first, as when they were read first.
    const QStringList *stringList = strings ? &strings->result() : nullptr;
    if (sheetError)
        std::rethrow_exception(sheetError);
    return parsed->finish(stringList);
}
