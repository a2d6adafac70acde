#include "tablefiles/SpreadsheetImport.h"


#include "platform/automation/Automation.h"
#include "platform/base/TamblinError.h"
#include "tablefiles/OfficeConstants.h"
#include "tablefiles/ScratchFiles.h"
#include "tablefiles/SpreadsheetSession.h"
#include "ui/LanguageTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QUrl>

#include <limits>
#include <utility>

QString SheetCells::text(int row, int column) const
{
    if (row < 1 || column < 1 || row > rows || column > columns || row > cells.size())
        return {};
    const QStringList &texts = cells.at(row - 1);
    return column <= texts.size() ? texts.at(column - 1) : QString();
}

void SheetCells::resize(int rowCount, int columnCount)
{
    rows = qMax(0, rowCount);
    columns = qMax(0, columnCount);
    cells.clear();
}

void SheetCells::setRow(int row, QStringList texts)
{
    if (row < 1 || row > rows)
        return;
    if (texts.size() > columns)
        texts.resize(columns);
    while (!texts.isEmpty() && texts.constLast().isEmpty())
        texts.removeLast();
    if (cells.size() < row) {
        if (texts.isEmpty())
            return;
        cells.resize(row);
    }
    cells[row - 1] = std::move(texts);
    while (!cells.isEmpty() && cells.constLast().isEmpty())
        cells.removeLast();
}

int ColumnLettersToNumber(const QString &letters)
{
    int value = 0;
    for (const QChar ch : letters.toUpper()) {
        if (ch < QLatin1Char('A') || ch > QLatin1Char('Z'))
            continue;
        if (value > (std::numeric_limits<int>::max() - 26) / 26)
            return 0;
        value = value * 26 + (ch.unicode() - 'A' + 1);
    }
    return value;
}

namespace {

// Ends an Excel of its own (how it ends changes nothing for the caller); one kept for the
// session, started as the open dialog opened, waits for the next file.
void quitUnlessKept(const AutomationPtr &excel)
{
    if (Automation::keptForSession(excel))
        return;
    try {
        excel->call(QStringLiteral("Quit"));
    } catch (const TamblinError &) {
    }
}

}

bool IsExcelInstalled()
{
    const AutomationPtr excel = Automation::create(QStringLiteral("Excel.Application"));
    if (!excel)
        return false;
    quitUnlessKept(excel);
    return true;
}

bool IsLibreOfficeInstalled()
{
    try {
        const AutomationPtr sm = Automation::create(QStringLiteral("com.sun.star.ServiceManager"));
        if (!sm)
            return false;
        sm->call(QStringLiteral("Bridge_GetStruct"), {QStringLiteral("com.sun.star.table.BorderLine")});
        return sm->callObject(QStringLiteral("createInstance"), {QStringLiteral("com.sun.star.frame.Desktop")}) != nullptr;
    } catch (const TamblinError &) {
        return false;
    }
}

QString SpreadsheetFileUrl(const QString &fileName)
{
    // Backslashes are separators of a Windows name; fromLocalFile turns "//host/share" into
    // file://host/share and percent-encodes spaces, "#" and "%".
    return QUrl::fromLocalFile(QDir::fromNativeSeparators(fileName)).toString(QUrl::FullyEncoded);
}

namespace {

// Reads the records of a separated text given in pieces. Every piece but the last ends at a line
// break, so no look-ahead crosses two pieces and a big work file is never held whole.
template<typename OnRecord>
class RecordReader
{
public:
    RecordReader(QChar separator, OnRecord onRecord) : m_separator(separator), m_onRecord(std::move(onRecord)) {}

    void feed(QStringView text)
    {
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i) {
            const QChar ch = text.at(i);
            if (m_quoted) {
                if (ch == QLatin1Char('"')) {
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                        m_field += QLatin1Char('"');
                        ++i;
                    } else {
                        m_quoted = false;
                    }
                } else {
                    m_field += ch;
                }
                continue;
            }
            if (ch == QLatin1Char('"') && m_fieldStart) {
                m_quoted = true;
                m_fieldStart = false;
                m_any = true;
            } else if (ch == m_separator) {
                m_row.append(std::exchange(m_field, {}));
                m_fieldStart = true;
                m_any = true;
            } else if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
                if (ch == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                    ++i;
                m_row.append(std::exchange(m_field, {}));
                m_onRecord(std::exchange(m_row, {}));
                m_fieldStart = true;
                m_any = false;
            } else {
                m_field += ch;
                m_fieldStart = false;
                m_any = true;
            }
        }
    }

    void finish()
    {
        if (m_any || !m_field.isEmpty()) {
            m_row.append(std::exchange(m_field, {}));
            m_onRecord(std::exchange(m_row, {}));
        }
    }

private:
    const QChar m_separator;
    OnRecord m_onRecord;
    QStringList m_row;
    QString m_field;
    bool m_quoted = false;
    bool m_fieldStart = true;   // a quote opens a quoted field only here
    bool m_any = false;
};

// Record r of the text becomes row r + 1 of the sheet; records past its size are skipped.
auto sheetRows(SheetCells &sheet)
{
    return [&sheet, row = 0](QStringList &&texts) mutable {
        if (row < sheet.rows)
            sheet.setRow(++row, std::move(texts));
    };
}

}

QList<QStringList> ParseSeparated(const QString &text, QChar separator)
{
    QList<QStringList> rows;
    RecordReader reader(separator, [&](QStringList &&row) { rows.append(std::move(row)); });
    reader.feed(text);
    reader.finish();
    return rows;
}

