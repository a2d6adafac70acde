// Not a test: run by hand, it prints timings of the spreadsheet import and export through the
// real LibreOffice (10,000 rows), each beside LibreOffice's own conversion of the same file
// (soffice --convert-to, a process of its own with an already used profile).
// Usage: bench_spreadsheets [per-cell rows, default 1000]
#include "SofficeConvert.h"
#include "bench/BenchFigure.h"
#include "bench/BenchFiles.h"
#include "platform/automation/Automation.h"
#include "shell/StringGridModel.h"
#include "tablefiles/SpreadsheetImport.h"
#include "tablefiles/TableExport.h"
#include "ui/LanguageTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>

namespace {

constexpr int rows = 10000;
constexpr int columns = 8;

// The way of one call per cell, for comparison: getCellByPosition + getString per cell.
double perCellSeconds(const QString &file, int rowLimit)
{
    const AutomationPtr sm = Automation::create(QStringLiteral("com.sun.star.ServiceManager"));
    const AutomationPtr desktop = sm->callObject(QStringLiteral("createInstance"), {QStringLiteral("com.sun.star.frame.Desktop")});
    const AutomationPtr hidden = sm->callObject(QStringLiteral("Bridge_GetStruct"), {QStringLiteral("com.sun.star.beans.PropertyValue")});
    hidden->set(QStringLiteral("Name"), QStringLiteral("Hidden"));
    hidden->set(QStringLiteral("Value"), true);
    QElapsedTimer t;
    t.start();
    const AutomationPtr doc = desktop->callObject(QStringLiteral("loadComponentFromURL"),
                                                  {SpreadsheetFileUrl(file), QStringLiteral("_blank"), 0,
                                                   QVariant(QVariantList{Automation::fromObject(hidden)})});
    const AutomationPtr sheet = doc->callObject(QStringLiteral("getSheets"))->callObject(QStringLiteral("getByIndex"), {0});
    qsizetype total = 0;
    for (int r = 0; r < rowLimit; ++r)
        for (int c = 0; c < columns; ++c)
            total += Automation::toText(sheet->callObject(QStringLiteral("getCellByPosition"), {c, r})
                                            ->call(QStringLiteral("getString"))).size();
    const double s = t.elapsed() / 1000.0;
    doc->call(QStringLiteral("close"), {true});
    Q_UNUSED(total);
    return s;
}

}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int perCellRows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000;
    QTemporaryDir dir;
    Automation::setScratchFolder(dir.filePath(QStringLiteral("scratch")));
    LanguageTable lng;
    lng.load(QStringLiteral("uk"));

    const QString csv = dir.filePath(QStringLiteral("big.csv"));
    if (!writeBenchSheetCsv(csv, rows))
        return 1;
    std::printf("LibreOffice start (first call, private profile): ");
    QElapsedTimer start;
    start.start();
    if (!IsLibreOfficeInstalled()) {
        std::printf("LibreOffice does not start\n");
        return 1;
    }
    std::printf("%.2f s\n", start.elapsed() / 1000.0);

    for (const QString &format : {QStringLiteral("ods"), QStringLiteral("xlsx")}) {
        const QString file = convertWithSoffice(csv, format, dir.filePath(QStringLiteral("profile")), dir.path());
        if (file.isEmpty())
            return 1;
        QElapsedTimer t;
        t.start();
        const SheetCells sheet = ReadSheetCells(SpreadsheetApp::LibreOffice, file, dir.filePath(QStringLiteral("scratch")), lng);
        const double bulk = t.elapsed() / 1000.0;
        const double perCell = perCellSeconds(file, perCellRows);
        const double peer = sofficeConvertSeconds(file, QStringLiteral("csv"), dir.filePath(QStringLiteral("profile")),
                                                  dir.filePath(QStringLiteral("peer")));
        std::printf("import %s %d x %d: bulk %.2f s; per cell %.2f s for %d rows (%.1f s for all %d rows at that rate); "
                    "soffice --convert-to csv %.2f s\n",
                    qPrintable(format), sheet.rows, sheet.columns, bulk, perCell, perCellRows,
                    perCell * rows / perCellRows, rows, peer);
        bench::printFigure({"spreadsheet import, " + format.toStdString() + " 10,000 x 8", "-", bulk, "s",
                            "soffice --convert-to csv", peer});
    }

    StringGridModel grid({QStringLiteral("ЄДРПОУ"), QStringLiteral("ІНН"), QStringLiteral("№ свідоцтва"),
                          QStringLiteral("Дата з"), QStringLiteral("Дата по")});
    QList<QStringList> data;
    for (int r = 0; r < rows; ++r)
        data.append({QString::number(10000000 + r), QString::number(1000000000LL + r), QString::number(r),
                     QStringLiteral("01.02.2016"), QStringLiteral("31.12.2016")});
    grid.appendRows(data);
    const QList<int> widths(5, 80);
    QList<std::pair<const char *, double>> exports;
    const struct { const char *name; ExportFormat format; } formats[] = {
        {"csv", ExportFormat::CsvSemicolon}, {"ods", ExportFormat::Ods}, {"xlsx", ExportFormat::Xlsx}, {"xls", ExportFormat::Xls}};
    for (const auto &f : formats) {
        ExportTable table;
        QElapsedTimer t;
        t.start();
        PrepareExportTable(table, grid, widths);
        const QString target = dir.filePath(QStringLiteral("export.") + QString::fromLatin1(f.name));
        if (f.format == ExportFormat::CsvSemicolon)
            SaveCSV(table, target, QStringLiteral(";"), lng);
        else
            SaveSpreadsheet(table, target, f.format, false, dir.filePath(QStringLiteral("scratch")), lng);
        exports.append({f.name, t.elapsed() / 1000.0});
        std::printf("export %d rows %s: %.2f s\n", rows, f.name, exports.last().second);
    }
    // The peer writes the same rows: from the program's own CSV export, or for CSV from its ODS.
    // That CSV is in the system code page, Windows-1251 here (character set 34 of the CSV filter).
    for (const auto &[name, seconds] : exports) {
        const QString format = QString::fromLatin1(name);
        const bool csv = format == QLatin1String("csv");
        const QString source = dir.filePath(csv ? QStringLiteral("export.ods") : QStringLiteral("export.csv"));
        const QString filterFormat = csv ? QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,34,1") : format;
        const double peer = sofficeConvertSeconds(source, filterFormat, dir.filePath(QStringLiteral("profile")),
                                                  dir.filePath(QStringLiteral("peer")),
                                                  csv ? QString() : QStringLiteral("CSV:59,34,34,1"));
        bench::printFigure({"spreadsheet export, " + std::string(name) + " 10,000 rows", "-", seconds, "s",
                            "soffice --convert-to " + std::string(name), peer});
    }
    return 0;
}
