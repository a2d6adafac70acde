// The direct reader of .xlsx and .ods against the office path: a corpus made by the real
// LibreOffice, read both ways and compared cell by cell; hostile packages; the import with no
// office. On Linux the office path is LibreOffice; the Windows build (under wine) reads through
// Excel, the stand-in registered in the test prefix, which keeps the files through Debian's office.
#include "platform/automation/Automation.h"
#include "platform/base/TamblinError.h"
#include "shell/GridLoading.h"
#include "shell/StringGridModel.h"
#include "support/EnvGuard.h"
#include "support/FakeInteraction.h"
#include "support/OfficeFixture.h"
#include "support/RequireService.h"
#include "support/XmlTrace.h"
#include "tablefiles/CellFormat.h"
#include "tablefiles/SheetFileReader.h"
#include "tablefiles/OfficeConstants.h"
#include "tablefiles/SpreadsheetImport.h"
#include "tablefiles/SpreadsheetSession.h"
#include "tablefiles/ZipPackage.h"
#include "ui/LanguageTable.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <optional>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

#ifdef _WIN32
constexpr SpreadsheetApp theOffice = SpreadsheetApp::Excel;
#else
constexpr SpreadsheetApp theOffice = SpreadsheetApp::LibreOffice;
#endif

// The office path can run here: LibreOffice installed, or Excel registered.
bool officeThere()
{
#ifdef _WIN32
    return IsExcelInstalled();
#else
    return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty();
#endif
}

#ifdef _WIN32
const QString officeName = QStringLiteral("Excel (the stand-in is registered by the test fixture)");

QString classesValue(const QString &key)
{
    wchar_t value[256];
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CLASSES_ROOT, reinterpret_cast<LPCWSTR>(key.utf16()), nullptr, RRF_RT_REG_SZ, nullptr, value, &size)
        != ERROR_SUCCESS)
        return {};
    return QString::fromWCharArray(value);
}

bool setClassesValue(const QString &key, const QString &value)
{
    return RegSetKeyValueW(HKEY_CLASSES_ROOT, reinterpret_cast<LPCWSTR>(key.utf16()), nullptr, REG_SZ, value.utf16(),
                           DWORD((value.size() + 1) * sizeof(wchar_t)))
        == ERROR_SUCCESS;
}

// While it lives, Excel.Application names no class (the stand-in's registration is put back after).
class NoExcelClass
{
public:
    NoExcelClass()
    {
        if (!m_classId.isEmpty() && RegDeleteTreeW(HKEY_CLASSES_ROOT, name) == ERROR_SUCCESS)
            RegDeleteKeyW(HKEY_CLASSES_ROOT, name);
        active = classesValue(QString::fromWCharArray(name) + QStringLiteral("\\CLSID")).isEmpty();
    }
    ~NoExcelClass()
    {
        const QString key = QString::fromWCharArray(name);
        if (!m_classId.isEmpty()
            && (!setClassesValue(key, m_description) || !setClassesValue(key + QStringLiteral("\\CLSID"), m_classId)))
            qWarning("Excel.Application could not be registered again after the test");
    }
    NoExcelClass(const NoExcelClass &) = delete;
    NoExcelClass &operator=(const NoExcelClass &) = delete;
    bool active = false;

private:
    static constexpr const wchar_t *name = L"Excel.Application";
    const QString m_description = classesValue(QString::fromWCharArray(name));
    const QString m_classId = classesValue(QString::fromWCharArray(name) + QStringLiteral("\\CLSID"));
};
#else
const QString officeName = QStringLiteral("LibreOffice (soffice)");
#endif

LanguageTable ukrainian()
{
    LanguageTable l;
    l.load(QStringLiteral("uk"));
    return l;
}

// "" when the two sheets hold the same texts in the same size, else the first difference.
QString differenceOf(const SheetCells &direct, const SheetCells &office)
{
    if (direct.rows != office.rows || direct.columns != office.columns)
        return QStringLiteral("size %1 x %2, the office %3 x %4")
            .arg(direct.rows).arg(direct.columns).arg(office.rows).arg(office.columns);
    for (int r = 1; r <= office.rows; ++r)
        for (int c = 1; c <= office.columns; ++c)
            if (direct.text(r, c) != office.text(r, c))
                return QStringLiteral("row %1 column %2: \"%3\", the office \"%4\"")
                    .arg(r).arg(c).arg(direct.text(r, c), office.text(r, c));
    return {};
}

