// Not a test: run by hand (or by bench/run.sh), it prints the time from the choice of an .xlsx
// or .ods file to its preview when the program reads it itself, beside the same import through
// the office (started after the choice, as before) and beside LibreOffice's own conversion
// (soffice --convert-to csv) of the same file; and the reader's peak memory beside the file's
// unpacked size. Sheets of 10,000 and 100,000 rows of eight columns.
// Usage: bench_direct_read [rounds, default 3]
#include "SofficeConvert.h"
#include "bench/BenchFigure.h"
#include "bench/BenchFiles.h"
#include "bench/tablefiles/TimedPreview.h"
#include "platform/automation/Automation.h"
#include "platform/base/TamblinError.h"
#include "shell/GridLoading.h"
#include "tablefiles/SheetFileReader.h"
#include "tablefiles/SpreadsheetImport.h"
#include "tablefiles/ZipPackage.h"
#include "ui/LanguageTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

#include <malloc.h>
#include <sys/resource.h>

namespace {

// Kilobytes of the process's resident set: now (VmRSS) or at its peak (VmHWM).
qint64 residentKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').constFirst().toLongLong();
    return -1;
}

// Sets the peak back to what is resident now, so the next peak is the next step's own.
bool resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// Processor seconds this process has used (both threads of the import): on a busy machine the
// wall time of the direct read says more about the other programs than about the reader.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double officeSeconds(const QString &file, const QString &scratch, const LanguageTable &lng, int rows)
{
    Automation::endApplications();
    QElapsedTimer clock;
    clock.start();
    if (!IsLibreOfficeInstalled())
        return -1;
    try {
        const SheetCells sheet = ReadSheetCells(SpreadsheetApp::LibreOffice, file, scratch, lng);
        return sheet.rows == rows ? clock.nsecsElapsed() / 1e9 : -1;
    } catch (const std::exception &) {
        return -1;
    }
}

}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;
    // A third argument limits the sizes to the first (a quick run).
    const std::vector<int> sizes = argc > 2 ? std::vector<int>{10000} : std::vector<int>{10000, 100000};
    QTemporaryDir dir;
    const QString scratch = dir.filePath(QStringLiteral("scratch"));
    Automation::setScratchFolder(scratch);
    Automation::setCallTimeout(600000);
    LanguageTable lng;
    lng.load(QStringLiteral("uk"));
    const QString profile = dir.filePath(QStringLiteral("profile"));

    bool failed = false;
    for (const int rows : sizes) {
        const QString folder = dir.filePath(QString::number(rows));
        QDir().mkpath(folder);
        const QString csv = QDir(folder).filePath(QStringLiteral("big.csv"));
        if (!writeBenchSheetCsv(csv, rows))
            return 1;
        for (const QString &format : {QStringLiteral("xlsx"), QStringLiteral("ods")}) {
            const QString file = convertWithSoffice(csv, format, profile, folder);
            if (file.isEmpty())
                return 1;
            ZipPackage zip;
            const qint64 unpacked = zip.open(file) ? zip.unpackedSize() : -1;

            // Peak memory of one direct read, above what was resident before it. The heap first
            // gives back what the reads before left free, or this read would reuse it unseen.
            malloc_trim(0);
            resetPeak();
            const qint64 before = residentKb("VmRSS:");
            std::optional<SheetCells> sheet;
            QString why;
            try {
                sheet = ReadSheetDirectly(file, lng, &why);
            } catch (const TamblinError &e) {
                why = e.message();
            }
            const qint64 peak = residentKb("VmHWM:");
            if (!sheet || sheet->rows != rows) {
                std::printf("%d x 8 %s: the direct reader did not read it: %s\n", rows, qPrintable(format), qPrintable(why));
                failed = true;
            }
            sheet.reset();
            const double grownBytes = before >= 0 && peak >= before ? (peak - before) * 1024.0 : -1;

            const auto load = format == QLatin1String("ods") ? LoadODS : LoadXLS;
            std::vector<double> direct, directCpu, office, peer;
            for (int round = 0; round < rounds; ++round) {
                const double cpuBefore = cpuSeconds();
                direct.push_back(secondsToPreview(load, file, rows, scratch, lng));
                directCpu.push_back(direct.back() < 0 ? -1 : cpuSeconds() - cpuBefore);
                office.push_back(officeSeconds(file, scratch, lng, rows));
                peer.push_back(sofficeConvertSeconds(file, QStringLiteral("csv"), profile, dir.filePath(QStringLiteral("peer"))));
                std::printf("%d x 8 %s, round %d: direct %.3f s, office %.2f s, soffice --convert-to csv %.2f s\n", rows,
                            qPrintable(format), round + 1, direct.back(), office.back(), peer.back());
                std::fflush(stdout);
            }
            Automation::endApplications();
            const std::string size = (rows == 10000 ? "10,000 x 8 " : "100,000 x 8 ") + format.toStdString();
            const std::string goal = rows == 10000 ? "<= 0.3 s" : "-";
            bench::printFigure({"choice to preview, read directly, " + size, goal, bench::median(direct), "s",
                                "soffice --convert-to csv", bench::median(peer)});
            bench::printFigure({"processor time of that direct import, " + size, goal, bench::median(directCpu), "s",
                                "soffice --convert-to csv", bench::median(peer)});
            bench::printFigure({"choice to preview, office path (started after the choice), " + size, "-",
                                bench::median(office), "s", "read directly", bench::median(direct)});
            bench::printFigure({"direct reader's peak memory, " + size, "<= 10x unpacked", grownBytes / 1048576.0, "MiB",
                                "unpacked size", unpacked / 1048576.0});
            if (bench::median(direct) < 0 || bench::median(office) < 0)
                failed = true;
        }
    }
    return failed ? 1 : 0;
}
