// Usage: bench_transfer [rows] [runs]
// Prints, per run, the time of BuildQueryTable, CreateQueryDocument and RegisterQueryInDatabase
// against a real stand-in process, their sum and the cost per row. The stand-in's start and
// exit and every designed wait are outside the measured spans.
#include "bench/BenchFigure.h"
#include "SandboxRun.h"
#include "support/FirebirdFixture.h"
#include "medoc/MedocDatabase.h"
#include "medoc/QueryTransfer.h"
#include "settings/TConnect.h"
#include "shell/QueryTableOps.h"
#include "shell/StringGridModel.h"
#include "support/FakeInteraction.h"
#include "ui/LanguageTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUuid>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;
    const int runs = argc > 2 ? QByteArray(argv[2]).toInt() : 3;
    qputenv("TAMBLIN_AUTOMATION_SCOPE", QUuid::createUuid().toString(QUuid::Id128).toUtf8());

    StringGridModel grid({});
    QList<QStringList> cells;
    for (int i = 0; i < rows; ++i)
        cells.append({QStringLiteral("%1").arg(10000000 + i * 7), QStringLiteral("%1").arg(100000000000LL + i),
                      QStringLiteral("%1").arg(200000000 + i), QStringLiteral("01.02.2016"), QString()});
    grid.appendRows(cells);

    std::vector<double> totalMs;
    for (int run = 0; run < runs; ++run) {
        SandboxRun sandbox;
        if (!sandbox.install() || !sandbox.start() || !sandbox.waitForServer()) {
            std::fprintf(stderr, "stand-in: %s\n", qPrintable(sandbox.errorString()));
            return 1;
        }
        FakeInteraction ui;
        LanguageTable lng;
        lng.load(QStringLiteral("uk"));
        TConnect c;
        c.EDRPOU = QStringLiteral("12345678");
        c.Filiya_Medoc = QStringLiteral("0");
#ifdef _WIN32
        // No embedded engine on Windows here: the database through the run's server.
        c.Medoc_baza = sandbox.serverDatabasePath();
        c.Medoc_server = FirebirdFixture::serverAddress();
#else
        c.Medoc_baza = sandbox.databasePath();
#endif

        QElapsedTimer t;
        t.start();
        const QueryTable table = BuildQueryTable(grid, ui);
        const qint64 buildNs = t.nsecsElapsed();
        QString orgId;
        const QString exchangeId = NewExchangeDocId();
        t.restart();
        if (!CreateQueryDocument(table, exchangeId, c, orgId, lng, ui)) {
            std::fprintf(stderr, "the stand-in does not know the firm\n");
            return 1;
        }
        const qint64 documentNs = t.nsecsElapsed();
        if (!sandbox.quit()) {
            std::fprintf(stderr, "stand-in did not end\n");
            return 1;
        }
        MedocDatabase db(QStringLiteral("plumbrook"));
        t.restart();
        RegisterQueryInDatabase(db, c, orgId, exchangeId, lng, ui);
        const qint64 registerNs = t.nsecsElapsed();
        const double total = (buildNs + documentNs + registerNs) / 1e6;
        totalMs.push_back(total);
        std::printf("run %d: %d rows  table %.1f ms  document %.1f ms  journal %.1f ms  total %.1f ms  (%.3f ms/row)\n",
                    run + 1, rows, buildNs / 1e6, documentNs / 1e6, registerNs / 1e6, total, total / rows);
    }
    // No other program writes a query into M.E.Doc here, so there is no peer.
    bench::printFigure({"transfer of " + std::to_string(rows) + " rows, table + document + journal (median)", "-",
                        bench::median(totalMs), "ms"});
    return 0;
}
