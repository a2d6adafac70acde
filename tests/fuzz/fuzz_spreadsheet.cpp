// The spreadsheet reader's text side: the separated work file LibreOffice (CSV, UTF-8) or Excel
// (tab, UTF-16) writes of a sheet as shown, parsed whole (ParseSeparated) and read into a sheet a
// few bytes or all of it at a time (FillSheetFromFile), the sheet's texts and the marked data area.
#include "FuzzTarget.h"

#include "tablefiles/ScratchFiles.h"
#include "tablefiles/SpreadsheetImport.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

QString quoted(QString field, QChar separator)
{
    if (!field.contains(separator) && !field.contains(u'"') && !field.contains(u'\r') && !field.contains(u'\n'))
        return field;
    return u'"' + field.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        std::abort();
}

// The sheet holds nothing past its size and no empty cell at the end of a row or the list.
void checkSparse(const SheetCells &sheet)
{
    FUZZ_CHECK(sheet.cells.size() <= sheet.rows);
    for (const QStringList &row : sheet.cells) {
        FUZZ_CHECK(row.size() <= sheet.columns);
        FUZZ_CHECK(row.isEmpty() || !row.constLast().isEmpty());
    }
    FUZZ_CHECK(sheet.cells.isEmpty() || !sheet.cells.constLast().isEmpty());
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    const QChar separator = (data[0] & 1) ? QLatin1Char('\t') : QLatin1Char(',');
    const auto encoding = (data[0] & 2) ? QStringConverter::Utf16LE : QStringConverter::Utf8;
    const bool roundTrip = data[0] & 4;
    const int rows = 1 + data[1] % 64;
    const int columns = 1 + data[2] % 32;
    const qint64 block = 1 + data[3] % 64;
    const QByteArray payload = fuzzBytes(data + 4, size - 4);
    const QString path = fuzzScratchPath(QStringLiteral("sheet.txt"));

    if (roundTrip) {
        // A table written the way the applications quote it reads back field for field.
        QList<QStringList> table;
        QString text;
        for (const QString &record : QString::fromUtf8(payload).split(QChar(1))) {
            table.append(record.split(QChar(2)));
            QStringList fields;
            for (const QString &field : table.constLast())
                fields.append(quoted(field, separator));
            text += fields.join(separator) + QStringLiteral("\r\n");
        }
        FUZZ_CHECK(ParseSeparated(text, separator) == table);
        int widest = 0;
        for (const QStringList &record : table)
            widest = qMax(widest, int(record.size()));
        SheetCells sheet;
        sheet.resize(int(table.size()), widest);
        writeFile(path, QStringEncoder(encoding).encode(text));
        FillSheetFromFile(sheet, path, encoding, separator, block);
        checkSparse(sheet);
        for (int r = 0; r < table.size(); ++r)
            for (int c = 0; c < widest; ++c)
                FUZZ_CHECK(sheet.text(r + 1, c + 1) == table.at(r).value(c));
        return 0;
    }

    writeFile(path, payload);
    const QString whole = QStringDecoder(encoding).decode(payload);
    QString joined;
    bool breaksBetween = true;
    qsizetype pieces = 0;
    ScratchFiles::readLines(path, encoding, [&](QStringView piece) {
        if (pieces++ > 0 && !joined.endsWith(u'\n'))
            breaksBetween = false;
        joined += piece;
    }, block);
    FUZZ_CHECK(breaksBetween);
    FUZZ_CHECK(joined == whole);

    const QList<QStringList> parsed = ParseSeparated(whole, separator);
    SheetCells atOnce;
    atOnce.resize(rows, columns);
    FillSheetFromFile(atOnce, path, encoding, separator, payload.size() + 1);
    SheetCells fromFile;
    fromFile.resize(rows, columns);
    FillSheetFromFile(fromFile, path, encoding, separator, block);
    FUZZ_CHECK(fromFile.cells == atOnce.cells);
    checkSparse(atOnce);
    for (int r = 1; r <= rows + 1; ++r)
        for (int c = 1; c <= columns + 1; ++c) {
            const bool inside = r <= rows && c <= columns && r <= parsed.size();
            FUZZ_CHECK(atOnce.text(r, c) == (inside ? parsed.at(r - 1).value(c - 1) : QString()));
        }

    const int first = int(data[1] % 70) - 2;
    const int last = int(data[2] % 70) - 2;
    const int column = int(data[3] % 40) - 2;
    const QList<QueryRow> area = TakeDataArea(atOnce, first, last, column);
    FUZZ_CHECK(area.size() == qMax(0, last - qMax(1, first) + 1));
    if (!area.isEmpty())
        FUZZ_CHECK(area.constFirst().edrpou == atOnce.text(qMax(1, first), qMax(1, column)));
    FUZZ_CHECK(ColumnLettersToNumber(whole) >= 0);
    return 0;
}

QList<QByteArray> fuzzSeeds()
{
    return {
        QByteArray("\x00\x05\x07\x10", 4) + "a,\"Київ, \"\"Центр\"\"\",\r\n,x\r\n",
        QByteArray("\x01\x03\x03\x01", 4) + "00123456\t\"два\nрядки\"\t\"a\tb\"\r\n\t\t\r\n12\" screen\t\"\"",
        QByteArray("\x03\x04\x04\x05", 4) + QByteArray("\xFF\xFE" "a\0\t\0b\0\r\0\n\0", 12),
        QByteArray("\x00\x02\x02\x03", 4) + "12345678,,,\r\n,,,\r\n,,,x\r\n\r",
        QByteArray("\x04\x00\x00\x02", 4) + "a\x02\"q\"\x02" "b,c\x01\x01x\r\ny\x02",
        QByteArray("\x07\x00\x00\x01", 4) + "\xD0\x9A\xD0\xB8\x02\t\x01\"",
        QByteArray("\x00\x3F\x1F\x3F", 4) + "XFD\xF0\x9F\x98\x80\xE2\x82",
    };
}
