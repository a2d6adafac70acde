// Spreadsheet import and export through the real LibreOffice; the fixtures are made here from
// CSV text by LibreOffice itself.
#include "platform/automation/Automation.h"
#include "platform/automation/AutomationUno.h"
#include "platform/base/CodePage.h"
#include "platform/base/TamblinError.h"
#include "settings/DialogFolders.h"
#include "settings/IniFile.h"
#include "shell/GridLoading.h"
#include "shell/StringGridModel.h"
#include "support/EnvGuard.h"
#include "support/FakeInteraction.h"
#include "support/OfficeFixture.h"
#include "support/RequireService.h"
#include "support/TestFiles.h"
#include "tablefiles/PreviewWindowState.h"
#include "tablefiles/ScratchFiles.h"
#include "tablefiles/SheetFileReader.h"
#include "tablefiles/SpreadsheetImport.h"
#include "tablefiles/TableExport.h"
#include "tablefiles/forms/PreviewGridModel.h"
#include "tablefiles/forms/TFormPreViewXLSGovQry.h"
#include "tablefiles/forms/TFormSaveSG.h"
#include "settings/SessionContext.h"
#include "ui/LanguageTable.h"

#include <QFile>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QSpinBox>
#include <QDir>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#ifdef Q_OS_WIN
#include "sandbox/excel/LinuxOffice.h"

#include <QProcess>

#include <windows.h>
#include <tlhelp32.h>
#endif

using Rows = QList<QueryRow>;

namespace {

LanguageTable ukrainian()
{
    LanguageTable l;
    l.load(QStringLiteral("uk"));
    return l;
}

// The displayed text LibreOffice itself gives for one cell (row and column from 1).
QString officeCellText(const QString &file, int row, int column)
{
    const AutomationPtr sm = Automation::create(QStringLiteral("com.sun.star.ServiceManager"));
    const AutomationPtr desktop = sm->callObject(QStringLiteral("createInstance"), {QStringLiteral("com.sun.star.frame.Desktop")});
    const AutomationPtr hidden = sm->callObject(QStringLiteral("Bridge_GetStruct"), {QStringLiteral("com.sun.star.beans.PropertyValue")});
    hidden->set(QStringLiteral("Name"), QStringLiteral("Hidden"));
    hidden->set(QStringLiteral("Value"), true);
    const AutomationPtr doc = desktop->callObject(QStringLiteral("loadComponentFromURL"),
                                                  {SpreadsheetFileUrl(file), QStringLiteral("_blank"), 0,
                                                   QVariant(QVariantList{Automation::fromObject(hidden)})});
    const QString text = Automation::toText(doc->callObject(QStringLiteral("getSheets"))
                                                ->callObject(QStringLiteral("getByIndex"), {0})
                                                ->callObject(QStringLiteral("getCellByPosition"), {column - 1, row - 1})
                                                ->call(QStringLiteral("getString")));
    doc->call(QStringLiteral("close"), {true});
    return text;
}

#ifdef Q_OS_WIN
// The first sheet's texts as the real LibreOffice shows them, read apart from the program's path;
// empty with *error when the office failed.
QList<QStringList> officeTexts(const QString &file, QString *error)
{
    try {
        QTemporaryDir out;
        const QString csv = LinuxOffice::convert(
            file, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true"), out.path(), QString());
        QFile f(csv);
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read ") + csv;
            return {};
        }
        return ParseSeparated(QString::fromUtf8(f.readAll()), QLatin1Char(','));
    } catch (const TamblinError &e) {
        *error = e.message();
        return {};
    }
}

// The Excel stand-ins running now, by process id.
QList<qint64> standInProcesses()
{
    QList<qint64> ids;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return ids;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (QString::fromWCharArray(entry.szExeFile).compare(QLatin1String("excel-standin.exe"), Qt::CaseInsensitive) == 0)
            ids.append(qint64(entry.th32ProcessID));
    }
    CloseHandle(snapshot);
    return ids;
}

// The stand-ins started since the list `before` was taken.
QList<qint64> standInsSince(const QList<qint64> &before)
{
    QList<qint64> fresh;
    for (qint64 id : standInProcesses()) {
        if (!before.contains(id))
            fresh.append(id);
    }
    return fresh;
}

// Options for the stand-ins started while this lives (read by each when it starts).
class StandInOptions
{
public:
    explicit StandInOptions(const QByteArray &text) : m_file(QStringLiteral(TAMBLIN_EXCEL_STANDIN_DIR "/excel-standin.options"))
    {
        written = m_file.open(QIODevice::WriteOnly) && m_file.write(text) == text.size();
        m_file.close();
    }
    ~StandInOptions()
    {
        if (!m_file.remove())
            qWarning("the stand-in's options stay: %s", qPrintable(m_file.errorString()));
    }
    StandInOptions(const StandInOptions &) = delete;
    StandInOptions &operator=(const StandInOptions &) = delete;
    bool written = false;

private:
    QFile m_file;
};

// The sheet the program reads through Excel; empty with *error when it threw.
SheetCells excelSheet(const QString &file, const QString &scratch, const LanguageTable &lng, QString *error)
{
    try {
        return ReadSheetCells(SpreadsheetApp::Excel, file, scratch, lng);
    } catch (const TamblinError &e) {
        *error = e.message();
        return {};
    }
}
#endif

SheetCells sheetOf(const QList<QStringList> &rows)
{
    SheetCells s;
    int columns = 0;
    for (const QStringList &r : rows)
        columns = qMax(columns, int(r.size()));
    s.resize(int(rows.size()), columns);
    for (int r = 0; r < rows.size(); ++r)
        s.setRow(r + 1, rows.at(r));
    return s;
}

}

// A program folder of its own and a session whose messages are recorded, for the preview window.
struct PreviewSession
{
    QTemporaryDir programFolder;
    SessionContext ctx;
    FakeInteraction ui;
    explicit PreviewSession(const LanguageTable &lng)
    {
        ctx.ProgramFolder = programFolder.path() + QLatin1Char('/');
        ctx.lang = lng;
        ctx.ui = &ui;
    }
};

