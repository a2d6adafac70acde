// Not a test: run by hand (or by bench/run.sh on Linux, bench/tablefiles/run-wine.sh under wine),
// it prints the time from the choice of an .xlsx or .ods file to its preview when the program
// reads it itself, beside the same import through the office (started after the choice, as
// before: LibreOffice on Linux, Excel for the Windows build) and beside LibreOffice's own
// conversion (soffice --convert-to csv) of the same file; and the reader's peak memory beside the
// file's unpacked size. Sheets of 10,000 and 100,000 rows of eight columns.
// Usage: bench_direct_read [rounds, default 3] [any third word: 10,000 rows only]
// The peak memory of one read is taken in a process of its own, started as
//   bench_direct_read --peak <file>
// which prints "peak <bytes grown> <1 when the read rose above the process's start, else 0> <rows>".
#include "bench/BenchFigure.h"
#include "bench/BenchFiles.h"
#include "bench/tablefiles/DirectReadSystem.h"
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
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>
#include <vector>

namespace {

double officeSeconds(const QString &file, const QString &scratch, const LanguageTable &lng, int rows)
{
    Automation::endApplications();
    QElapsedTimer clock;
    clock.start();
    const SpreadsheetApp office = DirectReadSystem::office();
    if (!(office == SpreadsheetApp::Excel ? IsExcelInstalled() : IsLibreOfficeInstalled()))
        return -1;
    try {
        const SheetCells sheet = ReadSheetCells(office, file, scratch, lng);
        return sheet.rows == rows ? clock.nsecsElapsed() / 1e9 : -1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "the office path failed: %s\n", e.what());
        return -1;
    }
}

// One direct read in this fresh process: no earlier read's freed heap to reuse unseen, and on a
// system whose peak cannot be set back, nothing but the start before it.
int peakOfOneRead(const QString &file)
{
    LanguageTable lng;
    lng.load(QStringLiteral("uk"));
    DirectReadSystem::resetPeak();
    const qint64 before = DirectReadSystem::residentBytes();
    const qint64 startPeak = DirectReadSystem::peakResidentBytes();
    std::optional<SheetCells> sheet;
    QString why;
    try {
        sheet = ReadSheetDirectly(file, lng, &why);
    } catch (const TamblinError &e) {
        why = e.message();
    }
    const qint64 peak = DirectReadSystem::peakResidentBytes();
    if (!sheet) {
        std::fprintf(stderr, "the direct reader did not read %s: %s\n", qPrintable(file), qPrintable(why));
        return 1;
    }
    if (before < 0 || peak < before) {
        std::fprintf(stderr, "the system gave no resident memory\n");
        return 1;
    }
    std::printf("peak %lld %d %d\n", peak - before, peak > startPeak ? 1 : 0, sheet->rows);
    return 0;
}

struct Peak
{
    double bytes = -1;
    bool exact = false;
};

// The direct reader's peak above what was resident before it, from a process of its own.
Peak peakInOwnProcess(const QString &file, int rows)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak"), file});
    if (!child.waitForFinished(300000)) {
        child.kill();
        child.waitForFinished(5000);
        std::fprintf(stderr, "the peak memory's own process did not end within 300 s\n");
        return {};
    }
    const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
    if (child.exitCode() != 0 || words.size() != 4 || words.at(0) != "peak" || words.at(3).toInt() != rows) {
        std::fprintf(stderr, "the peak memory's own process ended with %d\n", child.exitCode());
        return {};
    }
    return {words.at(1).toDouble(), words.at(2) == "1"};
}

}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--peak") == 0)
        return peakOfOneRead(QString::fromLocal8Bit(argv[2]));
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
    const QString where = DirectReadSystem::where();
    const QString officeName = DirectReadSystem::officeName();
    if (const QString overhead = DirectReadSystem::sofficeOverhead(); !overhead.isEmpty())
        std::printf("%s\n", qPrintable(overhead));

    bool failed = false;
    for (const int rows : sizes) {
        const QString folder = dir.filePath(QString::number(rows));
        QDir().mkpath(folder);
        const QString csv = QDir(folder).filePath(QStringLiteral("big.csv"));
        if (!writeBenchSheetCsv(csv, rows))
            return 1;
        for (const QString &format : {QStringLiteral("xlsx"), QStringLiteral("ods")}) {
            const QString file = DirectReadSystem::makeSheet(csv, format, profile);
            if (file.isEmpty())
                return 1;
            ZipPackage zip;
            const qint64 unpacked = zip.open(file) ? zip.unpackedSize() : -1;
            const Peak peak = peakInOwnProcess(file, rows);
            if (peak.bytes < 0) {
                std::printf("%d x 8 %s: the direct reader's peak memory was not measured\n", rows, qPrintable(format));
                failed = true;
            } else if (!peak.exact) {
                std::printf("%d x 8 %s: the read stayed below its process's peak at start; the memory figure is an "
                            "upper bound\n", rows, qPrintable(format));
            }

            const auto load = format == QLatin1String("ods") ? LoadODS : LoadXLS;
            std::vector<double> direct, directCpu, office, peer;
            for (int round = 0; round < rounds; ++round) {
                // On a busy machine the wall time of the direct read says more about the other
                // programs than about the reader: its processor time is printed beside it.
                const double cpuBefore = DirectReadSystem::processorSeconds();
                direct.push_back(secondsToPreview(load, file, rows, scratch, lng));
                directCpu.push_back(direct.back() < 0 || cpuBefore < 0 ? -1 : DirectReadSystem::processorSeconds() - cpuBefore);
                office.push_back(officeSeconds(file, scratch, lng, rows));
                peer.push_back(DirectReadSystem::sofficeToCsvSeconds(file, profile, dir.filePath(QStringLiteral("peer"))));
                std::printf("%d x 8 %s%s, round %d: direct %.3f s (processor %.3f s), office (%s) %.2f s, "
                            "soffice --convert-to csv %.2f s\n",
                            rows, qPrintable(format), qPrintable(where), round + 1, direct.back(), directCpu.back(),
                            qPrintable(officeName), office.back(), peer.back());
                std::fflush(stdout);
            }
            Automation::endApplications();
            const std::string size = (rows == 10000 ? "10,000 x 8 " : "100,000 x 8 ") + format.toStdString() + where.toStdString();
            const std::string goal = rows == 10000 ? "<= 0.3 s" : "-";
            bench::printFigure({"choice to preview, read directly, " + size, goal, bench::median(direct), "s",
                                "soffice --convert-to csv", bench::median(peer)});
            bench::printFigure({"processor time of that direct import, " + size, goal, bench::median(directCpu), "s",
                                "soffice --convert-to csv", bench::median(peer)});
            bench::printFigure({"choice to preview, office path (" + officeName.toStdString() + ", started after the choice), " + size,
                                ">= 20x read directly", bench::median(office), "s", "read directly", bench::median(direct)});
            bench::printFigure({"direct reader's peak memory, " + size, "<= 10x unpacked", peak.bytes / 1048576.0, "MiB",
                                "unpacked size", unpacked / 1048576.0});
            if (bench::median(direct) < 0 || bench::median(office) < 0)
                failed = true;
        }
    }
    return failed ? 1 : 0;
}