const QByteArray mainNs = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
const QByteArray relNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// An Excel-like workbook: one sheet, the styles given (cellXfs and numFmts), shared strings when
// `strings` is set. The content types and relationships Excel writes.
QList<PackageEntry> workbookParts(const QByteArray &sheetData, const QByteArray &numFmts, const QByteArray &cellXfs,
                                  const std::optional<QByteArray> &strings, bool listStrings = true)
{
    QByteArray rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId1\" Type=\"" + relNs + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                      "<Relationship Id=\"rId2\" Type=\"" + relNs + "/styles\" Target=\"styles.xml\"/>";
    if (listStrings)
        rels += "<Relationship Id=\"rId3\" Type=\"" + relNs + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    rels += "</Relationships>";
    QList<PackageEntry> parts{
        {"[Content_Types].xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
         "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
         "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
         + QByteArray(listStrings ? "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>" : "")
         + "</Types>"},
        {"_rels/.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" + relNs + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook " + mainNs + " xmlns:r=\"" + relNs + "\">"
         "<sheets><sheet name=\"Аркуш1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels", rels},
        {"xl/styles.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet " + mainNs + ">" + numFmts
         + "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
           "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills><borders count=\"1\"><border/></borders>"
           "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
           "<cellXfs><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>" + cellXfs + "</cellXfs></styleSheet>"},
        {"xl/worksheets/sheet1.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet " + mainNs + "><sheetData>" + sheetData + "</sheetData></worksheet>"},
    };
    if (strings)
        parts.append({"xl/sharedStrings.xml",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst " + mainNs + ">" + *strings + "</sst>"});
    return parts;
}

// A flat ODF spreadsheet as LibreOffice reads it: the data styles of the corpus and the given tables.
QByteArray flatSheet(const QString &tables)
{
    return QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
        "xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\" office:version=\"1.2\" "
        "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\"><office:automatic-styles>"
        "<number:number-style style:name=\"N2\"><number:number number:decimal-places=\"2\" number:min-integer-digits=\"1\"/></number:number-style>"
        "<number:number-style style:name=\"N0\"><number:number number:decimal-places=\"0\" number:min-integer-digits=\"1\"/></number:number-style>"
        "<number:number-style style:name=\"N8\"><number:number number:decimal-places=\"0\" number:min-integer-digits=\"8\"/></number:number-style>"
        "<number:number-style style:name=\"N10\"><number:number number:decimal-places=\"0\" number:min-integer-digits=\"10\"/></number:number-style>"
        "<number:boolean-style style:name=\"NB\"><number:boolean/></number:boolean-style>"
        "<number:text-style style:name=\"NT\"><number:text-content/></number:text-style>"
        "<number:date-style style:name=\"D1\"><number:day number:style=\"long\"/><number:text>.</number:text>"
        "<number:month number:style=\"long\"/><number:text>.</number:text><number:year number:style=\"long\"/></number:date-style>"
        "<number:date-style style:name=\"D2\"><number:year number:style=\"long\"/><number:text>-</number:text>"
        "<number:month number:style=\"long\"/><number:text>-</number:text><number:day number:style=\"long\"/></number:date-style>"
        "<number:date-style style:name=\"D3\"><number:day/><number:text>/</number:text><number:month/><number:text>/</number:text><number:year/></number:date-style>"
        "<number:date-style style:name=\"D4\"><number:month number:style=\"long\"/><number:text>/</number:text>"
        "<number:day number:style=\"long\"/><number:text>/</number:text><number:year number:style=\"long\"/></number:date-style>"
        "<number:date-style style:name=\"D5\"><number:day number:style=\"long\"/><number:text>.</number:text>"
        "<number:month number:style=\"long\"/><number:text>.</number:text><number:year/></number:date-style>"
        "<style:style style:name=\"f2\" style:family=\"table-cell\" style:data-style-name=\"N2\"/>"
        "<style:style style:name=\"f0\" style:family=\"table-cell\" style:data-style-name=\"N0\"/>"
        "<style:style style:name=\"code\" style:family=\"table-cell\" style:data-style-name=\"N8\"/>"
        "<style:style style:name=\"inn\" style:family=\"table-cell\" style:data-style-name=\"N10\"/>"
        "<style:style style:name=\"b\" style:family=\"table-cell\" style:data-style-name=\"NB\"/>"
        "<style:style style:name=\"t\" style:family=\"table-cell\" style:data-style-name=\"NT\"/>"
        "<style:style style:name=\"d1\" style:family=\"table-cell\" style:data-style-name=\"D1\"/>"
        "<style:style style:name=\"d2\" style:family=\"table-cell\" style:data-style-name=\"D2\"/>"
        "<style:style style:name=\"d3\" style:family=\"table-cell\" style:data-style-name=\"D3\"/>"
        "<style:style style:name=\"d4\" style:family=\"table-cell\" style:data-style-name=\"D4\"/>"
        "<style:style style:name=\"d5\" style:family=\"table-cell\" style:data-style-name=\"D5\"/>"
        "<style:style style:name=\"bg\" style:family=\"table-cell\"><style:table-cell-properties fo:background-color=\"#ccffcc\"/></style:style>"
        "</office:automatic-styles><office:body><office:spreadsheet>%1</office:spreadsheet></office:body></office:document>\n")
        .arg(tables)
        .toUtf8();
}

QString text(const QString &t, const QString &style = {})
{
    return QStringLiteral("<table:table-cell%1 office:value-type=\"string\"><text:p>%2</text:p></table:table-cell>")
        .arg(style.isEmpty() ? QString() : QStringLiteral(" table:style-name=\"%1\"").arg(style), t);
}
QString number(const QString &v, const QString &style = {})
{
    return QStringLiteral("<table:table-cell%1 office:value-type=\"float\" office:value=\"%2\"/>")
        .arg(style.isEmpty() ? QString() : QStringLiteral(" table:style-name=\"%1\"").arg(style), v);
}
QString date(const QString &v, const QString &style)
{
    return QStringLiteral("<table:table-cell table:style-name=\"%1\" office:value-type=\"date\" office:date-value=\"%2\"/>").arg(style, v);
}
QString formula(const QString &f, const QString &style = {})
{
    return QStringLiteral("<table:table-cell%1 table:formula=\"of:=%2\"/>")
        .arg(style.isEmpty() ? QString() : QStringLiteral(" table:style-name=\"%1\"").arg(style), f.toHtmlEscaped());
}
QString empty(int n = 1)
{
    return QStringLiteral("<table:table-cell table:number-columns-repeated=\"%1\"/>").arg(n);
}
QString row(const QString &cells, int repeated = 1)
{
    return repeated == 1 ? QStringLiteral("<table:table-row>%1</table:table-row>").arg(cells)
                         : QStringLiteral("<table:table-row table:number-rows-repeated=\"%1\">%2</table:table-row>").arg(repeated).arg(cells);
}

// The corpus: a counterparty list as accountants keep one, in every way the cells can be held.
QByteArray corpusSheet()
{
    QString first;
    first += row(text(QStringLiteral("Перелік контрагентів станом на 01.02.2016")));
    first += row(empty());
    first += row(text(QStringLiteral("ЄДРПОУ")) + text(QStringLiteral("ІНН")) + text(QStringLiteral("№")) + text(QStringLiteral("Дата з"))
                 + text(QStringLiteral("Дата по")) + empty() + text(QStringLiteral("Сума")) + text(QStringLiteral("Примітка")));
    first += row(number(QStringLiteral("123456"), QStringLiteral("code")) + number(QStringLiteral("12345678"), QStringLiteral("inn"))
                 + number(QStringLiteral("100")) + date(QStringLiteral("2016-02-01"), QStringLiteral("d1"))
                 + date(QStringLiteral("2016-12-31"), QStringLiteral("d1")) + empty() + number(QStringLiteral("1234.56"))
                 + text(QStringLiteral("Київ, \"Центр\"")));
    first += row(text(QStringLiteral("00123457")) + text(QStringLiteral("0012345678"), QStringLiteral("t"))
                 + number(QStringLiteral("7"), QStringLiteral("t")) + date(QStringLiteral("2016-02-01"), QStringLiteral("d2"))
                 + date(QStringLiteral("2017-01-09"), QStringLiteral("d3")) + empty() + number(QStringLiteral("2.675"), QStringLiteral("f2"))
                 + text(QStringLiteral("<text:s text:c=\"3\"/>з пробілами")));
    first += row(text(QStringLiteral("<text:s text:c=\"2\"/>87654321")) + empty() + number(QStringLiteral("-5"))
                 + date(QStringLiteral("2016-12-31"), QStringLiteral("d4")) + date(QStringLiteral("2016-03-05T13:45:00"), QStringLiteral("d5"))
                 + empty() + number(QStringLiteral("0.30000000000000004")) + text(QStringLiteral("рядок<text:line-break/>другий")));
    first += row(empty(), 2);
    first += row(formula(QStringLiteral("[.A4]+1"), QStringLiteral("code")) + formula(QStringLiteral("CONCATENATE(\"00\";\"42\")"))
                 + formula(QStringLiteral("[.C4]*3")) + formula(QStringLiteral("DATE(2016;2;29)"), QStringLiteral("d1"))
                 + formula(QStringLiteral("[.C4]>50"), QStringLiteral("b")) + empty() + formula(QStringLiteral("[.G4]/3"), QStringLiteral("f2"))
                 + formula(QStringLiteral("1/3")));
    first += row(number(QStringLiteral("123456789012")) + number(QStringLiteral("0.1")) + number(QStringLiteral("12345.678901234567"))
                 + number(QStringLiteral("1.005"), QStringLiteral("f2")) + number(QStringLiteral("99.5"), QStringLiteral("f0"))
                 + empty() + number(QStringLiteral("-1234.5"), QStringLiteral("code")) + text(QStringLiteral("Ґанок і ї")));
    first += row(empty() + text(QStringLiteral("x"), QStringLiteral("bg")) + empty(3) + text(QString(), QStringLiteral("bg")));
    first += row(empty(), 200);
    // A stray mark far below and to the right.
    first += row(empty(29) + text(QStringLiteral("кінець")));
    const QString second = row(text(QStringLiteral("другий аркуш")) + number(QStringLiteral("1")));
    return flatSheet(QStringLiteral("<table:table table:name=\"Контрагенти\">%1</table:table>"
                                    "<table:table table:name=\"Інше\">%2</table:table>").arg(first, second));
}

}

