// Not a test: run by hand, it prints the time and the peak memory of importing, through the real
// LibreOffice, a sheet that holds one code in A1 and a stray mark far down and right, so almost
// every cell of its used area is empty. Usage: bench_farsheet [rows, default 200000] [columns, default 200]
#include "platform/Automation.h"
#include "tablefiles/SpreadsheetImport.h"
#include "ui/LanguageTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <sys/resource.h>

#include <cstdio>

namespace {

long peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// A flat ODF sheet written by hand: repeated rows and cells keep it a few hundred bytes.
QByteArray farSheet(int rows, int columns)
{
    return QByteArrayLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
               "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
               "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\" "
               "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">"
               "<office:body><office:spreadsheet><table:table table:name=\"Sheet1\">"
               "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>12345678</text:p>"
               "</table:table-cell></table:table-row>")
        + "<table:table-row table:number-rows-repeated=\"" + QByteArray::number(rows - 2)
        + "\"><table:table-cell/></table:table-row>"
          "<table:table-row><table:table-cell table:number-columns-repeated=\"" + QByteArray::number(columns - 1)
        + "\"/><table:table-cell office:value-type=\"string\"><text:p>x</text:p></table:table-cell>"
          "</table:table-row></table:table></office:spreadsheet></office:body></office:document>\n";
}

}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200000;
    const int columns = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 200;
    if (rows < 3 || columns < 2) {
        std::fprintf(stderr, "usage: bench_farsheet [rows >= 3] [columns >= 2]\n");
        return 2;
    }
    QTemporaryDir dir;
    Automation::setScratchFolder(dir.filePath(QStringLiteral("scratch")));
    LanguageTable lng;
    lng.load(QStringLiteral("uk"));

    const QString flat = dir.filePath(QStringLiteral("far.fods"));
    QFile f(flat);
    if (!f.open(QIODevice::WriteOnly) || f.write(farSheet(rows, columns)) < 0 || !f.flush()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(flat));
        return 1;
    }
    f.close();
    if (!IsLibreOfficeInstalled()) {
        std::printf("LibreOffice does not start\n");
        return 1;
    }
    const long before = peakRssMb();
    QElapsedTimer t;
    t.start();
    const SheetCells sheet = ReadSheetCells(SpreadsheetApp::LibreOffice, flat, dir.filePath(QStringLiteral("scratch")), lng);
    const qint64 ms = t.elapsed();
    const bool right = sheet.rows == rows && sheet.columns == columns && sheet.text(1, 1) == QStringLiteral("12345678")
                       && sheet.text(rows, columns) == QStringLiteral("x") && sheet.text(rows / 2, columns / 2).isEmpty();
    std::printf("sheet %d x %d (%lld cells), last used cell filled: %.2f s, peak memory %ld MB (%ld MB before the import)%s\n",
                sheet.rows, sheet.columns, qint64(sheet.rows) * sheet.columns, ms / 1000.0, peakRssMb(), before,
                right ? "" : "  WRONG CONTENT");
    return right ? 0 : 1;
}
