// The direct reader of .xlsx and .ods: a package whose parts come from the input (the sheet, the
// shared strings, the styles, or the content of an .ods), or the input as the whole file. Any
// input gives a sheet within the office's limits, "left to the office", or a TamblinError.
#include "FuzzTarget.h"

#include "platform/base/TamblinError.h"
#include "support/OfficeFixture.h"
#include "tablefiles/SheetFileReader.h"
#include "ui/LanguageTable.h"

#include <QFile>

namespace {

const QByteArray mainNs = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
const QByteArray relNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

QList<PackageEntry> workbook(const QByteArray &sheet, const QByteArray &strings, const QByteArray &styles)
{
    return {
        {"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                        "<Relationship Id=\"rId1\" Type=\"" + relNs + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml", "<workbook " + mainNs + " xmlns:r=\"" + relNs + "\"><sheets><sheet name=\"a\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" + relNs + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
         "<Relationship Id=\"rId2\" Type=\"" + relNs + "/styles\" Target=\"styles.xml\"/>"
         "<Relationship Id=\"rId3\" Type=\"" + relNs + "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", sheet},
        {"xl/sharedStrings.xml", strings},
        {"xl/styles.xml", styles},
    };
}

const QByteArray seedSheet = "<worksheet " + mainNs + "><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                             "<c r=\"B1\" s=\"1\"><v>123456</v></c><c r=\"C1\" s=\"2\"><v>42401</v></c><c r=\"D1\" t=\"b\"><v>1</v></c>"
                             "<c r=\"E1\" t=\"inlineStr\"><is><t>x</t></is></c></row><row r=\"3\"><c r=\"AB3\"><v>0.1</v></c></row>"
                             "</sheetData></worksheet>";
const QByteArray seedStrings = "<sst " + mainNs + "><si><t>Київ</t></si><si><r><t>a</t></r><rPh><t>b</t></rPh></si></sst>";
const QByteArray seedStyles = "<styleSheet " + mainNs + "><numFmts><numFmt numFmtId=\"164\" formatCode=\"00000000\"/>"
                              "<numFmt numFmtId=\"165\" formatCode=\"dd/mm/yyyy;@\"/></numFmts>"
                              "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/></cellXfs></styleSheet>";
const QByteArray seedContent =
    "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\">"
    "<office:automatic-styles><number:number-style style:name=\"N8\"><number:number number:decimal-places=\"0\" "
    "number:min-integer-digits=\"8\"/></number:number-style><number:date-style style:name=\"D\"><number:day number:style=\"long\"/>"
    "<number:text>.</number:text><number:month number:style=\"long\"/><number:text>.</number:text><number:year number:style=\"long\"/>"
    "</number:date-style><style:style style:name=\"c\" style:family=\"table-cell\" style:data-style-name=\"N8\"/>"
    "<style:style style:name=\"d\" style:family=\"table-cell\" style:data-style-name=\"D\"/></office:automatic-styles>"
    "<office:body><office:spreadsheet><table:table table:name=\"a\"><table:table-column table:number-columns-repeated=\"3\"/>"
    "<table:table-row><table:table-cell table:style-name=\"c\" office:value-type=\"float\" office:value=\"123\"><text:p>00000123</text:p>"
    "</table:table-cell><table:table-cell table:style-name=\"d\" office:value-type=\"date\" office:date-value=\"2016-02-01\"/>"
    "<table:table-cell office:value-type=\"string\"><text:p><text:s text:c=\"2\"/>x<text:line-break/>y</text:p></table:table-cell>"
    "</table:table-row><table:table-row table:number-rows-repeated=\"3\"><table:table-cell table:number-columns-repeated=\"2\" "
    "office:value-type=\"boolean\" office:boolean-value=\"true\"/></table:table-row></table:table></office:spreadsheet></office:body>"
    "</office:document-content>";

}

QList<QByteArray> fuzzSeeds()
{
    return {QByteArray(1, '\0') + seedSheet, QByteArray(1, '\1') + seedStrings, QByteArray(1, '\2') + seedStyles,
            QByteArray(1, '\3') + seedContent};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const LanguageTable lng = [] {
        LanguageTable l;
        l.load(QStringLiteral("uk"));
        return l;
    }();
    const QByteArray payload = fuzzBytes(data + 1, size - 1);
    const int kind = data[0] % 5;
    // A whole file is an .ods when its first entry names the ODF type, as LibreOffice writes it.
    const bool ods = kind == 3 || (kind == 4 && payload.left(100).contains("opendocument"));
    QString file = fuzzScratchPath(ods ? QStringLiteral("sheet.ods") : QStringLiteral("sheet.xlsx"));
    QString error;
    bool written = false;
    if (kind == 0)
        written = WritePackage(file, workbook(payload, seedStrings, seedStyles), &error);
    else if (kind == 1)
        written = WritePackage(file, workbook(seedSheet, payload, seedStyles), &error);
    else if (kind == 2)
        written = WritePackage(file, workbook(seedSheet, seedStrings, payload), &error);
    else if (kind == 3)
        written = WritePackage(file, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", payload}}, &error);
    else {
        QFile f(file);
        written = f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(payload) == payload.size();
    }
    if (!written)
        std::abort();
    try {
        QString why;
        const std::optional<SheetCells> sheet = ReadSheetDirectly(file, lng, &why);
        if (!sheet) {
            FUZZ_CHECK(!why.isEmpty());
            return 0;
        }
        FUZZ_CHECK(sheet->rows >= 1 && sheet->rows <= SheetLimits::maxRows);
        FUZZ_CHECK(sheet->columns >= 1 && sheet->columns <= SheetLimits::maxColumns);
        FUZZ_CHECK(sheet->cells.size() <= sheet->rows);
        for (const QStringList &row : sheet->cells)
            FUZZ_CHECK(row.size() <= sheet->columns);
    } catch (const TamblinError &e) {
        FUZZ_CHECK(e.message().startsWith(lng.lngCannotOpenFile));
    }
    return 0;
}