class TstSheetFileReader : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    LanguageTable m_lng = ukrainian();
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QString package(const QString &name, const QList<PackageEntry> &parts)
    {
        QString error;
        const QString file = path(name);
        return WritePackage(file, parts, &error) ? file : QString();
    }

    // The message of a reading that must fail, "" when it did not.
    QString failureOf(const QString &file)
    {
        try {
            ReadSheetDirectly(file, m_lng);
        } catch (const TamblinError &e) {
            return e.message();
        }
        return {};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Automation::setScratchFolder(path(QStringLiteral("scratch")));
        Automation::setCallTimeout(60000);
    }

    void cleanupTestCase() { Automation::endApplications(); }

    // The rules of the office's display the reader follows, as measured on LibreOffice in the
    // Ukrainian locale (the corpus below checks them against the office itself).
    void displayRules_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");   // "?" for: only the office can say
        QTest::newRow("General integer") << "General" << 123456789012.0 << "123456789012";
        QTest::newRow("General, 15 digits") << "General" << 0.30000000000000004 << "0,3";
        QTest::newRow("General negative") << "General" << -1234.5 << "-1234,5";
        QTest::newRow("General small") << "General" << 0.000123 << "0,000123";
        QTest::newRow("General too small") << "General" << 1.5e-7 << "?";
        QTest::newRow("General too large") << "General" << 1e15 << "?";
        QTest::newRow("General, largest whole number") << "General" << 999999999999999.0 << "999999999999999";
        QTest::newRow("General negative whole number") << "General" << -42.0 << "-42";
        QTest::newRow("General negative zero") << "General" << -0.0 << "0";
        QTest::newRow("text format") << "@" << 7.0 << "7";
        QTest::newRow("zero padded") << "00000000" << 123456.0 << "00123456";
        QTest::newRow("zero padded, rounded") << "00000000" << -1234.5 << "-00001235";
        QTest::newRow("zero padded zero") << "00000000" << 0.0 << "00000000";
        QTest::newRow("zero padded negative whole number") << "00000" << -12.0 << "-00012";
        QTest::newRow("whole number, two decimals") << "0.00" << -3.0 << "-3,00";
        QTest::newRow("whole number past 15 digits") << "0" << 1234567890123456.0 << "?";
        QTest::newRow("two decimals, rounded as decimals") << "0.00" << 2.675 << "2,68";
        QTest::newRow("two decimals of 1.005") << "0.00" << 1.005 << "1,01";
        QTest::newRow("date") << "dd/mm/yyyy" << 42401.0 << "01.02.2016";
        QTest::newRow("date with slashes kept") << "d\\/m\\/yy" << 42401.0 << "1/2/16";
        QTest::newRow("date, time of day dropped") << "yyyy\\-mm\\-dd;@" << 42401.75 << "2016-02-01";
        QTest::newRow("date of Ukrainian locale") << "[$-422]dd/mm/yyyy" << 42401.0 << "01.02.2016";
        QTest::newRow("date before March 1900") << "dd/mm/yyyy" << 59.0 << "?";
        QTest::newRow("grouping") << "#,##0" << 1234.0 << "?";
        QTest::newRow("colour") << "[Red]0" << 1.0 << "?";
        QTest::newRow("sections") << "0;-0" << 1.0 << "?";
        QTest::newRow("month name") << "dd mmm yyyy" << 42401.0 << "?";
        QTest::newRow("time") << "hh:mm" << 0.5 << "?";
        QTest::newRow("other locale") << "[$-409]dd/mm/yyyy" << 42401.0 << "?";
        QTest::newRow("boolean of the office") << "\"ІСТИНА\";\"ІСТИНА\";\"БРЕХНЯ\"" << 0.0 << "БРЕХНЯ";
    }
    void displayRules()
    {
        QFETCH(QString, code);
        QFETCH(double, value);
        QFETCH(QString, shown);
        const std::optional<QString> got = ShowNumber(value, CellFormat::fromExcelCode(code));
        QCOMPARE(got.value_or(QStringLiteral("?")), shown);
    }

    // Numbers and dates as the files write them read as Qt reads them (whole numbers and
    // yyyy-MM-dd take a shorter way).
    void valuesReadAsQtReadsThem_data()
    {
        QTest::addColumn<QString>("text");
        for (const char *text : {"0", "-0", "007", "10000000", "-123", "123456789012345", "1234567890123456",
                                 "9007199254740993", "1.5", "-2.5e3", "1e400", "+5", " 5", "5 ", "-", "", "12a", "٣"})
            QTest::addRow("number \"%s\"", text) << QString::fromUtf8(text);
        for (const char *text : {"2016-02-01", "2016-02-30", "0000-01-01", "1900-01-01", "2016-2-01", "2016-02-1 ",
                                 "2016/02/01", "20160201", "", "9999-12-31"})
            QTest::addRow("date \"%s\"", text) << QString::fromUtf8(text);
    }
    void valuesReadAsQtReadsThem()
    {
        QFETCH(QString, text);
        bool ok = false;
        const double expected = text.toDouble(&ok);
        const std::optional<double> got = ReadNumber(text);
        QCOMPARE(got.has_value(), ok);
        if (ok) {
            QCOMPARE(*got, expected);
            QCOMPARE(std::signbit(*got), std::signbit(expected));
        }
        QCOMPARE(ReadIsoDate(text), QDate::fromString(text, Qt::ISODate));
    }

    // Files LibreOffice makes from the corpus, read directly and through the office: the same cells.
    void corpusReadsAsTheOfficeShows_data()
    {
        QTest::addColumn<QString>("source");   // file name of the source in the test folder
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("inputFilter");
        for (const char *format : {"ods", "xlsx"}) {
            QTest::addRow("corpus %s", format) << "corpus.fods" << format << "";
            QTest::addRow("csv typed %s", format) << "typed.csv" << format << "CSV:59,34,76,1,1/2/2/2/3/2/4/4/5/4";
            QTest::addRow("csv detected %s", format) << "detected.csv" << format << "CSV:59,34,76,1";
        }
        // (Each .xlsx is made from the .ods of the same row above.)
    }
    void corpusReadsAsTheOfficeShows()
    {
        QFETCH(QString, source);
        QFETCH(QString, format);
        QFETCH(QString, inputFilter);
        TAMBLIN_REQUIRE_SERVICE(officeThere(), officeName);
        if (!QFile::exists(path(source))) {
            QByteArray content;
            if (source == QLatin1String("corpus.fods")) {
                content = corpusSheet();
            } else {
                // A title above the table, codes with leading zeros, dates, decimals, empty rows
                // and columns, and a mark far to the right.
                QString csv = QStringLiteral("Перелік контрагентів;;;;;;\n;;;;;;\nЄДРПОУ;ІНН;№;Дата з;Дата по;Примітка;Сума\n");
                csv += QStringLiteral("00123456;0012345678;100;01.02.2016;31.12.2016;Київ, \"Центр\";1234,56\n");
                csv += QStringLiteral("87654321;;;1.2.16;2016-02-03;  з пробілами;-0,5\n;;;;;;\n");
                csv += QStringLiteral("12345678;123456789012;7;29.02.2016;;=1+1;TRUE\n");
                csv += QString(27, QLatin1Char(';')) + QStringLiteral("кінець\n");
                content = csv.toUtf8();
            }
            QFile f(path(source));
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(content) == content.size());
        }
        // soffice makes the .ods; the .xlsx is stored from it by the office the program runs,
        // which saves a start of the office per file (under wine, soffice again: the program's
        // office there is Excel).
        const QString ods = path(QFileInfo(source).completeBaseName() + QStringLiteral(".ods"));
        if (!QFile::exists(ods)) {
            QString error;
            QVERIFY2(ConvertWithOffice(path(source), QStringLiteral("ods"), m_dir.path(), inputFilter, &error) == ods,
                     qPrintable(error));
        }
        QString file = ods;
        if (format == QLatin1String("xlsx")) {
            file = path(QFileInfo(source).completeBaseName() + QStringLiteral(".xlsx"));
#ifdef _WIN32
            if (!QFile::exists(file)) {
                QString error;
                QVERIFY2(ConvertWithOffice(ods, QStringLiteral("xlsx:") + QString::fromLatin1(Calc::filterXlsx), m_dir.path(), {},
                                           &error) == file,
                         qPrintable(error));
            }
#else
            OfficeSession office;
            QVERIFY(office.start());
            const AutomationPtr doc = office.load(ods, /*readOnly=*/true, m_lng);
            office.store(doc, file, QString::fromLatin1(Calc::filterXlsx));
            office.close(doc);
            QVERIFY(QFile::exists(file));
#endif
        }

        QString why;
        const std::optional<SheetCells> direct = ReadSheetDirectly(file, m_lng, &why);
        QVERIFY2(direct, qPrintable(QStringLiteral("left to the office: ") + why));
        const SheetCells office = ReadSheetCells(theOffice, file, path(QStringLiteral("scratch")), m_lng);
        const QString difference = differenceOf(*direct, office);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        QVERIFY(office.rows > 5);
        // The office's own files take the fast way: its XML reader reads every part as Qt does.
        ZipPackage zip;
        QVERIFY(zip.open(file));
        const QStringList parts = format == QLatin1String("ods")
                                      ? QStringList{QStringLiteral("content.xml"), QStringLiteral("styles.xml")}
                                      : QStringList{QStringLiteral("xl/worksheets/sheet1.xml"), QStringLiteral("xl/sharedStrings.xml"),
                                                    QStringLiteral("xl/styles.xml")};
        for (const QString &part : parts) {
            const QByteArray xml = zip.readEntry(part);
            QVERIFY2(!xml.isEmpty(), qPrintable(part + QStringLiteral(": ") + zip.errorString()));
            const std::optional<QStringList> plain = xmltrace::ofPlain(xml);
            QVERIFY2(plain, qPrintable(part + QStringLiteral(" is declined")));
            QCOMPARE(*plain, xmltrace::ofQt(xml));
        }
    }

    // Workbooks as Excel writes them (inline strings, built-in formats, cells without names):
    // read directly, the same as through the office; a format only the office shows goes to it.
    void excelWorkbooksReadAsTheOfficeShows_data()
    {
        QTest::addColumn<QByteArray>("numFmts");
        QTest::addColumn<QByteArray>("cellXfs");
        QTest::addColumn<QByteArray>("sheetData");
        QTest::addColumn<QByteArray>("strings");
        QTest::addColumn<bool>("direct");
        const QByteArray xfs = "<xf numFmtId=\"14\" xfId=\"0\"/><xf numFmtId=\"2\" xfId=\"0\"/><xf numFmtId=\"164\" xfId=\"0\"/>"
                               "<xf numFmtId=\"49\" xfId=\"0\"/><xf numFmtId=\"1\" xfId=\"0\"/><xf numFmtId=\"3\" xfId=\"0\"/>";
        const QByteArray fmts = "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"00000000\"/></numFmts>";
        QTest::newRow("built-in formats, inline and shared strings")
            << fmts << xfs
            << QByteArray("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>42401</v></c><c r=\"B1\"><v>1234.56</v></c><c r=\"C1\" s=\"2\"><v>1234.5</v></c>"
                          "<c r=\"D1\" t=\"inlineStr\"><is><t>00123456</t></is></c><c r=\"E1\" s=\"3\"><v>123456</v></c>"
                          "<c r=\"G1\"><v>123456789012</v></c><c r=\"H1\" t=\"s\"><v>0</v></c></row>"
                          "<row r=\"3\"><c r=\"B3\" t=\"inlineStr\"><is><r><t>кін</t></r><r><t xml:space=\"preserve\">ець </t></r></is></c>"
                          "<c r=\"C3\" s=\"4\" t=\"s\"><v>1</v></c><c r=\"D3\" s=\"5\"><v>99.5</v></c><c r=\"E3\" t=\"b\"><v>1</v></c>"
                          "<c r=\"F3\" t=\"str\"><f>\"a\"&amp;\"b\"</f><v>ab</v></c><c r=\"G3\"><f>1+1</f><v>2</v></c></row>"
                          "<row r=\"40\"><c r=\"AB40\" t=\"s\"><v>0</v></c></row>")
            << QByteArray("<si><t>Київ</t></si><si><r><t>  </t></r><r><t>0042</t></r><rPh><t>x</t></rPh></si>") << true;
        QTest::newRow("cells without names")
            << QByteArray() << QByteArray()
            << QByteArray("<row><c t=\"inlineStr\"><is><t>a</t></is></c><c><v>2</v></c></row><row><c/><c t=\"inlineStr\"><is><t>b</t></is></c></row>")
            << QByteArray() << true;
        QTest::newRow("grouped thousands go to the office")
            << fmts << xfs << QByteArray("<row r=\"1\"><c r=\"A1\" s=\"6\"><v>1234567</v></c></row>") << QByteArray() << false;
        QTest::newRow("an error value goes to the office")
            << fmts << xfs << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c></row>") << QByteArray() << false;
    }
    void excelWorkbooksReadAsTheOfficeShows()
    {
        QFETCH(QByteArray, numFmts);
        QFETCH(QByteArray, cellXfs);
        QFETCH(QByteArray, sheetData);
        QFETCH(QByteArray, strings);
        QFETCH(bool, direct);
        const QString file = package(QStringLiteral("excel-%1.xlsx").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')),
                                     workbookParts(sheetData, numFmts, cellXfs, strings));
        QVERIFY(!file.isEmpty());
        QString why;
        const std::optional<SheetCells> read = ReadSheetDirectly(file, m_lng, &why);
        QCOMPARE(bool(read), direct);
        if (!direct) {
            QVERIFY(!why.isEmpty());
            return;
        }
        TAMBLIN_REQUIRE_SERVICE(officeThere(), officeName);
        const SheetCells office = ReadSheetCells(theOffice, file, path(QStringLiteral("scratch")), m_lng);
        const QString difference = differenceOf(*read, office);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Damaged and hostile packages: a clear message naming the file, or the office, in bounded
    // time and memory; never a crash.
    void hostilePackages_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("said");   // part of the message; "" for: left to the office
        QTest::newRow("zip bomb lying about its size") << "bomb" << "sheet1.xml";
        QTest::newRow("entry claiming 3 GiB") << "claims" << "claims 3221225472 bytes";
        QTest::newRow("broken XML") << "xml" << "sheet1.xml";
        QTest::newRow("a row 10^9 down") << "rows" << "row 1000000000";
        QTest::newRow("ods repeating a row 10^9 times") << "odsrows" << "past the last row";
        QTest::newRow("ods repeating a cell 10^9 times") << "odscolumns" << "past the last column";
        QTest::newRow("a far cell in every row") << "wide" << "spans more than";
        QTest::newRow("missing sharedStrings.xml") << "strings" << "sharedStrings.xml";
        QTest::newRow("a shared string that is not there") << "index" << "shared string \"7\"";
        QTest::newRow("no workbook") << "noworkbook" << "no workbook";
        QTest::newRow("a text changed after packing (checksum)") << "checksum" << "checksum";
        QTest::newRow("a text nested 200,000 deep") << "deep" << "nested deeper than 10000";
        QTest::newRow("not a zip") << "csv" << "";
        QTest::newRow("encrypted ods") << "encrypted" << "";
    }
    void hostilePackages()
    {
        QFETCH(QString, kind);
        QFETCH(QString, said);
        const QByteArray oneCell = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c></row>";
        QList<PackageEntry> parts = workbookParts(oneCell, {}, {}, std::nullopt, false);
        QString name = kind + QStringLiteral(".xlsx");
        PackageEntry &sheet = parts[5];
        if (kind == QLatin1String("bomb")) {
            // 64 MiB of row elements packed into a few kB, the header claiming 2 kB.
            sheet.data = "<?xml version=\"1.0\"?><worksheet " + mainNs + "><sheetData>" + QByteArray(64 << 20, ' ');
            sheet.deflate = true;
            sheet.claimedSize = 2048;
        } else if (kind == QLatin1String("claims")) {
            sheet.claimedSize = 3LL << 30;
        } else if (kind == QLatin1String("xml")) {
            sheet.data = "<?xml version=\"1.0\"?><worksheet " + mainNs + "><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></row></worksheet>";
        } else if (kind == QLatin1String("rows")) {
            parts = workbookParts("<row r=\"1000000000\"><c r=\"A1000000000\"><v>1</v></c></row>", {}, {}, std::nullopt, false);
        } else if (kind == QLatin1String("wide")) {
            // 1,000 rows reaching the last column: few texts, 16 million cells to hold.
            QByteArray rows;
            for (int r = 1; r <= 1000; ++r)
                rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"XFD" + QByteArray::number(r) + "\"><v>1</v></c></row>";
            parts = workbookParts(rows, {}, {}, std::nullopt, false);
        } else if (kind == QLatin1String("deep")) {
            const int depth = 200000;
            QByteArray text = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>";
            text += QByteArray("<a>").repeated(depth) + "x" + QByteArray("</a>").repeated(depth);
            text += "</t></is></c></row>";
            parts = workbookParts(text, {}, {}, std::nullopt, false);
            for (PackageEntry &part : parts)
                part.deflate = true;
        } else if (kind == QLatin1String("strings")) {
            parts = workbookParts("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>", {}, {}, std::nullopt, true);
        } else if (kind == QLatin1String("index")) {
            parts = workbookParts("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>7</v></c></row>", {}, {}, QByteArray("<si><t>a</t></si>"), true);
        } else if (kind == QLatin1String("noworkbook")) {
            parts.removeAt(2);
        } else if (kind == QLatin1String("odsrows") || kind == QLatin1String("odscolumns") || kind == QLatin1String("encrypted")) {
            name = kind + QStringLiteral(".ods");
            const QString rows = kind == QLatin1String("odsrows")
                                     ? row(text(QStringLiteral("x")), 1000000000)
                                     : row(QStringLiteral("<table:table-cell table:number-columns-repeated=\"1000000000\" office:value-type=\"string\"><text:p>x</text:p></table:table-cell>"));
            QByteArray manifest = "<?xml version=\"1.0\"?><manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">";
            if (kind == QLatin1String("encrypted"))
                manifest += "<manifest:file-entry manifest:full-path=\"content.xml\"><manifest:encryption-data/></manifest:file-entry>";
            manifest += "</manifest:manifest>";
            parts = {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                     {"META-INF/manifest.xml", manifest},
                     {"content.xml", flatSheet(QStringLiteral("<table:table table:name=\"a\">%1</table:table>").arg(rows))}};
        }
        QString file;
        if (kind == QLatin1String("csv")) {
            file = path(name);
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("00123456;Київ\n") > 0);
        } else {
            file = package(name, parts);
        }
        QVERIFY(!file.isEmpty());
        if (kind == QLatin1String("checksum")) {
            // The sheet is stored unpacked: one letter of its cell changed in the file itself.
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QByteArray bytes = f.readAll();
            const qsizetype at = bytes.indexOf("<t>a</t>");
            QVERIFY(at > 0);
            bytes[at + 3] = 'b';
            QVERIFY(f.seek(0) && f.write(bytes) == bytes.size());
        }
        if (said.isEmpty()) {
            QString why;
            QVERIFY(!ReadSheetDirectly(file, m_lng, &why));
            QVERIFY(!why.isEmpty());
            return;
        }
        const QString message = failureOf(file);
        QVERIFY2(message.startsWith(m_lng.lngCannotOpenFile + QDir::toNativeSeparators(file) + QLatin1Char('\n')), qPrintable(message));
        QVERIFY2(message.contains(said), qPrintable(message));
    }

    // Parts far larger than one read of the inflater, and than the ring it inflates into, come
    // whole and as Qt reads them; a text longer than the ring holds in one piece is read all the
    // same (by QXmlStreamReader).
    void largeDeflatedPartsReadWhole_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("longText");   // bytes of a text in the middle row's third cell
        QTest::newRow("many reads of the inflater") << 20000 << 0;
        QTest::newRow("the ring filled twice over") << 100000 << 0;
        QTest::newRow("a text longer than the ring's piece") << 100000 << (3 << 19);
    }
    void largeDeflatedPartsReadWhole()
    {
        QFETCH(int, rows);
        QFETCH(int, longText);
        const QByteArray text(longText, 'x');
        QByteArray sheetXml;
        QByteArray strings;
        for (int r = 1; r <= rows; ++r) {
            const QByteArray n = QByteArray::number(r);
            sheetXml += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>" + QByteArray::number(r - 1) + "</v></c><c r=\"B" + n
                        + "\"><v>" + n + "</v></c>";
            if (longText && r == rows / 2)
                sheetXml += "<c r=\"C" + n + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
            sheetXml += "</row>";
            strings += "<si><t>Київ " + n + "</t></si>";
        }
        QList<PackageEntry> parts = workbookParts(sheetXml, {}, {}, strings);
        for (PackageEntry &part : parts)
            part.deflate = true;
        const QString file = package(QStringLiteral("large.xlsx"), parts);
        QString why;
        const std::optional<SheetCells> sheet = ReadSheetDirectly(file, m_lng, &why);
        QVERIFY2(sheet, qPrintable(why));
        QCOMPARE(sheet->rows, rows);
        QCOMPARE(sheet->columns, longText ? 3 : 2);
        for (int r = 1; r <= rows; ++r) {
            if (sheet->text(r, 1) != QStringLiteral("Київ %1").arg(r) || sheet->text(r, 2) != QString::number(r))
                QFAIL(qPrintable(QStringLiteral("row %1 reads \"%2\", \"%3\"").arg(r).arg(sheet->text(r, 1), sheet->text(r, 2))));
        }
        if (longText)
            QCOMPARE(sheet->text(rows / 2, 3), QString::fromLatin1(text));

        // Through the ring as the reader goes: the bytes Qt reads whole, or declined for the long text.
        ZipPackage zip;
        QVERIFY(zip.open(file));
        const QString part = QStringLiteral("xl/worksheets/sheet1.xml");
        const std::optional<QStringList> ring = xmltrace::ofEntry(zip, part);
        QCOMPARE(bool(ring), longText == 0);
        if (ring) {
            const QByteArray whole = zip.readEntry(part, 64 << 20);
            QVERIFY2(!whole.isEmpty(), qPrintable(zip.errorString()));
            QCOMPARE(*ring, xmltrace::ofQt(whole));
        }
    }

    // Empty rows repeated to the end of the sheet, as the office writes them, cost nothing and
    // count for nothing.
    void repeatedEmptyRowsAreNoContent()
    {
        const QString rows = row(text(QStringLiteral("a"))) + row(empty(1024), 1048575);
        const QString file = package(QStringLiteral("repeated.ods"),
                                     {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                                      {"content.xml", flatSheet(QStringLiteral("<table:table table:name=\"a\">%1</table:table>").arg(rows))}});
        const std::optional<SheetCells> sheet = ReadSheetDirectly(file, m_lng);
        QVERIFY(sheet);
        QCOMPARE(sheet->rows, 1);
        QCOMPARE(sheet->columns, 1);
        QCOMPARE(sheet->text(1, 1), QStringLiteral("a"));
    }

    // With neither office there: .xlsx and .ods import all the same, .xls tells to install Excel,
    // and a sheet only the office can show tells so too.
    void importsWithNoOffice()
    {
        EnvGuard soffice("TAMBLIN_SOFFICE");
        qputenv("TAMBLIN_SOFFICE", path(QStringLiteral("missing/soffice.bin")).toLocal8Bit());
#ifdef _WIN32
        const NoExcelClass noExcel;
        QVERIFY2(noExcel.active, "Excel.Application could not be unregistered for the test");
#endif
        Automation::endApplications();
        const QByteArray rows = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>ЄДРПОУ</t></is></c></row>"
                                "<row r=\"2\"><c r=\"A2\" s=\"1\"><v>123456</v></c><c r=\"B2\" t=\"inlineStr\"><is><t>Київ</t></is></c></row>";
        const QByteArray codes = "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"00000000\"/></numFmts>";
        const QString xlsx = package(QStringLiteral("no-office.xlsx"), workbookParts(rows, codes, "<xf numFmtId=\"164\"/>", std::nullopt, false));
        const QString ods = package(QStringLiteral("no-office.ods"),
                                    {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                                     {"content.xml", flatSheet(QStringLiteral("<table:table table:name=\"a\">%1%2</table:table>")
                                                                   .arg(row(text(QStringLiteral("ЄДРПОУ"))),
                                                                        row(number(QStringLiteral("123456"), QStringLiteral("code"))
                                                                            + text(QStringLiteral("Київ")))))}});
        const QString grouped = package(QStringLiteral("grouped.xlsx"),
                                        workbookParts(rows, "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"#,##0\"/></numFmts>",
                                                      "<xf numFmtId=\"164\"/>", std::nullopt, false));
        QVERIFY(!xlsx.isEmpty() && !ods.isEmpty() && !grouped.isEmpty());
        const QString xls = path(QStringLiteral("no-office.xls"));
        QVERIFY(QFile::copy(xlsx, xls));

        using Load = void (*)(const QString &, QList<QueryRow> &, SheetCells &, StringGridModel &, const QString &,
                              const LanguageTable &, Interaction &, const SpreadsheetPreview &);
        for (const auto &[file, load] : {std::pair<QString, Load>{xlsx, LoadXLS}, std::pair<QString, Load>{ods, LoadODS}}) {
            StringGridModel grid({});
            QList<QueryRow> loaded;
            SheetCells cells;
            FakeInteraction ui;
            load(file, loaded, cells, grid, path(QStringLiteral("scratch")), m_lng, ui,
                 [](const SheetCells &sheet, QList<QueryRow> &taken) {
                     taken = TakeDataArea(sheet, 2, sheet.rows, 1);
                     return true;
                 });
            QVERIFY2(ui.dialogs.isEmpty(), qPrintable(file));
            QCOMPARE(grid.rowCount(), 1);
            QCOMPARE(grid.cell(0, 0), QStringLiteral("00123456"));
            QCOMPARE(grid.cell(0, 1), QStringLiteral("Київ"));
            QCOMPARE(cells.rows, 2);
        }
        for (const QString &file : {xls, grouped}) {
            StringGridModel grid({});
            QList<QueryRow> loaded;
            SheetCells cells;
            FakeInteraction ui;
            bool previewShown = false;
            LoadXLS(file, loaded, cells, grid, path(QStringLiteral("scratch")), m_lng, ui,
                    [&](const SheetCells &, QList<QueryRow> &) { return previewShown = true; });
            QVERIFY(!previewShown);
            QCOMPARE(ui.dialogs.size(), 1);
            QCOMPARE(ui.dialogs.at(0).text, QStringLiteral("Потрібна установка Microsoft Excel"));
        }
    }
};

QTEST_MAIN(TstSheetFileReader)
#include "tst_sheetfilereader.moc"
