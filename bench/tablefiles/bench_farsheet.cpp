// Not a test: run by hand, it prints the time and the peak memory of importing, through the real
// LibreOffice, a sheet that holds one code in A1 and a stray mark far down and right, so almost
// every cell of its used area is empty. Beside it LibreOffice converts the same sheet to CSV
// (soffice --convert-to, a process of its own, its profile made by one conversion before).
// Usage: bench_farsheet [rows, default 200000] [columns, default 200]
#include "SofficeConvert.h"
#include "bench/BenchFigure.h"
#include "platform/automation/Automation.h"
#include "support/OfficeFixture.h"
#include "support/TestFiles.h"
#include "tablefiles/SpreadsheetImport.h"
#include "ui/LanguageTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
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
    if (!writeTestFile(flat, SheetWithFarMark(rows, columns, QStringLiteral("12345678"), QStringLiteral("x")))) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(flat));
        return 1;
    }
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
    const QString profile = dir.filePath(QStringLiteral("profile"));
    sofficeConvertSeconds(flat, QStringLiteral("csv"), profile, dir.filePath(QStringLiteral("warm")));
    const double peer = sofficeConvertSeconds(flat, QStringLiteral("csv"), profile, dir.filePath(QStringLiteral("peer")));
    std::printf("LibreOffice converting the same sheet (soffice --convert-to csv): %.2f s\n", peer);
    bench::printFigure({"far-marked sheet " + std::to_string(rows) + " x " + std::to_string(columns) + " import", "-",
                        right ? ms / 1000.0 : -1, "s", "soffice --convert-to csv", peer});
    bench::printFigure({"far-marked sheet import, peak memory of the program", "-", right ? double(peakRssMb()) : -1,
                        "MB"});
    return right ? 0 : 1;
}
