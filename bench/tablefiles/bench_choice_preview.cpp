// Not a test: run by hand (or by bench/run.sh), it prints the time from the moment a spreadsheet
// is chosen in the open dialog to its preview, with the office started when the dialog opened
// (the user's choosing overlaps its start) and without (the office starts after the choice),
// beside the office's cold start and LibreOffice's own opening of the same file.
// Usage: bench_choice_preview [rounds, default 3] [seconds of choosing, default 2 and 5]
#include "SofficeConvert.h"
#include "bench/BenchFigure.h"
#include "bench/BenchFiles.h"
#include "bench/tablefiles/TimedPreview.h"
#include "platform/automation/Automation.h"
#include "shell/GridLoading.h"
#include "tablefiles/SpreadsheetImport.h"
#include "ui/LanguageTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <vector>

namespace {

constexpr int rows = 10000;

struct Run
{
    QString file;
    QString scratch;
    const LanguageTable &lng;

    // Seconds from the choice to the preview; -1 when no preview came.
    double choiceToPreview(int choosingMs, bool early) const
    {
        Automation::endApplications();
        if (early)
            StartSpreadsheetImportEarly();
        QThread::msleep(choosingMs);   // the user looks for the file
        return secondsToPreview(LoadXLS, file, rows, scratch, lng);
    }

    double coldStart() const
    {
        Automation::endApplications();
        QElapsedTimer clock;
        clock.start();
        return IsLibreOfficeInstalled() ? clock.nsecsElapsed() / 1e9 : -1;
    }
};

}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;
    std::vector<int> choosingMs;
    for (int i = 2; i < argc; ++i)
        choosingMs.push_back(int(QString::fromLocal8Bit(argv[i]).toDouble() * 1000));
    if (choosingMs.empty())
        choosingMs = {2000, 5000};
    QTemporaryDir dir;
    const QString scratch = dir.filePath(QStringLiteral("scratch"));
    Automation::setScratchFolder(scratch);
    LanguageTable lng;
    lng.load(QStringLiteral("uk"));

    const QString csv = dir.filePath(QStringLiteral("big.csv"));
    if (!writeBenchSheetCsv(csv, rows))
        return 1;
    // An .xls: the program reads .xlsx and .ods itself, only the binary format still goes to the office.
    const QString xls = convertWithSoffice(csv, QStringLiteral("xls"), dir.filePath(QStringLiteral("profile")), dir.path());
    if (xls.isEmpty())
        return 1;
    const Run run{xls, scratch, lng};
    // The office's first start builds its profile; the figures are of a start on a used one.
    if (run.coldStart() < 0) {
        std::printf("LibreOffice does not start\n");
        return 1;
    }

    std::vector<double> cold, without, peer;
    std::vector<std::vector<double>> early(choosingMs.size());
    for (int round = 0; round < rounds; ++round) {
        cold.push_back(run.coldStart());
        without.push_back(run.choiceToPreview(0, false));
        for (size_t c = 0; c < choosingMs.size(); ++c)
            early[c].push_back(run.choiceToPreview(choosingMs[c], true));
        peer.push_back(sofficeConvertSeconds(xls, QStringLiteral("csv"), dir.filePath(QStringLiteral("profile")),
                                             dir.filePath(QStringLiteral("peer"))));
        std::printf("round %d: office start %.2f s; choice to preview without early start %.2f s", round + 1,
                    cold.back(), without.back());
        for (size_t c = 0; c < choosingMs.size(); ++c)
            std::printf(", early start and %.1f s of choosing %.2f s", choosingMs[c] / 1000.0, early[c].back());
        std::printf("; soffice --convert-to csv %.2f s\n", peer.back());
    }
    Automation::endApplications();

    bench::printFigure({"LibreOffice start (private profile, used)", "-", bench::median(cold)});
    bench::printFigure({"spreadsheet choice to preview, 10,000 x 8 xls, office started after the choice", "-",
                        bench::median(without), "s", "soffice --convert-to csv", bench::median(peer)});
    for (size_t c = 0; c < choosingMs.size(); ++c) {
        char name[160];
        std::snprintf(name, sizeof name,
                      "spreadsheet choice to preview, 10,000 x 8 xls, office started as the dialog opened, %.0f s choosing",
                      choosingMs[c] / 1000.0);
        bench::printFigure({name, "<= 1 s", bench::median(early[c]), "s", "started after the choice",
                            bench::median(without)});
    }
    return 0;
}
