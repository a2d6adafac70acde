// Not a test: the Windows build's time from the choice of a spreadsheet in the open dialog to its
// preview through Excel (under wine, the Excel stand-in), with Excel started as the dialog opened
// (the user's choosing overlaps its start) and without (Excel starts after the choice), beside
// Excel's start alone and a second file of the session (Excel up, the import's own work). The stand-in offers its object at once, or after a delay standing for a
// real Excel's longer start. Run by bench/tablefiles/run-wine.sh.
// Usage: bench_choice_preview_excel [rounds, default 3] [rows, default 10000]
#include "bench/BenchFigure.h"
#include "bench/BenchFiles.h"
#include "bench/tablefiles/TimedPreview.h"
#include "platform/automation/Automation.h"
#include "shell/GridLoading.h"
#include "support/OfficeFixture.h"
#include "tablefiles/SpreadsheetImport.h"
#include "ui/LanguageTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <vector>

namespace {

constexpr int choosingMs = 3000;

// The stand-in reads its options when it starts.
bool setStartDelay(int ms)
{
    QFile options(QStringLiteral(TAMBLIN_EXCEL_STANDIN_DIR "/excel-standin.options"));
    if (ms == 0)
        return !options.exists() || options.remove();
    const QByteArray text = "start-delay " + QByteArray::number(ms) + "\n";
    return options.open(QIODevice::WriteOnly) && options.write(text) == text.size();
}

struct Run
{
    QString file;
    QString scratch;
    int rows;
    const LanguageTable &lng;

    enum class Excel { StartedAfterChoice, StartedAsDialogOpened, UpFromTheLastFile };

    // Seconds from the choice to the preview; -1 when no preview came.
    double choiceToPreview(Excel excel) const
    {
        if (excel != Excel::UpFromTheLastFile)
            Automation::endApplications();
        if (excel != Excel::StartedAfterChoice) {
            StartSpreadsheetImportEarly();
            if (excel == Excel::StartedAsDialogOpened)
                QThread::msleep(choosingMs);   // the user looks for the file
        }
        return secondsToPreview(LoadXLS, file, rows, scratch, lng);
    }

    // Excel's start alone: its object created, then quit.
    static double start()
    {
        Automation::endApplications();
        QElapsedTimer clock;
        clock.start();
        const AutomationPtr excel = Automation::create(QStringLiteral("Excel.Application"));
        const double seconds = excel ? clock.nsecsElapsed() / 1e9 : -1;
        if (excel)
            excel->call(QStringLiteral("Quit"));
        return seconds;
    }
};

}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;
    const int rows = argc > 2 ? qMax(1, QString::fromLocal8Bit(argv[2]).toInt()) : 10000;
    QTemporaryDir dir;
    const QString scratch = dir.filePath(QStringLiteral("scratch"));
    Automation::setScratchFolder(scratch);
    Automation::setCallTimeout(300000);
    LanguageTable lng;
    lng.load(QStringLiteral("uk"));

    const QString csv = dir.filePath(QStringLiteral("big.csv"));
    if (!writeBenchSheetCsv(csv, rows))
        return 1;
    QString error;
    // An .xls: the program reads .xlsx and .ods itself, only the binary format still goes to Excel.
    const QString xls = ConvertWithOffice(csv, QStringLiteral("xls"), dir.path(), QStringLiteral("CSV:59,34,76,1,1/2/2/2"), &error);
    if (xls.isEmpty()) {
        std::printf("the sheet could not be made: %s\n", qPrintable(error));
        return 1;
    }
    const Run run{xls, scratch, rows, lng};
    if (!setStartDelay(0) || Run::start() < 0) {
        std::printf("Excel does not start\n");
        return 1;
    }

    for (const int delayMs : {0, 2000}) {
        if (!setStartDelay(delayMs)) {
            std::printf("the stand-in's options could not be written\n");
            return 1;
        }
        std::vector<double> start, without, early, second;
        for (int round = 0; round < rounds; ++round) {
            start.push_back(Run::start());
            without.push_back(run.choiceToPreview(Run::Excel::StartedAfterChoice));
            early.push_back(run.choiceToPreview(Run::Excel::StartedAsDialogOpened));
            second.push_back(run.choiceToPreview(Run::Excel::UpFromTheLastFile));
            std::printf("start delay %d ms, round %d: Excel start %.2f s; choice to preview without early start %.2f s, "
                        "with early start and %.1f s of choosing %.2f s, second file %.2f s\n",
                        delayMs, round + 1, start.back(), without.back(), choosingMs / 1000.0, early.back(), second.back());
            std::fflush(stdout);
        }
        char name[200];
        std::snprintf(name, sizeof name, "Excel start under wine (stand-in, offer delayed %d ms)", delayMs);
        bench::printFigure({name, "-", bench::median(start)});
        std::snprintf(name, sizeof name,
                      "choice to preview through Excel under wine, %d x 8 xls, offer delayed %d ms, Excel started as the dialog opened",
                      rows, delayMs);
        bench::printFigure({name, "<= 1 s", bench::median(early), "s", "started after the choice", bench::median(without)});
        std::snprintf(name, sizeof name, "choice to preview through Excel under wine, %d x 8 xls, second file of the session", rows);
        bench::printFigure({name, "-", bench::median(second), "s", "first file, Excel started as the dialog opened",
                            bench::median(early)});
    }
    setStartDelay(0);
    Automation::endApplications();
    return 0;
}