class TstSpreadsheets : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    LanguageTable m_lng = ukrainian();

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // The Excel import of a file whose preview takes the whole sheet from its first row; true
    // when the preview came.
    bool importWholeSheet(const QString &file, StringGridModel &grid, FakeInteraction &ui)
    {
        QList<QueryRow> loaded;
        SheetCells cells;
        bool previewShown = false;
        LoadXLS(file, loaded, cells, grid, path(QStringLiteral("scratch")), m_lng, ui,
                [&](const SheetCells &sheet, QList<QueryRow> &rows) {
                    rows = TakeDataArea(sheet, 1, sheet.rows, 1);
                    return previewShown = true;
                });
        return previewShown;
    }

    // The save dialog of a user who picks the entry titled title and types file; the titles it
    // offered are collected in offered, each followed by '|'.
    static SaveDialog choosing(const QString &title, const QString &file, QString &offered)
    {
        return [title, file, &offered](const QList<ExportEntry> &entries, const QString &) -> std::optional<SaveChoice> {
            std::optional<SaveChoice> choice;
            for (int i = 0; i < entries.size(); ++i) {
                offered += entries.at(i).title + QLatin1Char('|');
                if (entries.at(i).title == title)
                    choice = SaveChoice{file, i + 1};
            }
            return choice;
        };
    }

    // The cells of the locale test as Excel stores them: a date serial with the built-in short
    // date, a plain number, one with the built-in "0.00", texts inline, a number with the code
    // "00000000", an empty cell, a twelve-digit plain number; row 2 a text in column B.
    static QList<QPair<QString, QByteArray>> excelWorkbook()
    {
        const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
        const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
        return {
            {"[Content_Types].xml",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
             "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
             "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
             "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
             "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
             "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
             "</Types>"},
            {"_rels/.rels",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"rId1\" Type=\"" + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
            {"xl/workbook.xml",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook " + ns + " xmlns:r=\"" + rel + "\">"
             "<sheets><sheet name=\"Аркуш1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
            {"xl/_rels/workbook.xml.rels",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
             "<Relationship Id=\"rId2\" Type=\"" + rel + "/styles\" Target=\"styles.xml\"/></Relationships>"},
            {"xl/styles.xml",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet " + ns + ">"
             "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"00000000\"/></numFmts>"
             "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
             "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
             "<borders count=\"1\"><border/></borders>"
             "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
             "<cellXfs count=\"4\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
             "<xf numFmtId=\"14\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
             "<xf numFmtId=\"2\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
             "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/></cellXfs>"
             "</styleSheet>"},
            {"xl/worksheets/sheet1.xml",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet " + ns + "><sheetData>"
             "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>42401</v></c><c r=\"B1\"><v>1234.56</v></c><c r=\"C1\" s=\"2\"><v>1234.5</v></c>"
             "<c r=\"D1\" t=\"inlineStr\"><is><t>00123456</t></is></c><c r=\"E1\" s=\"3\"><v>123456</v></c>"
             "<c r=\"G1\"><v>123456789012</v></c><c r=\"H1\" t=\"inlineStr\"><is><t>Київ</t></is></c></row>"
             "<row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>кінець</t></is></c></row>"
             "</sheetData></worksheet>"},
        };
    }

    // A CSV text (";"-separated, UTF-8) converted by LibreOffice into `format` (ods, xlsx, xls).
    QString fixture(const QString &baseName, const QString &csv, const QString &format, const QString &columnFormats)
    {
        const QString source = path(baseName + QStringLiteral(".csv"));
        QFile f(source);
        if (!f.open(QIODevice::WriteOnly) || f.write(csv.toUtf8()) < 0)
            return {};
        f.close();
        QString error;
        const QString out = ConvertWithOffice(source, format, m_dir.path(),
                                              QStringLiteral("CSV:59,34,76,1,") + columnFormats, &error);
        if (out.isEmpty())
            qWarning("%s", qPrintable(error));
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Automation::setScratchFolder(path(QStringLiteral("scratch")));
        Automation::setCallTimeout(60000);
    }

    // The office keeps its profile in the test's folder: it ends before the folder goes.
    void cleanupTestCase() { Automation::endApplications(); }

    void columnLetters_data()
    {
        QTest::addColumn<QString>("letters");
        QTest::addColumn<int>("number");
        QTest::newRow("A") << "A" << 1;
        QTest::newRow("Z") << "Z" << 26;
        QTest::newRow("AA") << "AA" << 27;
        QTest::newRow("AB") << "AB" << 28;
        QTest::newRow("AZ") << "AZ" << 52;
        QTest::newRow("BA") << "BA" << 53;
        QTest::newRow("lower case") << "ab" << 28;
        QTest::newRow("the last column of a big sheet") << "XFD" << 16384;
        QTest::newRow("more letters than an int holds") << "ZZZZZZZZ" << 0;
    }
    void columnLetters()
    {
        QFETCH(QString, letters);
        QFETCH(int, number);
        QCOMPARE(ColumnLettersToNumber(letters), number);
    }

    void fileUrls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
        QTest::newRow("space, hash, percent") << "/tmp/a b#1 100%.ods" << "file:///tmp/a%20b%231%20100%25.ods";
        QTest::newRow("Cyrillic") << "/tmp/Звіт.ods" << "file:///tmp/%D0%97%D0%B2%D1%96%D1%82.ods";
        QTest::newRow("network path") << "//server/share/x.ods" << "file://server/share/x.ods";
    }
    void fileUrls()
    {
        QFETCH(QString, name);
        QFETCH(QString, url);
        QCOMPARE(SpreadsheetFileUrl(name), url);
    }

    void separatedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::newRow("office CSV, quoted comma and quotes")
            << "a,\"Київ, \"\"Центр\"\"\",\r\n,x\r\n" << ","
            << QList<QStringList>{{"a", "Київ, \"Центр\"", ""}, {"", "x"}};
        QTest::newRow("Excel text, a line break and a tab inside quotes")
            << "00123456\t\"два\nрядки\"\t\"a\tb\"\r\n\t\t\r\n" << "\t"
            << QList<QStringList>{{"00123456", "два\nрядки", "a\tb"}, {"", "", ""}};
        QTest::newRow("a quote inside a field is text") << "12\" screen\t\"\"\r\n" << "\t"
                                                        << QList<QStringList>{{"12\" screen", ""}};
        QTest::newRow("last line without a break") << "a;b" << ";" << QList<QStringList>{{"a", "b"}};
    }
    void separatedText()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(QList<QStringList>, rows);
        QCOMPARE(ParseSeparated(text, separator.at(0)), rows);
    }

    // The work files are read a megabyte at a time: pieces end at line breaks whatever falls on
    // a block's edge (a UTF-8 sequence, a UTF-16 surrogate pair, a CR LF), and join up to the text.
    void workFileReadInPieces_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QByteArray>("bom");
        QTest::newRow("LibreOffice CSV, UTF-8") << int(QStringConverter::Utf8) << QByteArray();
        QTest::newRow("Excel text, UTF-16 with its mark") << int(QStringConverter::Utf16LE) << QByteArray("\xFF\xFE");
    }
    void workFileReadInPieces()
    {
        QFETCH(int, encoding);
        QFETCH(QByteArray, bom);
        const auto enc = QStringConverter::Encoding(encoding);
        QString text;
        for (int i = 0; text.size() < 1500000; ++i)
            text += QStringLiteral("%1\tКиїв 😀 \"два\nрядки\"\r\n").arg(i) + QString(i % 97, QLatin1Char('x'));
        const QString name = path(QStringLiteral("work.txt"));
        QVERIFY(writeTestFile(name, bom + QStringEncoder(enc).encode(text)));
        QString joined;
        int pieces = 0;
        bool endsAtBreaks = true;
        QString last;
        ScratchFiles::readLines(name, enc, [&](QStringView piece) {
            if (pieces++ > 0 && !last.endsWith(QLatin1Char('\n')))
                endsAtBreaks = false;
            last = piece.toString();
            joined += piece;
        });
        QVERIFY(pieces > 2);
        QVERIFY(endsAtBreaks);
        QCOMPARE(joined.size(), text.size());
        QVERIFY(joined == text);

        QVERIFY_THROWS_EXCEPTION(TamblinError, ScratchFiles::readLines(path(QStringLiteral("missing.txt")), enc,
                                                                       [](QStringView) {}));
    }

    // A sheet keeps its texts only: the empty cells of a far used area cost nothing, and texts
    // past the size the application reported are dropped.
    void sheetKeepsOnlyItsTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QList<QStringList>>("cells");
        QTest::newRow("a stray mark far down and right")
            << "12345678,,,\r\n,,,\r\n\"\",,,\r\n,,,x\r\n" << 4 << 4
            << QList<QStringList>{{"12345678"}, {}, {}, {"", "", "", "x"}};
        QTest::newRow("empty rows after the last text") << "a,b\r\n,\r\n,\r\n" << 3 << 2
                                                        << QList<QStringList>{{"a", "b"}};
        QTest::newRow("texts past the reported size") << "a,b,c\r\nd\r\ne,f\r\n" << 2 << 2
                                                      << QList<QStringList>{{"a", "b"}, {"d"}};
    }
    void sheetKeepsOnlyItsTexts()
    {
        QFETCH(QString, text);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(QList<QStringList>, cells);
        SheetCells sheet;
        sheet.resize(1, 1);
        sheet.setRow(1, {QStringLiteral("an earlier file")});
        sheet.resize(rows, columns);
        const QString file = path(QStringLiteral("sheet.csv"));
        QVERIFY(writeTestFile(file, text.toUtf8()));
        FillSheetFromFile(sheet, file, QStringConverter::Utf8, QLatin1Char(','));
        QCOMPARE(sheet.cells, cells);
        const QList<QStringList> parsed = ParseSeparated(text, QLatin1Char(','));
        for (int r = 1; r <= rows + 1; ++r) {
            for (int c = 1; c <= columns + 1; ++c) {
                const bool inside = r <= rows && c <= columns && r <= parsed.size() && c <= parsed.at(r - 1).size();
                QCOMPARE(sheet.text(r, c), inside ? parsed.at(r - 1).at(c - 1) : QString());
            }
        }
    }

    void dataArea_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("column");
        QTest::addColumn<Rows>("rows");
        QTest::newRow("defaults") << 1 << 2 << 1
                                  << Rows{{"a1", "b1", "c1", "", ""}, {"a2", "b2", "c2", "", ""}};
        QTest::newRow("zero counts as one") << 0 << 1 << 0 << Rows{{"a1", "b1", "c1", "", ""}};
        QTest::newRow("second row, second column") << 2 << 3 << 2 << Rows{{"b2", "c2", "", "", ""}, {"b3", "c3", "", "", ""}};
        QTest::newRow("first after last") << 3 << 2 << 1 << Rows{};
    }
    void dataArea()
    {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, column);
        QFETCH(Rows, rows);
        const SheetCells sheet = sheetOf({{"a1", "b1", "c1"}, {"a2", "b2", "c2"}, {"a3", "b3", "c3"}});
        QCOMPARE(TakeDataArea(sheet, first, last, column), rows);
    }

    void importShowsTextsAsDisplayed_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("ods") << "ods";
        QTest::newRow("xlsx") << "xlsx";
        QTest::newRow("xls") << "xls";
    }
    void importShowsTextsAsDisplayed()
    {
        QFETCH(QString, format);
        // A title block above the table, codes kept as text with their leading zeros, a date
        // column, Cyrillic, extra columns and the last used cell in column AB.
        QString csv = QStringLiteral("Перелік контрагентів;;;;;;\n;;;;;;\nЄДРПОУ;ІНН;№;Дата з;Дата по;Примітка;Ще\n");
        csv += QStringLiteral("00123456;0012345678;100;01.02.2016;31.12.2016;Київ, \"Центр\";x\n");
        csv += QStringLiteral("87654321;;;;;;\n");
        csv += QString(27, QLatin1Char(';')) + QStringLiteral("кінець\n");
        const QString file = fixture(QStringLiteral("import-") + format, csv, format,
                                     QStringLiteral("1/2/2/2/3/2/4/4/5/4"));
        QVERIFY2(!file.isEmpty(), "the fixture could not be made");

        const SheetCells sheet = ReadSheetCells(SpreadsheetApp::LibreOffice, file, path(QStringLiteral("scratch")), m_lng);
        QCOMPARE(sheet.rows, 6);
        QCOMPARE(sheet.columns, 28);
        QCOMPARE(sheet.text(1, 1), QStringLiteral("Перелік контрагентів"));
        QCOMPARE(sheet.text(3, 2), QStringLiteral("ІНН"));
        QCOMPARE(sheet.text(4, 1), QStringLiteral("00123456"));
        QCOMPARE(sheet.text(4, 2), QStringLiteral("0012345678"));
        QCOMPARE(sheet.text(4, 6), QStringLiteral("Київ, \"Центр\""));
        QCOMPARE(sheet.text(6, 28), QStringLiteral("кінець"));
        // A date cell gives its text as shown, the same as LibreOffice shows it, never its serial number.
        QCOMPARE(sheet.text(4, 4), officeCellText(file, 4, 4));
        QCOMPARE(sheet.text(4, 4), QStringLiteral("01.02.16"));
        QVERIFY(QDir(path(QStringLiteral("scratch"))).entryList({QStringLiteral("sheet-*")}).isEmpty());

        // The marked area (rows 4 to 5, from column A) gives the query rows.
        QCOMPARE(TakeDataArea(sheet, 4, 5, 1).constFirst().inn, QStringLiteral("0012345678"));
        QCOMPARE(TakeDataArea(sheet, 4, 5, 1).constLast(), QueryRow({"87654321", "", "", "", ""}));
    }

    // One code in A1 and a mark 20,000 rows down in column BH: the whole used area comes back,
    // its empty cells included, through the real LibreOffice.
    void importsASheetWithAFarMark()
    {
        const QString file = path(QStringLiteral("far.fods"));
        QVERIFY(writeTestFile(file, SheetWithFarMark(20000, 60, QStringLiteral("00123456"), QStringLiteral("кінець"))));
        const SheetCells sheet = ReadSheetCells(SpreadsheetApp::LibreOffice, file, path(QStringLiteral("scratch")), m_lng);
        QCOMPARE(sheet.rows, 20000);
        QCOMPARE(sheet.columns, 60);
        QCOMPARE(sheet.text(1, 1), QStringLiteral("00123456"));
        QCOMPARE(sheet.text(20000, 60), QStringLiteral("кінець"));
        QCOMPARE(sheet.text(10000, 30), QString());
        QCOMPARE(sheet.cells.constFirst(), QStringList{QStringLiteral("00123456")});
        QCOMPARE(TakeDataArea(sheet, 19999, 20000, 56).constLast(), QueryRow({"", "", "", "", "кінець"}));
    }

    // A code kept as a number shown with eight digits and the same code kept as text both
    // reach the query grid as "00032129"; a 12-digit INN stays whole. Through Excel under wine,
    // through LibreOffice on Linux.
    void codesKeepTheirZerosInTheGrid_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("xls") << "xls";
        QTest::newRow("xlsx") << "xlsx";
        QTest::newRow("ods") << "ods";
    }
    void codesKeepTheirZerosInTheGrid()
    {
        QFETCH(QString, format);
#ifdef Q_OS_WIN
        TAMBLIN_REQUIRE_SERVICE(IsExcelInstalled(), QStringLiteral("Excel (the stand-in is registered by the test fixture)"));
#endif
        const QString number = QStringLiteral("<table:table-cell%1 office:value-type=\"float\" office:value=\"%2\"/>");
        const QString text = QStringLiteral("<table:table-cell office:value-type=\"string\"><text:p>%1</text:p></table:table-cell>");
        const QString fods = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
            "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
            "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
            "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" "
            "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" office:version=\"1.2\" "
            "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">"
            "<office:automatic-styles>"
            "<number:number-style style:name=\"N3\"><number:number number:decimal-places=\"0\" number:min-integer-digits=\"8\"/></number:number-style>"
            "<style:style style:name=\"code\" style:family=\"table-cell\" style:data-style-name=\"N3\"/>"
            "</office:automatic-styles><office:body><office:spreadsheet><table:table table:name=\"Аркуш1\">"
            "<table:table-row>%1</table:table-row><table:table-row>%2</table:table-row><table:table-row>%3</table:table-row>"
            "</table:table></office:spreadsheet></office:body></office:document>\n")
            .arg(text.arg(QStringLiteral("ЄДРПОУ")) + text.arg(QStringLiteral("ІНН")),
                 number.arg(QStringLiteral(" table:style-name=\"code\""), QStringLiteral("32129"))
                     + number.arg(QString(), QStringLiteral("123456789012")),
                 text.arg(QStringLiteral("00032129")) + text.arg(QStringLiteral("123456789012")));
        const QString source = path(QStringLiteral("zeros-") + format + QStringLiteral(".fods"));
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write(fods.toUtf8()) > 0);
        f.close();
        QString error;
        const QString file = ConvertWithOffice(source, format, m_dir.path(), QString(), &error);
        QVERIFY2(!file.isEmpty(), qPrintable(error));

        StringGridModel grid({QStringLiteral("ЄДРПОУ"), QStringLiteral("ІНН"), QStringLiteral("№ свідоцтва"),
                              QStringLiteral("Дата з"), QStringLiteral("Дата по")});
        FakeInteraction ui;
        QVERIFY(importWholeSheet(file, grid, ui));
        QVERIFY2(ui.dialogs.isEmpty(), ui.dialogs.isEmpty() ? "" : qPrintable(ui.dialogs.first().text));
        QCOMPARE(grid.rowCount(), 3);
        for (int row : {1, 2}) {
            QCOMPARE(grid.cell(row, 0), QStringLiteral("00032129"));
            QCOMPARE(grid.cell(row, 1), QStringLiteral("123456789012"));
        }
    }

    void readsAsAUkrainianOfficeShows_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("ods") << "ods";
        QTest::newRow("xlsx") << "xlsx";
        // Excel's built-in formats (the short date 14, "0.00" 2) follow the reader's locale.
        QTest::newRow("xlsx as Excel writes it") << "excel";
    }
    void readsAsAUkrainianOfficeShows()
    {
        QFETCH(QString, format);
        // The profile of the program's office says en-US from an earlier run: the office is
        // started again and still reads in the Ukrainian locale, other settings kept.
        Automation::endApplications();
        const QString settings = path(QStringLiteral("scratch/LibreOffice/user/registrymodifications.xcu"));
        QVERIFY(QDir().mkpath(QFileInfo(settings).absolutePath()));
        {
            QFile f(settings);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
                            "<item oor:path=\"/org.openoffice.Setup/L10N\"><prop oor:name=\"ooSetupSystemLocale\" oor:op=\"fuse\">"
                            "<value>en-US</value></prop></item>\n"
                            "<item oor:path=\"/org.openoffice.Office.Common/Misc\"><prop oor:name=\"FirstRun\" oor:op=\"fuse\">"
                            "<value>false</value></prop></item>\n</oor:items>\n") > 0);
        }

        // Row 1: a date, a number with decimals (no format), one with two decimals, EDRPOU as
        // text, EDRPOU as a number shown with eight digits, an empty cell, a twelve-digit INN
        // as a plain number, Cyrillic. Row 2: a lone text below an empty cell.
        const QString cell = QStringLiteral("<table:table-cell%1 office:value-type=\"%2\" office:%3=\"%4\"/>");
        const QString text = QStringLiteral("<table:table-cell office:value-type=\"string\"><text:p>%1</text:p></table:table-cell>");
        const QString fods = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
            "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
            "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
            "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" "
            "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" office:version=\"1.2\" "
            "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">"
            "<office:automatic-styles>"
            "<number:date-style style:name=\"N1\" number:automatic-order=\"true\"><number:day number:style=\"long\"/>"
            "<number:text>.</number:text><number:month number:style=\"long\"/><number:text>.</number:text>"
            "<number:year number:style=\"long\"/></number:date-style>"
            "<number:number-style style:name=\"N2\"><number:number number:decimal-places=\"2\" number:min-integer-digits=\"1\"/></number:number-style>"
            "<number:number-style style:name=\"N3\"><number:number number:decimal-places=\"0\" number:min-integer-digits=\"8\"/></number:number-style>"
            "<style:style style:name=\"date\" style:family=\"table-cell\" style:data-style-name=\"N1\"/>"
            "<style:style style:name=\"money\" style:family=\"table-cell\" style:data-style-name=\"N2\"/>"
            "<style:style style:name=\"code\" style:family=\"table-cell\" style:data-style-name=\"N3\"/>"
            "</office:automatic-styles><office:body><office:spreadsheet><table:table table:name=\"Аркуш1\">"
            "<table:table-row>%1</table:table-row><table:table-row><table:table-cell/>%2</table:table-row>"
            "</table:table></office:spreadsheet></office:body></office:document>\n")
            .arg(cell.arg(QStringLiteral(" table:style-name=\"date\""), QStringLiteral("date"), QStringLiteral("date-value"), QStringLiteral("2016-02-01"))
                 + cell.arg(QString(), QStringLiteral("float"), QStringLiteral("value"), QStringLiteral("1234.56"))
                 + cell.arg(QStringLiteral(" table:style-name=\"money\""), QStringLiteral("float"), QStringLiteral("value"), QStringLiteral("1234.5"))
                 + text.arg(QStringLiteral("00123456"))
                 + cell.arg(QStringLiteral(" table:style-name=\"code\""), QStringLiteral("float"), QStringLiteral("value"), QStringLiteral("123456"))
                 + QStringLiteral("<table:table-cell/>")
                 + cell.arg(QString(), QStringLiteral("float"), QStringLiteral("value"), QStringLiteral("123456789012"))
                 + text.arg(QStringLiteral("Київ")),
                 text.arg(QStringLiteral("кінець")));
        QString error;
        QString file;
        if (format == QLatin1String("excel")) {
            file = path(QStringLiteral("locale-excel.xlsx"));
            QVERIFY2(WriteWorkbookPackage(file, excelWorkbook(), &error), qPrintable(error));
        } else {
            const QString source = path(QStringLiteral("locale-") + format + QStringLiteral(".fods"));
            QFile f(source);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.write(fods.toUtf8()) > 0);
            f.close();
            file = ConvertWithOffice(source, format, m_dir.path(), QString(), &error);
            QVERIFY2(!file.isEmpty(), qPrintable(error));
        }

        const SheetCells sheet = ReadSheetCells(SpreadsheetApp::LibreOffice, file, path(QStringLiteral("scratch")), m_lng);
        QCOMPARE(sheet.rows, 2);
        QCOMPARE(sheet.columns, 8);
        // The program's own reader gives the same cells with no office.
        QString why;
        const std::optional<SheetCells> direct = ReadSheetDirectly(file, m_lng, &why);
        QVERIFY2(direct, qPrintable(why));
        QCOMPARE(direct->rows, sheet.rows);
        QCOMPARE(direct->columns, sheet.columns);
        for (int r = 1; r <= sheet.rows; ++r)
            for (int c = 1; c <= sheet.columns; ++c)
                QCOMPARE(direct->text(r, c), sheet.text(r, c));
        const QStringList shown{"01.02.2016", "1234,56", "1234,50", "00123456", "00123456", "", "123456789012", "Київ"};
        for (int c = 1; c <= shown.size(); ++c) {
            QCOMPARE(sheet.text(1, c), shown.at(c - 1));
            // The same text the office gives for the single cell.
            QCOMPARE(officeCellText(file, 1, c), shown.at(c - 1));
        }
        QCOMPARE(sheet.text(2, 1), QString());
        QCOMPARE(sheet.text(2, 2), QStringLiteral("кінець"));
        // EDRPOU stored as a number keeps its zeros in the query row.
        QCOMPARE(TakeDataArea(sheet, 1, 1, 5).constFirst().edrpou, QStringLiteral("00123456"));

        QFile f(settings);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf8(f.readAll());
        const QString setting = QStringLiteral("oor:name=\"ooSetupSystemLocale\" oor:op=\"fuse\"><value>");
        QVERIFY2(written.contains(setting + QStringLiteral("uk-UA<")) && !written.contains(setting + QStringLiteral("en-US<")),
                 qPrintable(written));
        QVERIFY2(written.contains(QLatin1String("oor:name=\"FirstRun\"")), qPrintable(written));
    }

    void aFileTheOfficeCannotOpenChangesNothing()
    {
        const QString file = path(QStringLiteral("broken.ods"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("PK\x03\x04", 4) + QByteArray(64, '\x01'));
        f.close();
        StringGridModel grid({});
        grid.appendRows({{"1", "2", "3", "4", "5"}});
        QList<QueryRow> loaded{{"kept", "", "", "", ""}};
        SheetCells cells = sheetOf({{"old"}});
        FakeInteraction ui;
        bool previewShown = false;
        try {
            LoadODS(file, loaded, cells, grid, path(QStringLiteral("scratch")), m_lng, ui,
                    [&](const SheetCells &, QList<QueryRow> &) { return previewShown = true; });
            QFAIL("a broken file was imported");
        } catch (const TamblinError &e) {
            QVERIFY2(e.message().startsWith(m_lng.lngCannotOpenFile + file), qPrintable(e.message()));
        }
        QVERIFY(!previewShown);
        QCOMPARE(grid.rowCount(), 1);
        QCOMPARE(grid.cell(0, 0), QStringLiteral("1"));
        QCOMPARE(loaded.size(), 1);
        QVERIFY(ui.dialogs.isEmpty());
    }

    void theWindowIsServedWhileTheOfficeReads()
    {
        // Pumps record whether the office was still reading; a load chosen from a pumped event
        // does nothing.
        struct PumpingUi : FakeInteraction
        {
            std::function<void()> onPump;
            void processEvents() override
            {
                FakeInteraction::processEvents();
                if (onPump)
                    onPump();
            }
        };
        QString csv;
        for (int r = 0; r < 2000; ++r)
            csv += QStringLiteral("%1;Рядок %1;01.02.2016\n").arg(10000000 + r);
        // An .xls: only the office reads it.
        const QString file = fixture(QStringLiteral("pumped"), csv, QStringLiteral("xls"), QStringLiteral("1/2/3/4"));
        QVERIFY2(!file.isEmpty(), "the fixture could not be made");
#ifdef Q_OS_WIN
        // The office of the Windows build is Excel (its stand-in under wine), which reads ODS too.
        TAMBLIN_REQUIRE_SERVICE(IsExcelInstalled(), QStringLiteral("Excel (the stand-in is registered by the test fixture)"));
        const auto LoadODS = LoadXLS;
#endif
        StringGridModel grid({});
        QList<QueryRow> loaded;
        SheetCells cells;
        PumpingUi ui;
        bool previewShown = false;
        int nestedPreviews = 0;
        int pumpsWhileReading = 0;
        ui.onPump = [&] {
            if (previewShown)
                return;
            ++pumpsWhileReading;
            StringGridModel otherGrid({});
            QList<QueryRow> otherRows;
            SheetCells otherCells;
            LoadODS(file, otherRows, otherCells, otherGrid, path(QStringLiteral("scratch")), m_lng, ui,
                    [&](const SheetCells &, QList<QueryRow> &) { ++nestedPreviews; return true; });
        };
        LoadODS(file, loaded, cells, grid, path(QStringLiteral("scratch")), m_lng, ui,
                [&](const SheetCells &sheet, QList<QueryRow> &rows) {
                    previewShown = true;
                    rows = TakeDataArea(sheet, 1, sheet.rows, 1);
                    return true;
                });
        QVERIFY(previewShown);
        QCOMPARE(nestedPreviews, 0);
        // At least the pass before the office is asked; how many follow while it works depends
        // on the machine's speed, which is no matter for a test.
        QVERIFY2(pumpsWhileReading >= 1, qPrintable(QString::number(pumpsWhileReading)));
        QCOMPARE(cells.rows, 2000);
        QCOMPARE(grid.rowCount(), 2000);
        QCOMPARE(loaded.constLast(), QueryRow({"10001999", "Рядок 10001999", "01.02.16", "", ""}));
    }

    void noApplicationGivesTheExcelMessage()
    {
        qputenv("TAMBLIN_SOFFICE", "/nonexistent/soffice.bin");
        Automation::endApplications();
        StringGridModel grid({});
        QList<QueryRow> loaded;
        SheetCells cells;
        FakeInteraction ui;
        LoadXLS(path(QStringLiteral("any.xls")), loaded, cells, grid, path(QStringLiteral("scratch")), m_lng, ui,
                [](const SheetCells &, QList<QueryRow> &) { return true; });
        LoadODS(path(QStringLiteral("any.ods")), loaded, cells, grid, path(QStringLiteral("scratch")), m_lng, ui,
                [](const SheetCells &, QList<QueryRow> &) { return true; });
        qunsetenv("TAMBLIN_SOFFICE");
        QCOMPARE(ui.dialogs.size(), 2);
        QCOMPARE(ui.dialogs.at(0).text, QStringLiteral("Потрібна установка Microsoft Excel"));
        QCOMPARE(ui.dialogs.at(0).buttons, buttonBit(DialogButton::Yes) | buttonBit(DialogButton::No));
        QCOMPARE(ui.dialogs.at(1).text, QStringLiteral("Потрібна установка LibreOffice"));
        QCOMPARE(ui.dialogs.at(1).buttons, buttonBit(DialogButton::OK));
        QCOMPARE(grid.rowCount(), 0);
    }

    void anOfficeStartedEarlyIsTheOneTheImportUses()
    {
        const QString file = fixture(QStringLiteral("early"), QStringLiteral("00123456;Київ\n"), QStringLiteral("xls"),
                                     QStringLiteral("1/2/2/2"));
        QVERIFY2(!file.isEmpty(), "the fixture could not be made");
        Automation::endApplications();
        const QString profile = path(QStringLiteral("scratch/LibreOffice"));
        QVERIFY(ProcessesNaming(profile).isEmpty());
        StartSpreadsheetImportEarly();
        // The start goes on without the caller: the office runs before anything asks for it.
        QTRY_VERIFY_WITH_TIMEOUT(!ProcessesNaming(profile).isEmpty(), 10000);

        const auto firstRows = [](const SheetCells &sheet, QList<QueryRow> &rows) {
            rows = TakeDataArea(sheet, 1, sheet.rows, 1);
            return true;
        };
        for (int choice = 1; choice <= 2; ++choice) {
            StringGridModel grid({});
            QList<QueryRow> loaded;
            SheetCells cells;
            FakeInteraction ui;
            LoadODS(file, loaded, cells, grid, path(QStringLiteral("scratch")), m_lng, ui, firstRows);
            QVERIFY(ui.dialogs.isEmpty());
            QCOMPARE(grid.cell(0, 1), QStringLiteral("Київ"));
            // One office for the session: the import took the one started early, and a second
            // dialog opened while it runs starts no other.
            QCOMPARE(ProcessesNaming(profile), QList<qint64>{AutomationUno::officeProcessId()});
            StartSpreadsheetImportEarly();
        }
    }

    void aFailedEarlyStartIsReportedByTheImport_data()
    {
        QTest::addColumn<QByteArray>("office");   // the office program's script; empty: none there
        QTest::newRow("no office program") << QByteArray();
        QTest::newRow("the office ends while it starts") << QByteArray("#!/bin/sh\nsleep 1\nexit 3\n");
    }

    void aFailedEarlyStartIsReportedByTheImport()
    {
        QFETCH(QByteArray, office);
        const QString file = fixture(QStringLiteral("later"), QStringLiteral("87654321;Львів\n"), QStringLiteral("xls"),
                                     QStringLiteral("1/2/2/2"));
        QVERIFY2(!file.isEmpty(), "the fixture could not be made");
        QString program = path(QStringLiteral("missing/soffice.bin"));
        if (!office.isEmpty()) {
            program = path(QStringLiteral("failing-soffice"));
            QFile script(program);
            QVERIFY(script.open(QIODevice::WriteOnly) && script.write(office) == office.size());
            script.close();
            QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        Automation::endApplications();
        StringGridModel grid({});
        grid.appendRows({{"1", "2", "3", "4", "5"}});
        QList<QueryRow> loaded;
        SheetCells cells;
        FakeInteraction ui;
        bool previewShown = false;
        {
            EnvGuard soffice("TAMBLIN_SOFFICE");
            qputenv("TAMBLIN_SOFFICE", program.toLocal8Bit());
            StartSpreadsheetImportEarly();
            LoadODS(file, loaded, cells, grid, path(QStringLiteral("scratch")), m_lng, ui,
                    [&](const SheetCells &, QList<QueryRow> &) { return previewShown = true; });
        }
        QCOMPARE(ui.dialogs.size(), 1);
        QCOMPARE(ui.dialogs.at(0).text, QStringLiteral("Потрібна установка LibreOffice"));
        QVERIFY(!previewShown);
        QCOMPARE(grid.rowCount(), 1);

        // The failure is told once; the next import starts the office afresh.
        LoadODS(file, loaded, cells, grid, path(QStringLiteral("scratch")), m_lng, ui,
                [&](const SheetCells &, QList<QueryRow> &) { return previewShown = true; });
        QVERIFY(previewShown);
        QCOMPARE(ui.dialogs.size(), 1);
    }

    void previewAcceptsCancelsAndRemembers()
    {
        PreviewSession session(m_lng);
        auto &[programFolder, ctx, ui] = session;
        TFormPreViewXLSGovQry preview(ctx);
        auto *se1 = preview.findChild<QSpinBox *>(QStringLiteral("SE1"));
        auto *se2 = preview.findChild<QSpinBox *>(QStringLiteral("SE2"));
        auto *se3 = preview.findChild<QSpinBox *>(QStringLiteral("SE3"));
        QVERIFY(se1 && se2 && se3);
        const SheetCells five = sheetOf({{"h1", "h2", "h3", "h4", "h5"}, {"a", "b", "c", "d", "e"}, {"f", "g", "h", "i", "j"}});
        const SheetCells one = sheetOf({{"x"}, {"y"}});

        // Cancel with Button1, then with the close box: nothing taken, the boxes remembered.
        for (const char *how : {"Button1", "close box"}) {
            QList<QueryRow> rows{{"untouched", "", "", "", ""}};
            QTimer::singleShot(0, &preview, [&, how] {
                se1->setValue(2);
                if (QByteArray(how) == "Button1")
                    preview.findChild<QPushButton *>(QStringLiteral("Button1"))->click();
                else
                    preview.close();
            });
            QVERIFY(!preview.showPreview(five, rows));
            QCOMPARE(rows.size(), 1);
            QCOMPARE(IniFile(ctx.ProgramFolder + QStringLiteral("SETTINGS.INI"))
                         .readInteger(QStringLiteral("FormPreViewXLSGovQry"), QStringLiteral("StartRow"), 0), 2);
        }

        // Accepted: the box values came back from SETTINGS.INI, the green band follows them.
        QList<QueryRow> rows;
        QTimer::singleShot(0, &preview, [&] {
            QCOMPARE(se1->value(), 2);
            QCOMPARE(se2->value(), 3);
            QVERIFY(preview.gridModel()->inArea(3, 1));
            QVERIFY(!preview.gridModel()->inArea(2, 1));
            QVERIFY(!preview.gridModel()->inArea(3, 6));
            QCOMPARE(preview.gridModel()->data(preview.gridModel()->index(3, 1), Qt::BackgroundRole).value<QBrush>().color(),
                     QColor(204, 255, 204));
            preview.findChild<QPushButton *>(QStringLiteral("Button4"))->click();
        });
        QVERIFY(preview.showPreview(five, rows));
        QCOMPARE(rows, (Rows{{"a", "b", "c", "d", "e"}, {"f", "g", "h", "i", "j"}}));

        // A one-column sheet after a five-column one: the extra columns are empty.
        QTimer::singleShot(0, &preview, [&] {
            const PreviewGridModel *m = preview.gridModel();
            QCOMPARE(m->columnCount(), 6);
            QCOMPARE(m->rowCount(), 4);
            QCOMPARE(m->data(m->index(2, 1)).toString(), QStringLiteral("x"));
            for (int c = 2; c < 6; ++c)
                QCOMPARE(m->data(m->index(2, c)).toString(), QString());
            QCOMPARE(m->data(m->index(1, 5)).toString(), QStringLiteral("5"));
            QCOMPARE(m->data(m->index(3, 0)).toString(), QStringLiteral("2"));
            preview.findChild<QPushButton *>(QStringLiteral("Button4"))->click();
        });
        rows.clear();
        QVERIFY(preview.showPreview(one, rows));
        QCOMPARE(rows, (Rows{{"y", "", "", "", ""}}));
        QVERIFY(ui.dialogs.isEmpty());
    }

    // Scrolled to the far corner of a big sheet, the preview still shows the column numbers
    // above and the row numbers beside the cells in view (two fixed rows, one fixed column);
    // dragging a column's edge in the fixed rows widens it, and the width is kept.
    void previewKeepsNumbersInViewAndWidensColumns()
    {
        PreviewSession session(m_lng);
        auto &[programFolder, ctx, ui] = session;
        TFormPreViewXLSGovQry preview(ctx);
        preview.resize(500, 400);
        QList<QStringList> big;
        for (int r = 1; r <= 80; ++r) {
            QStringList row;
            for (int c = 1; c <= 30; ++c)
                row << QStringLiteral("r%1c%2").arg(r).arg(c);
            big << row;
        }
        const SheetCells sheet = sheetOf(big);
        QString failure;
        int widened = -1;
        QTimer::singleShot(0, &preview, [&] {
            const auto fail = [&](const QString &why) {
                failure = why;
                preview.reject();
            };
            auto *sg1 = preview.findChild<QTableView *>(QStringLiteral("sg1"));
            auto *top = preview.findChild<QTableView *>(QStringLiteral("sg1FixedRows"));
            auto *left = preview.findChild<QTableView *>(QStringLiteral("sg1FixedColumns"));
            if (!sg1 || !top || !left)
                return fail(QStringLiteral("the grid or its fixed cells are missing"));
            QApplication::processEvents();
            sg1->scrollTo(sg1->model()->index(79, 29));
            QApplication::processEvents();
            if (!top->isVisible() || !left->isVisible())
                return fail(QStringLiteral("the fixed cells are hidden"));
            // The first cell in view beside and below the fixed cells.
            const QRect area = sg1->viewport()->geometry();
            const QPoint inGrid(left->width() + 5, top->height() + 5);
            const QModelIndex cell = sg1->indexAt(inGrid);
            if (cell.row() < 20 || cell.column() < 10)
                return fail(QStringLiteral("the grid did not scroll: %1, %2").arg(cell.row()).arg(cell.column()));
            if (top->geometry().topLeft() != area.topLeft() || left->geometry().topLeft() != area.topLeft())
                return fail(QStringLiteral("the fixed cells are not over the grid's top-left corner"));
            const QModelIndex number = top->indexAt(QPoint(inGrid.x(), top->rowViewportPosition(1) + 2));
            if (number.row() != 1 || number.data().toString() != QString::number(cell.column()))
                return fail(QStringLiteral("column number above column %1: \"%2\"").arg(cell.column()).arg(number.data().toString()));
            const QModelIndex rowNumber = left->indexAt(QPoint(2, inGrid.y()));
            if (rowNumber.column() != 0 || rowNumber.data().toString() != QString::number(cell.row() - 1))
                return fail(QStringLiteral("row number beside grid row %1: \"%2\"").arg(cell.row()).arg(rowNumber.data().toString()));
            // Drag the right edge of that column 40 pixels to the right in the fixed rows.
            const int before = sg1->columnWidth(cell.column());
            const int edge = top->columnViewportPosition(cell.column()) + top->columnWidth(cell.column());
            const int y = top->rowViewportPosition(1) + 2;
            QTest::mousePress(top->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
            QMouseEvent move(QEvent::MouseMove, QPointF(edge + 40, y), top->viewport()->mapToGlobal(QPointF(edge + 40, y)),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(top->viewport(), &move);
            QTest::mouseRelease(top->viewport(), Qt::LeftButton, {}, QPoint(edge + 40, y));
            if (sg1->columnWidth(cell.column()) != before + 40 || top->columnWidth(cell.column()) != before + 40)
                return fail(QStringLiteral("the column is %1 wide, not %2").arg(sg1->columnWidth(cell.column())).arg(before + 40));
            // Column 1's width is one of those kept.
            sg1->scrollTo(sg1->model()->index(0, 0));
            QApplication::processEvents();
            const int edge1 = top->columnViewportPosition(1) + top->columnWidth(1);
            QTest::mousePress(top->viewport(), Qt::LeftButton, {}, QPoint(edge1, y));
            QMouseEvent move1(QEvent::MouseMove, QPointF(edge1 + 25, y), top->viewport()->mapToGlobal(QPointF(edge1 + 25, y)),
                              Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(top->viewport(), &move1);
            QTest::mouseRelease(top->viewport(), Qt::LeftButton, {}, QPoint(edge1 + 25, y));
            widened = sg1->columnWidth(1);
            preview.reject();
        });
        QList<QueryRow> rows;
        preview.showPreview(sheet, rows);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(widened > 80);
        QCOMPARE(IniFile(ctx.ProgramFolder + QStringLiteral("SETTINGS.INI"))
                     .readInteger(QStringLiteral("FormPreViewXLSGovQry"), QStringLiteral("sg1ColWidths1"), 0), widened);
    }

#ifndef Q_OS_WIN
    // The save dialog is the system's own where the system has one (no Qt-drawn dialog is
    // forced), and it offers the types, starts in the folder given and has no name filled in.
    void saveDialogIsTheSystemsOwn()
    {
        QWidget parent;
        TFormSaveSG form(&parent);
        QVERIFY(!form.saveDialog1()->testOption(QFileDialog::DontUseNativeDialog));
        QVERIFY(form.saveDialog1()->testOption(QFileDialog::DontConfirmOverwrite));
        QCOMPARE(form.saveDialog1()->acceptMode(), QFileDialog::AcceptSave);
        const QList<ExportEntry> entries{{ExportFormat::CsvComma, QStringLiteral("формат CSV (,)"), QStringLiteral("*.csv")},
                                         {ExportFormat::CsvSemicolon, QStringLiteral("формат CSV (;)"), QStringLiteral("*.csv")}};
        QStringList filters;
        QString folder;
        QStringList typed;
        QTimer::singleShot(0, &form, [&] {
            QFileDialog *dialog = form.saveDialog1();
            filters = dialog->nameFilters();
            folder = dialog->directory().absolutePath();
            typed = dialog->selectedFiles();
            dialog->selectNameFilter(filters.value(1));
            dialog->selectFile(path(QStringLiteral("saved")));
            static_cast<QDialog *>(dialog)->accept();
        });
        const std::optional<SaveChoice> choice = form.execute(entries, m_dir.path());
        QCOMPARE(filters, QStringList({"формат CSV (,) (*.csv)", "формат CSV (;) (*.csv)"}));
        QCOMPARE(folder, QDir(m_dir.path()).absolutePath());
        QVERIFY(typed.isEmpty() || QFileInfo(typed.first()).isDir());
        QVERIFY(choice.has_value());
        QCOMPARE(choice->entry, 2);
        QCOMPARE(choice->fileName, path(QStringLiteral("saved")));
    }
#endif

    // The preview counts its state as saved once "Left" holds anything (-1 included, unlike
    // the other windows), and a full-screen close leaves the saved place as it was.
    void previewStateKeepsItsOwnRules_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<int>("startRow");
        QTest::newRow("nothing saved") << QByteArray("[FormPreViewXLSGovQry]\nStartRow=7\n") << false << QRect() << 1;
        QTest::newRow("unreadable left") << QByteArray("[FormPreViewXLSGovQry]\nLeft=abc\nTop=5\nWidth=300\nHeight=200\nStartRow=7\n")
                                         << true << QRect(0, 5, 300, 200) << 7;
        QTest::newRow("left -1") << QByteArray("[FormPreViewXLSGovQry]\nLeft=-1\nTop=2\nWidth=30\nHeight=20\n")
                                 << true << QRect(-1, 2, 30, 20) << 1;
    }
    void previewStateKeepsItsOwnRules()
    {
        QFETCH(QByteArray, ini);
        QFETCH(bool, saved);
        QFETCH(QRect, geometry);
        QFETCH(int, startRow);
        QTemporaryDir folder;
        const QString programFolder = folder.path() + QLatin1Char('/');
        QVERIFY(writeTestFile(programFolder + QStringLiteral("SETTINGS.INI"), ini));
        PreviewWindowState state = LoadPreviewWindowState(programFolder);
        QCOMPARE(state.saved, saved);
        if (saved)
            QCOMPARE(state.geometry, geometry);
        QCOMPARE(state.startRow, startRow);

        state.fullScreen = true;
        state.geometry = QRect(50, 60, 70, 80);
        state.startRow = 9;
        FakeInteraction ui;
        SavePreviewWindowState(programFolder, state, m_lng, ui);
        QVERIFY(ui.dialogs.isEmpty());
        const PreviewWindowState again = LoadPreviewWindowState(programFolder);
        QCOMPARE(again.saved, saved);
        if (saved)
            QCOMPARE(again.geometry, geometry);
        QCOMPARE(again.startRow, saved ? 9 : 1);
        QVERIFY(again.fullScreen == saved);
    }

    // A SETTINGS.INI that cannot be written: the rows are still taken, the user is told.
    void previewReportsAnUnwritableSettingsFile()
    {
        PreviewSession session(m_lng);
        auto &[programFolder, ctx, ui] = session;
        QVERIFY(QDir(programFolder.path()).mkdir(QStringLiteral("SETTINGS.INI")));
        TFormPreViewXLSGovQry preview(ctx);
        QList<QueryRow> rows;
        QTimer::singleShot(0, &preview, [&] { preview.findChild<QPushButton *>(QStringLiteral("Button4"))->click(); });
        QVERIFY(preview.showPreview(sheetOf({{"h"}, {"a"}}), rows));
        // No saved start: the area begins at the first row.
        QCOMPARE(rows, (Rows{{"h", "", "", "", ""}, {"a", "", "", "", ""}}));
        QCOMPARE(ui.dialogs.size(), 1);
        QVERIFY2(ui.dialogs.at(0).text.startsWith(m_lng.lngCannotWriteFile), qPrintable(ui.dialogs.at(0).text));
    }

    void exportReadsBackInEveryFormat_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<QString>("savedName");
        QTest::newRow("xls") << "Microsoft Excel" << "out-xls" << "out-xls.xls";
        QTest::newRow("ods") << "LibreOffice Calc" << "out ods #1" << "out ods #1.ods";
        QTest::newRow("xlsx") << "Microsoft Excel 2007" << "out-xlsx.xlsx" << "out-xlsx.xlsx";
        QTest::newRow("ods in capitals") << "LibreOffice Calc" << "OUT.ODS" << "OUT.ODS.ods";
    }
    void exportReadsBackInEveryFormat()
    {
        QFETCH(QString, title);
        QFETCH(QString, typedName);
        QFETCH(QString, savedName);
        QTemporaryDir programFolder;
        StringGridModel grid({QStringLiteral("ЄДРПОУ"), QStringLiteral("ІНН"), QStringLiteral("№ свідоцтва"),
                              QStringLiteral("Дата з"), QStringLiteral("Дата по")});
        grid.appendRows({{"00123456", "0012345678", "100", "01.02.2016", "31.12.2016"}, {"Київ", "", "", "", ""}});
        ExportTable table;
        QString offered;
        const SaveDialog dialog = choosing(title, path(typedName), offered);
        // The INN column is hidden (width 0): it is left out and the others close up.
        SaveTable(grid, {80, 0, 80, 80, 80}, table, programFolder.path() + QLatin1Char('/'), QStringLiteral("Firm"),
                  path(QStringLiteral("scratch")), m_lng, dialog);
        QCOMPARE(offered, QStringLiteral("Microsoft Excel|LibreOffice Calc|Microsoft Excel 2007|формат CSV (,)|формат CSV (;)|"));
        const SheetCells back = ReadSheetCells(SpreadsheetApp::LibreOffice, path(savedName), path(QStringLiteral("scratch")), m_lng);
        QCOMPARE(back.rows, 5);
        QCOMPARE(back.columns, 5);
        QCOMPARE(back.text(1, 1), QString());
        QCOMPARE(back.text(3, 1), QString());
        QCOMPARE(back.text(3, 2), QStringLiteral("ЄДРПОУ"));
        QCOMPARE(back.text(3, 3), QStringLiteral("№ свідоцтва"));
        QCOMPARE(back.text(4, 2), QStringLiteral("00123456"));
        QCOMPARE(back.text(4, 4), QStringLiteral("01.02.2016"));
        QCOMPARE(back.text(5, 2), QStringLiteral("Київ"));
        QCOMPARE(IniFile(programFolder.filePath(QStringLiteral("FIRM_SETTINGS.INI")))
                     .readString(QStringLiteral("Firm"), QStringLiteral("SaveTableGetCurrentDir"), QString()),
                 m_dir.path() + QLatin1Char('/'));
    }

    void csvExportAndTheRememberedFolder()
    {
        QTemporaryDir programFolder;
        const QString folder = programFolder.path() + QLatin1Char('/');
        StringGridModel grid({QStringLiteral("ЄДРПОУ"), QStringLiteral("ІНН")});
        grid.appendRows({{"001", "Київ;"}});
        ExportTable table;
        QStringList startFolders;
        int entry = 0;
        QString name;
        const SaveDialog dialog = [&](const QList<ExportEntry> &entries, const QString &start) -> std::optional<SaveChoice> {
            startFolders << start;
            if (entry == 0)
                return std::nullopt;
            return SaveChoice{name, entry == 1 ? int(entries.size()) - 1 : int(entries.size())};
        };
        // Cancelled: nothing written, nothing remembered.
        SaveTable(grid, {50, 50}, table, folder, QStringLiteral("A"), path(QStringLiteral("scratch")), m_lng, dialog);
        QVERIFY(!QFile::exists(folder + QStringLiteral("FIRM_SETTINGS.INI")));

        QDir(m_dir.path()).mkpath(QStringLiteral("csv"));
        name = path(QStringLiteral("csv/table"));
        entry = 1;
        SaveTable(grid, {50, 50}, table, folder, QStringLiteral("A"), path(QStringLiteral("scratch")), m_lng, dialog);
        QFile comma(path(QStringLiteral("csv/table.csv")));
        QVERIFY(comma.open(QIODevice::ReadOnly));
        QCOMPARE(comma.readAll(), CodePage::fromUnicode(QStringLiteral("ЄДРПОУ,ІНН,\r\n001,Київ;,\r\n")));
        comma.close();
        entry = 2;
        SaveTable(grid, {50, 50}, table, folder, QStringLiteral("A"), path(QStringLiteral("scratch")), m_lng, dialog);
        QVERIFY(comma.open(QIODevice::ReadOnly));
        QCOMPARE(comma.readAll(), CodePage::fromUnicode(QStringLiteral("ЄДРПОУ;ІНН;\r\n001;Київ;;\r\n")));
        entry = 0;
        SaveTable(grid, {50, 50}, table, folder, QStringLiteral("A"), path(QStringLiteral("scratch")), m_lng, dialog);
        SaveTable(grid, {50, 50}, table, folder, QStringLiteral("B"), path(QStringLiteral("scratch")), m_lng, dialog);
        // Before the first save of a firm: where every dialog starts when nothing was used yet
        // (the documents folder; the rule has its own test).
        const QString none = dialogStartFolder(QString());
        QVERIFY(!none.isEmpty());
        QCOMPARE(startFolders, (QStringList{none, none, path(QStringLiteral("csv")), path(QStringLiteral("csv")), none}));
    }

    void aFolderThatCannotBeWrittenLeavesNothing_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("ods") << "LibreOffice Calc";
        QTest::newRow("csv") << "формат CSV (;)";
    }
    void aFolderThatCannotBeWrittenLeavesNothing()
    {
        QFETCH(QString, title);
        QTemporaryDir programFolder;
        StringGridModel grid({QStringLiteral("ЄДРПОУ")});
        grid.appendRows({{"1"}});
        ExportTable table;
        // A folder nobody can create files in, not even root.
        const QString target = QStringLiteral("/proc/tamblin-export");
        const SaveDialog dialog = [&](const QList<ExportEntry> &entries, const QString &) -> std::optional<SaveChoice> {
            for (int i = 0; i < entries.size(); ++i)
                if (entries.at(i).title == title)
                    return SaveChoice{target, i + 1};
            return std::nullopt;
        };
        try {
            SaveTable(grid, {50}, table, programFolder.path() + QLatin1Char('/'), QStringLiteral("A"),
                      path(QStringLiteral("scratch")), m_lng, dialog);
            QFAIL("the export into /proc succeeded");
        } catch (const TamblinError &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Не вдалося записати файл /proc/tamblin-export")), qPrintable(e.message()));
        }
        QVERIFY(QDir(QStringLiteral("/proc")).entryList({QStringLiteral("tamblin-export*")}).isEmpty());
        QVERIFY(QDir(path(QStringLiteral("scratch"))).entryList({QStringLiteral("export-*")}).isEmpty());
        QVERIFY(!QFile::exists(programFolder.filePath(QStringLiteral("FIRM_SETTINGS.INI"))));
    }

#ifdef Q_OS_WIN
    // The import through Excel (the stand-in under wine): every cell of the used area comes as
    // LibreOffice itself shows it, from A1, the title block and the far last cell included.
    void importThroughExcel_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("withTab");
        QTest::newRow("xls") << "xls" << "x\tтаб";
        QTest::newRow("xlsx") << "xlsx" << "x\tтаб";
        // LibreOffice keeps no tab in an ODS cell it makes from CSV.
        QTest::newRow("ods") << "ods" << "xтаб";
    }
    void importThroughExcel()
    {
        QFETCH(QString, format);
        QFETCH(QString, withTab);
        TAMBLIN_REQUIRE_SERVICE(IsExcelInstalled(), QStringLiteral("Excel (the stand-in is registered by the test fixture)"));
        QString csv = QStringLiteral("Перелік контрагентів;;;;;;\n;;;;;;\nЄДРПОУ;ІНН;№;Дата з;Дата по;Примітка;Ще\n");
        csv += QStringLiteral("00123456;0012345678;100;01.02.2016;31.12.2016;Київ, \"Центр\";x\tтаб\n");
        csv += QStringLiteral("87654321;;;;;\"два\nрядки\";\n");
        csv += QString(27, QLatin1Char(';')) + QStringLiteral("кінець\n");
        const QString file = fixture(QStringLiteral("excel-import-") + format, csv, format,
                                     QStringLiteral("1/2/2/2/3/2/4/4/5/4"));
        QVERIFY2(!file.isEmpty(), "the fixture could not be made");

        QString error;
        const SheetCells sheet = excelSheet(file, path(QStringLiteral("scratch")), m_lng, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(sheet.rows, 6);
        QCOMPARE(sheet.columns, 28);
        QCOMPARE(sheet.text(4, 1), QStringLiteral("00123456"));
        QCOMPARE(sheet.text(4, 6), QStringLiteral("Київ, \"Центр\""));
        QCOMPARE(sheet.text(4, 7), withTab);
        QCOMPARE(sheet.text(5, 6), QStringLiteral("два\nрядки"));
        QCOMPARE(sheet.text(6, 28), QStringLiteral("кінець"));
        const QList<QStringList> shown = officeTexts(file, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(shown.size(), 6);
        for (int r = 1; r <= sheet.rows; ++r)
            for (int c = 1; c <= sheet.columns; ++c)
                QCOMPARE(sheet.text(r, c), shown.at(r - 1).value(c - 1));
        QVERIFY(QDir(path(QStringLiteral("scratch"))).entryList({QStringLiteral("sheet-*")}).isEmpty());
        QCOMPARE(TakeDataArea(sheet, 4, 5, 1).constLast(), QueryRow({"87654321", "", "", "", ""}));
    }

    // A file Excel cannot find: the user gets Excel's words naming it, and nothing is left over.
    void excelImportOfAMissingFile()
    {
        TAMBLIN_REQUIRE_SERVICE(IsExcelInstalled(), QStringLiteral("Excel"));
        const QString missing = path(QStringLiteral("нема.xlsx"));
        try {
            ReadSheetCells(SpreadsheetApp::Excel, missing, path(QStringLiteral("scratch")), m_lng);
            QFAIL("a missing file was read");
        } catch (const TamblinError &e) {
            QVERIFY2(e.message().contains(QDir::toNativeSeparators(missing)), qPrintable(e.message()));
        }
        QVERIFY(QDir(path(QStringLiteral("scratch"))).entryList({QStringLiteral("sheet-*")}).isEmpty());
    }

    // The export through Excel in both of its formats: the file is of the chosen kind and the
    // real LibreOffice reads the table back from B3, texts as written (leading zeros, dates).
    void exportThroughExcel_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("savedName");
        QTest::addColumn<QByteArray>("signature");
        QTest::newRow("xls") << "Microsoft Excel" << "excel-out.xls" << QByteArray("\xD0\xCF\x11\xE0");
        QTest::newRow("xlsx") << "Microsoft Excel 2007" << "excel-out.xlsx" << QByteArray("PK\x03\x04");
    }
    void exportThroughExcel()
    {
        QFETCH(QString, title);
        QFETCH(QString, savedName);
        QFETCH(QByteArray, signature);
        TAMBLIN_REQUIRE_SERVICE(IsExcelInstalled(), QStringLiteral("Excel"));
        QTemporaryDir programFolder;
        StringGridModel grid({QStringLiteral("ЄДРПОУ"), QStringLiteral("ІНН"), QStringLiteral("№ свідоцтва"),
                              QStringLiteral("Дата з"), QStringLiteral("Дата по")});
        grid.appendRows({{"00123456", "0012345678", "100", "01.02.2016", "31.12.2016"}, {"Київ, \"Центр\"", "", "", "", "кінець"}});
        ExportTable table;
        QString offered;
        const SaveDialog dialog = choosing(title, path(savedName), offered);
        try {
            SaveTable(grid, {80, 0, 80, 80, 80}, table, programFolder.path() + QLatin1Char('/'), QStringLiteral("Firm"),
                      path(QStringLiteral("scratch")), m_lng, dialog);
        } catch (const TamblinError &e) {
            QFAIL(qPrintable(e.message()));
        }
        QVERIFY2(offered.startsWith(QStringLiteral("Microsoft Excel|")), qPrintable(offered));
        QFile saved(path(savedName));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.read(4), signature);
        saved.close();
        QString error;
        const QList<QStringList> back = officeTexts(path(savedName), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QList<QStringList> expected{{}, {},
                                          {"", "ЄДРПОУ", "№ свідоцтва", "Дата з", "Дата по"},
                                          {"", "00123456", "100", "01.02.2016", "31.12.2016"},
                                          {"", "Київ, \"Центр\"", "", "", "кінець"}};
        QCOMPARE(back.size(), expected.size());
        for (int r = 0; r < expected.size(); ++r)
            for (int c = 0; c < 5; ++c)
                QCOMPARE(back.at(r).value(c), expected.at(r).value(c));
        QVERIFY(QDir(path(QStringLiteral("scratch"))).entryList({QStringLiteral("export-*")}).isEmpty());
        QCOMPARE(IniFile(programFolder.filePath(QStringLiteral("FIRM_SETTINGS.INI")))
                     .readString(QStringLiteral("Firm"), QStringLiteral("SaveTableGetCurrentDir"), QString()),
                 QDir::toNativeSeparators(m_dir.path()) + QLatin1Char('\\'));
    }
    // Excel turns a text assigned to a cell that is not formatted as text into a number when
    // it reads as one (the stand-in does the same): the code loses its zeros. A text cell keeps
    // it. What the export's fix rests on, seen in the written file.
    void excelTurnsNumberTextsIntoNumbers()
    {
        TAMBLIN_REQUIRE_SERVICE(IsExcelInstalled(), QStringLiteral("Excel"));
        const AutomationPtr excel = Automation::create(QStringLiteral("Excel.Application"));
        QVERIFY(excel);
        const auto quit = qScopeGuard([&] { excel->call(QStringLiteral("Quit")); });
        const AutomationPtr book = excel->getObject(QStringLiteral("Workbooks"))->callObject(QStringLiteral("Add"));
        const AutomationPtr sheet = book->callObject(QStringLiteral("Worksheets"), {1});
        const AutomationPtr general = sheet->callObject(QStringLiteral("Range"), {QStringLiteral("A1:B1")});
        general->set(QStringLiteral("Value"), Automation::grid(QVariantList{QVariant(QVariantList{QStringLiteral("00032129"), QStringLiteral("0012345678")})}));
        const AutomationPtr text = sheet->callObject(QStringLiteral("Range"), {QStringLiteral("A2:B2")});
        text->set(QStringLiteral("NumberFormat"), QStringLiteral("@"));
        QCOMPARE(Automation::toText(text->get(QStringLiteral("NumberFormat"))), QStringLiteral("@"));
        text->set(QStringLiteral("Value"), Automation::grid(QVariantList{QVariant(QVariantList{QStringLiteral("00032129"), QStringLiteral("123456789012")})}));
        excel->set(QStringLiteral("DisplayAlerts"), false);
        book->call(QStringLiteral("SaveAs"), {QDir::toNativeSeparators(path(QStringLiteral("converted.xls"))), 56});
        book->call(QStringLiteral("Close"), {false});
        QString error;
        const QList<QStringList> back = officeTexts(path(QStringLiteral("converted.xls")), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(back.size(), 2);
        QCOMPARE(back.at(0).value(0), QStringLiteral("32129"));
        QCOMPARE(back.at(0).value(1), QStringLiteral("12345678"));
        QCOMPARE(back.at(1).value(0), QStringLiteral("00032129"));
        QCOMPARE(back.at(1).value(1), QStringLiteral("123456789012"));
    }

    // The export through Excel keeps codes as the grid holds them: leading zeros, a whole
    // 12-digit INN, read back by LibreOffice in both Excel formats.
    void exportThroughExcelKeepsCodesAsText_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("savedName");
        QTest::newRow("xls") << "Microsoft Excel" << "codes.xls";
        QTest::newRow("xlsx") << "Microsoft Excel 2007" << "codes.xlsx";
    }
    void exportThroughExcelKeepsCodesAsText()
    {
        QFETCH(QString, title);
        QFETCH(QString, savedName);
        TAMBLIN_REQUIRE_SERVICE(IsExcelInstalled(), QStringLiteral("Excel"));
        QTemporaryDir programFolder;
        StringGridModel grid({QStringLiteral("ЄДРПОУ"), QStringLiteral("ІНН"), QStringLiteral("№ свідоцтва"),
                              QStringLiteral("Дата з"), QStringLiteral("Дата по")});
        grid.appendRows({{"00032129", "123456789012", "0100", "01.02.2016", "31.12.2016"},
                         {"14360570", "0012345678", "", "", ""}});
        ExportTable table;
        QString offered;
        try {
            SaveTable(grid, {80, 80, 80, 80, 80}, table, programFolder.path() + QLatin1Char('/'), QStringLiteral("Firm"),
                      path(QStringLiteral("scratch")), m_lng, choosing(title, path(savedName), offered));
        } catch (const TamblinError &e) {
            QFAIL(qPrintable(e.message()));
        }
        QString error;
        const QList<QStringList> back = officeTexts(path(savedName), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(back.size(), 5);
        QCOMPARE(back.at(3).mid(1, 5), QStringList({"00032129", "123456789012", "0100", "01.02.2016", "31.12.2016"}));
        QCOMPARE(back.at(4).mid(1, 2), QStringList({"14360570", "0012345678"}));
        const QString shots = qEnvironmentVariable("TAMBLIN_SHOTS");
        if (!shots.isEmpty() && savedName.endsWith(QLatin1String(".xls")))
            QVERIFY(QFile::copy(path(savedName), QDir(shots).filePath(QStringLiteral("exported-through-excel.xls"))));
    }

    // A silent Excel (its Open never answers): the import's wait ends at the call
    // time limit, or as soon as the user gives it up on the busy indicator, and the user is told
    // which call of which application failed; the grid stays as it was.
    void silentExcel_data()
    {
        QTest::addColumn<bool>("userGivesUp");
        QTest::newRow("time limit") << false;
        QTest::newRow("given up by the user") << true;
    }
    void silentExcel()
    {
        QFETCH(bool, userGivesUp);
        TAMBLIN_REQUIRE_SERVICE(IsExcelInstalled(), QStringLiteral("Excel"));
        // .xls: an .xlsx is read without Excel.
        const QString file = fixture(QStringLiteral("silent"), QStringLiteral("00123456;Київ\n"), QStringLiteral("xls"),
                                     QStringLiteral("1/2"));
        QVERIFY(!file.isEmpty());
        QFile options(QStringLiteral(TAMBLIN_EXCEL_STANDIN_DIR "/excel-standin.options"));
        QVERIFY(options.open(QIODevice::WriteOnly));
        QVERIFY(options.write("hang-on Open\n") > 0);
        options.close();
        const auto cleanup = qScopeGuard([&] {
            if (!options.remove())
                qWarning("the silent Excel's options stay: %s", qPrintable(options.errorString()));
            Automation::setCallTimeout(60000);
        });
        Automation::setCallTimeout(userGivesUp ? 120000 : 5000);
        // The user presses Esc a few seconds into the wait.
        struct GivingUp : FakeInteraction
        {
            QElapsedTimer clock;
            bool givesUp = false;
            void processEvents() override
            {
                FakeInteraction::processEvents();
                cancel = givesUp && clock.elapsed() > 4000;
            }
        } ui;
        ui.givesUp = userGivesUp;
        ui.clock.start();
        StringGridModel grid({});
        grid.appendRows({{"1", "2", "3", "4", "5"}});
        QList<QueryRow> loaded;
        SheetCells cells;
        try {
            LoadXLS(file, loaded, cells, grid, path(QStringLiteral("scratch")), m_lng, ui,
                    [](const SheetCells &, QList<QueryRow> &) { return true; });
            QFAIL("the silent Excel's file was read");
        } catch (const TamblinError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("Excel.Application")) && e.message().contains(QStringLiteral("Open")),
                     qPrintable(e.message()));
            QVERIFY2(e.message().contains(userGivesUp ? QStringLiteral("given up") : QStringLiteral("within 5000 ms")),
                     qPrintable(e.message()));
        }
        QCOMPARE(ui.marquees, QList<QString>{m_lng.lngLoadFromFile});
        QVERIFY(!ui.marqueeVisible);
        QCOMPARE(grid.rowCount(), 1);
        QVERIFY(loaded.isEmpty());
    }

    // Excel started as the open dialog opens (the stand-in takes seconds to offer its object):
    // the import takes that Excel, a second import and a second dialog start no other, and the
    // program's end ends it.
    void anExcelStartedEarlyIsTheOneTheImportUses()
    {
        TAMBLIN_REQUIRE_SERVICE(IsExcelInstalled(), QStringLiteral("Excel"));
        const QString file = fixture(QStringLiteral("excel-early"), QStringLiteral("00123456;Київ\n"), QStringLiteral("xls"),
                                     QStringLiteral("1/2/2/2"));
        QVERIFY2(!file.isEmpty(), "the fixture could not be made");
        Automation::endApplications();
        const QList<qint64> before = standInProcesses();
        // Slow to start, and gone at once when quit, as Excel is.
        const StandInOptions slowStart("start-delay 3000\nquit-grace 0\n");
        QVERIFY(slowStart.written);
        StartSpreadsheetImportEarly();
        // The start goes on without the caller: the stand-in runs before anything asks for Excel.
        QTRY_VERIFY_WITH_TIMEOUT(!standInsSince(before).isEmpty(), 20000);
        const QList<qint64> started = standInsSince(before);
        QCOMPARE(started.size(), 1);

        for (int choice = 1; choice <= 2; ++choice) {
            StringGridModel grid({});
            FakeInteraction ui;
            QVERIFY(importWholeSheet(file, grid, ui));
            QVERIFY(ui.dialogs.isEmpty());
            QCOMPARE(grid.cell(0, 0), QStringLiteral("00123456"));
            QCOMPARE(grid.cell(0, 1), QStringLiteral("Київ"));
            // The same Excel, still running: one the import quit would be gone or replaced.
            QCOMPARE(standInsSince(before), started);
            StartSpreadsheetImportEarly();
        }
        Automation::endApplications();
        QTRY_VERIFY_WITH_TIMEOUT(standInsSince(before).isEmpty(), 15000);
    }

    // Excel rejects calls while it starts, its creation included: the probe and the import make
    // each again until Excel takes it (within the call's time limit), and the import succeeds.
    void aBusyExcelIsWaitedFor()
    {
        TAMBLIN_REQUIRE_SERVICE(IsExcelInstalled(), QStringLiteral("Excel"));
        const QString file = fixture(QStringLiteral("excel-busy"), QStringLiteral("00123456;Київ\n"), QStringLiteral("xls"),
                                     QStringLiteral("1/2/2/2"));
        QVERIFY2(!file.isEmpty(), "the fixture could not be made");
        Automation::endApplications();
        StringGridModel grid({});
        FakeInteraction ui;
        bool previewShown = false;
        {
            const StandInOptions busy("busy-for 2000\nquit-grace 0\n");
            QVERIFY(busy.written);
            previewShown = importWholeSheet(file, grid, ui);
        }
        QVERIFY2(ui.dialogs.isEmpty(), qPrintable(ui.dialogs.isEmpty() ? QString() : ui.dialogs.first().text));
        QVERIFY(previewShown);
        QCOMPARE(grid.cell(0, 0), QStringLiteral("00123456"));
        QCOMPARE(grid.cell(0, 1), QStringLiteral("Київ"));
    }

    // An Excel that fails to start after the dialog opened: the import says Excel is needed, as
    // when it starts Excel itself, once; the next import starts Excel afresh.
    void aFailedEarlyExcelStartIsReportedByTheImport()
    {
        TAMBLIN_REQUIRE_SERVICE(IsExcelInstalled(), QStringLiteral("Excel"));
        const QString file = fixture(QStringLiteral("excel-later"), QStringLiteral("87654321;Львів\n"), QStringLiteral("xls"),
                                     QStringLiteral("1/2/2/2"));
        QVERIFY2(!file.isEmpty(), "the fixture could not be made");
        Automation::endApplications();
        StringGridModel grid({});
        grid.appendRows({{"1", "2", "3", "4", "5"}});
        FakeInteraction ui;
        bool previewShown = false;
        {
            const StandInOptions failing("fail-start\n");
            QVERIFY(failing.written);
            StartSpreadsheetImportEarly();
            previewShown = importWholeSheet(file, grid, ui);
        }
        QCOMPARE(ui.dialogs.size(), 1);
        QCOMPARE(ui.dialogs.at(0).text, QStringLiteral("Потрібна установка Microsoft Excel"));
        QCOMPARE(ui.dialogs.at(0).buttons, buttonBit(DialogButton::Yes) | buttonBit(DialogButton::No));
        QVERIFY(!previewShown);
        QCOMPARE(grid.rowCount(), 1);
        QCOMPARE(grid.cell(0, 0), QStringLiteral("1"));

        QVERIFY(importWholeSheet(file, grid, ui));
        QCOMPARE(ui.dialogs.size(), 1);
        QCOMPARE(grid.cell(0, 1), QStringLiteral("Львів"));
    }

    // The Excel kept for the session ended under the program (the user closed it): the next
    // import starts one of its own and reads the file, and nothing is left running.
    void aKeptExcelThatEndedIsReplaced()
    {
        TAMBLIN_REQUIRE_SERVICE(IsExcelInstalled(), QStringLiteral("Excel"));
        const QString file = fixture(QStringLiteral("excel-again"), QStringLiteral("00123456;Київ\n"), QStringLiteral("xls"),
                                     QStringLiteral("1/2/2/2"));
        QVERIFY2(!file.isEmpty(), "the fixture could not be made");
        Automation::endApplications();
        const QList<qint64> before = standInProcesses();
        const StandInOptions options("quit-grace 0\n");
        QVERIFY(options.written);
        StartSpreadsheetImportEarly();
        QVERIFY(Automation::keptForSession(Automation::create(QStringLiteral("Excel.Application"))));
        const QList<qint64> kept = standInsSince(before);
        QCOMPARE(kept.size(), 1);
        const HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, DWORD(kept.first()));
        QVERIFY(process);
        const auto close = qScopeGuard([&] { CloseHandle(process); });
        QVERIFY(TerminateProcess(process, 1));
        QCOMPARE(WaitForSingleObject(process, 10000), DWORD(WAIT_OBJECT_0));

        StringGridModel grid({});
        FakeInteraction ui;
        QVERIFY(importWholeSheet(file, grid, ui));
        QVERIFY(ui.dialogs.isEmpty());
        QCOMPARE(grid.cell(0, 1), QStringLiteral("Київ"));
        QTRY_VERIFY_WITH_TIMEOUT(standInsSince(before).isEmpty(), 15000);
    }

    // A program that started Excel early and ends, whether an import took that Excel, or the
    // user chose nothing, or the program ends while Excel still starts: Excel ends with it.
    void anExcelStartedEarlyEndsWithTheProgram_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QByteArray>("options");
        QTest::newRow("taken by an import") << "taken" << QByteArray();
        QTest::newRow("started, never taken") << "untaken" << QByteArray();
        QTest::newRow("still starting") << "starting" << QByteArray("start-delay 3000\n");
    }
    void anExcelStartedEarlyEndsWithTheProgram()
    {
        QFETCH(QString, mode);
        QFETCH(QByteArray, options);
        TAMBLIN_REQUIRE_SERVICE(IsExcelInstalled(), QStringLiteral("Excel"));
        const QList<qint64> before = standInProcesses();
        QProcess child;
        bool standInSeen = false;
        {
            const StandInOptions standIn(options);
            QVERIFY(standIn.written);
            child.start(QStringLiteral(TAMBLIN_EXCEL_EARLY_CHILD), {mode});
            const QDeadlineTimer deadline(60000);
            while (!child.waitForFinished(50)) {
                standInSeen = standInSeen || !standInsSince(before).isEmpty();
                QVERIFY2(!deadline.hasExpired(), "the program that started Excel early did not end within 60 s");
            }
        }
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 qPrintable(QString::fromLocal8Bit(child.readAllStandardError())));
        QVERIFY(standInSeen);
        QTRY_VERIFY_WITH_TIMEOUT(standInsSince(before).isEmpty(), 15000);
    }
#endif

    void exportTablePreparation()
    {
        StringGridModel grid({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        grid.appendRows({{"1", "2", "3"}});
        ExportTable table;
        PrepareExportTable(table, grid, {10, 0, 30});
        QCOMPARE(table.cells, (QList<QStringList>{{"A", "C"}, {"1", "3"}}));
        QCOMPARE(table.widths, (QList<int>{10, 30}));
        DeleteGridColumn(table, 0);
        QCOMPARE(table.cells, (QList<QStringList>{{"C"}, {"3"}}));
        QCOMPARE(ExportFormats(false, false).size(), 2);
        QCOMPARE(ApplyExtensionRule(QStringLiteral("a.CSV"), ExportFormat::CsvComma), QStringLiteral("a.CSV.csv"));
        QCOMPARE(ApplyExtensionRule(QStringLiteral("a.xls"), ExportFormat::Xls), QStringLiteral("a.xls"));
    }
};

QTEST_MAIN(TstSpreadsheets)
#include "tst_spreadsheets.moc"
