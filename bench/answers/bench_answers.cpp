// Usage: bench_answers [rows] [runs]
// Writes a query of `rows` counterparties into a real stand-in, lets its tax service answer it,
// then prints, per run, the time of ReadAnswerList for the current month and of
// LoadCertificateRows for the answer (its rows plus the query's unanswered ones), and how often
// each passed through the event loop. The stand-in's start and exit are outside the spans.
#include "bench/BenchFigure.h"
#include "SandboxRun.h"
#include "medoc/AnswerReading.h"
#include "medoc/QueryTransfer.h"
#include "settings/TConnect.h"
#include "shell/GridLoading.h"
#include "shell/StringGridModel.h"
#include "support/FakeInteraction.h"
#include "ui/LanguageTable.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QUuid>

#include <algorithm>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;
    const int runs = argc > 2 ? QByteArray(argv[2]).toInt() : 3;
    qputenv("TAMBLIN_AUTOMATION_SCOPE", QUuid::createUuid().toString(QUuid::Id128).toUtf8());

    QueryTable table;
    for (int i = 0; i < rows; ++i)
        table.append({QString::number(10000000 + i * 7), QString(), QString(), QString(), QString()});
    TConnect c;
    c.EDRPOU = QStringLiteral("12345678");
    LanguageTable lng;
    lng.load(QStringLiteral("uk"));
    const QDate today = QDate::currentDate();
    const AnswerPeriod month{true, today.month() - 1, QString::number(today.year()), {}, {}};

    std::vector<double> listMs;
    std::vector<double> gridMs;
    for (int run = 0; run < runs; ++run) {
        SandboxRun sandbox;
        if (!sandbox.install() || !sandbox.start() || !sandbox.waitForServer()) {
            std::fprintf(stderr, "stand-in: %s\n", qPrintable(sandbox.errorString()));
            return 1;
        }
        FakeInteraction setup;
        QString orgId;
        if (!CreateQueryDocument(table, NewExchangeDocId(), c, orgId, lng, setup) || !sandbox.quit()) {
            std::fprintf(stderr, "the query was not written\n");
            return 1;
        }
        // The tax service answers the latest unanswered query: the one just written.
        if (!sandbox.start({QStringLiteral("--answer-query"), QStringLiteral("0")}) || !sandbox.waitForServer()) {
            std::fprintf(stderr, "stand-in: %s\n", qPrintable(sandbox.errorString()));
            return 1;
        }

        FakeInteraction listUi;
        QList<AnswerEntry> list;
        QElapsedTimer t;
        t.start();
        ReadAnswerList(c, month, list, lng, listUi);
        const qint64 listNs = t.nsecsElapsed();
        const auto answer = std::find_if(list.cbegin(), list.cend(),
                                         [](const AnswerEntry &e) { return e.kind == AnswerEntry::Kind::Answer; });
        if (answer == list.cend()) {
            std::fprintf(stderr, "no answer listed\n");
            return 1;
        }

        FakeInteraction gridUi;
        StringGridModel grid({});
        t.restart();
        LoadCertificateRows(c, answer->Code, grid, answer->ParentCode, lng, gridUi);
        const qint64 gridNs = t.nsecsElapsed();
        listMs.push_back(listNs / 1e6);
        gridMs.push_back(gridNs / 1e6);
        std::printf("run %d: list of %lld in %.1f ms (%d pumps)  grid of %d rows from %d query rows in %.1f ms "
                    "(%.3f ms/row, %d pumps)\n",
                    run + 1, static_cast<long long>(list.size()), listNs / 1e6, listUi.pumps, grid.rowCount(), rows,
                    gridNs / 1e6, gridNs / 1e6 / qMax(1, grid.rowCount()), gridUi.pumps);
        if (!sandbox.quit()) {
            std::fprintf(stderr, "stand-in did not end\n");
            return 1;
        }
    }
    // M.E.Doc's own answer view cannot be timed here, so there is no peer.
    bench::printFigure({"answer list of the month (median)", "-", bench::median(listMs), "ms"});
    bench::printFigure({"certificate grid of the answer (median)", "-", bench::median(gridMs), "ms"});
    return 0;
}