void FillSheetFromFile(SheetCells &sheet, const QString &fileName, QStringConverter::Encoding encoding,
                       QChar separator, qint64 blockSize)
{
    RecordReader reader(separator, sheetRows(sheet));
    ScratchFiles::readLines(fileName, encoding, [&](QStringView piece) { reader.feed(piece); }, blockSize);
    reader.finish();
}

namespace {

// The last used cell of an address "$Sheet.$AB$12" (a sheet name may hold "$" itself).
void usedSize(const QString &address, int &rows, int &columns)
{
    const QStringList pieces = address.split(QLatin1Char('$'));
    rows = pieces.size() >= 2 ? pieces.last().toInt() : 0;
    columns = pieces.size() >= 3 ? ColumnLettersToNumber(pieces.at(pieces.size() - 2)) : 0;
    if (rows < 1 || columns < 1)
        throw TamblinError(QStringLiteral("LibreOffice: unexpected cell address \"%1\".").arg(address));
}

SheetCells readThroughLibreOffice(const QString &fileName, const QString &scratchFolder, const LanguageTable &lng)
{
    OfficeSession office;
    if (!office.start())
        throw TamblinError(lng.lngNeedLibreOffice);
    const AutomationPtr doc = office.load(fileName, /*readOnly=*/true, lng);
    const auto close = qScopeGuard([&] { office.close(doc); });

    const AutomationPtr sheet = doc->callObject(QStringLiteral("getSheets"))->callObject(QStringLiteral("getByIndex"), {0});
    const AutomationPtr cursor = sheet->callObject(QStringLiteral("createCursor"));
    cursor->call(QStringLiteral("gotoEndOfUsedArea"), {false});
    SheetCells result;
    int rows = 0;
    int columns = 0;
    usedSize(Automation::toText(cursor->get(QStringLiteral("AbsoluteName"))), rows, columns);
    result.resize(rows, columns);

    // One export of the first sheet with every text as shown, instead of a call per cell.
    doc->callObject(QStringLiteral("getCurrentController"))->call(QStringLiteral("setActiveSheet"), {Automation::fromObject(sheet)});
    const QString work = ScratchFiles::newName(scratchFolder, QStringLiteral("sheet"), QStringLiteral(".csv"));
    const auto remove = qScopeGuard([&] { QFile::remove(work); });
    office.store(doc, work, QString::fromLatin1(Calc::filterCsv), QString::fromLatin1(Calc::csvUtf8AsShown));
    FillSheetFromFile(result, work, QStringConverter::Utf8, QLatin1Char(','));
    return result;
}

SheetCells readThroughExcel(const QString &fileName, const QString &scratchFolder, const LanguageTable &lng)
{
    const AutomationPtr excel = Automation::create(QStringLiteral("Excel.Application"));
    if (!excel)
        throw TamblinError(lng.lngNeedExcel);
    const auto quit = qScopeGuard([&] { quitUnlessKept(excel); });
    excel->set(QStringLiteral("Visible"), false);
    excel->set(QStringLiteral("DisplayAlerts"), false);
    const AutomationPtr books = excel->getObject(QStringLiteral("Workbooks"));
    const AutomationPtr book = books->callObject(QStringLiteral("Open"), {QDir::toNativeSeparators(fileName)});
    const auto close = qScopeGuard([&] {
        try {
            book->call(QStringLiteral("Close"), {false});
        } catch (const TamblinError &) {
        }
    });
    const AutomationPtr sheet = book->callObject(QStringLiteral("Worksheets"), {1});
    const AutomationPtr last = sheet->getObject(QStringLiteral("Cells"))->callObject(QStringLiteral("SpecialCells"), {Excel::xlCellTypeLastCell});
    SheetCells result;
    result.resize(last->get(QStringLiteral("Row")).toInt(), last->get(QStringLiteral("Column")).toInt());
    // Unicode text holds every cell as displayed; tab-separated, quoted like CSV.
    sheet->call(QStringLiteral("Activate"));
    const QString work = ScratchFiles::newName(scratchFolder, QStringLiteral("sheet"), QStringLiteral(".txt"));
    const auto remove = qScopeGuard([&] { QFile::remove(work); });
    book->call(QStringLiteral("SaveAs"), {QDir::toNativeSeparators(work), Excel::xlUnicodeText});
    // A cell holding a tab, a quote or a line break comes quoted, its quotes doubled; the
    // decoder drops the byte order mark in front.
    FillSheetFromFile(result, work, QStringConverter::Utf16LE, QLatin1Char('\t'));
    return result;
}

}

SheetCells ReadSheetCells(SpreadsheetApp app, const QString &fileName, const QString &scratchFolder,
                          const LanguageTable &lng)
{
    return app == SpreadsheetApp::Excel ? readThroughExcel(fileName, scratchFolder, lng)
                                        : readThroughLibreOffice(fileName, scratchFolder, lng);
}

QList<QueryRow> TakeDataArea(const SheetCells &sheet, int firstRow, int lastRow, int firstColumn)
{
    const int from = qMax(1, firstRow);
    const int col = qMax(1, firstColumn);
    QList<QueryRow> rows;
    for (int r = from; r <= lastRow; ++r)
        rows.append(QueryRow{sheet.text(r, col), sheet.text(r, col + 1), sheet.text(r, col + 2),
                             sheet.text(r, col + 3), sheet.text(r, col + 4)});
    return rows;
}
