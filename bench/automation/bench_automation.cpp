// Measures the local-process automation backend against the M.E.Doc stand-in: one call's round
// trip, and writing a 1,000-row query document in the order the transfer uses (Edit, five field
// writes through Fields/Item/Value, Append; Post, Save, Close).
#include "bench/BenchFigure.h"
#include "platform/automation/Automation.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qputenv("TAMBLIN_AUTOMATION_SCOPE", QByteArray("bench-automation-") + QByteArray::number(app.applicationPid()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;

    QTemporaryDir dir;
    QTemporaryFile seed;
    seed.open();
    seed.write("insert into firm (id, edrpou, dept, name) values (1, '12345678', 0, 'Bench');\ncommit;\n");
    seed.close();
    if (QProcess::execute(QStringLiteral(MEDOC_SANDBOX),
                          {QStringLiteral("--install"), dir.path(), QStringLiteral("--seed"), seed.fileName()}) != 0) {
        std::fprintf(stderr, "cannot install the stand-in\n");
        return 1;
    }
    // BENCH_NO_JOURNAL=1: a folder in the journal's place, so the stand-in writes none.
    if (qEnvironmentVariableIsSet("BENCH_NO_JOURNAL"))
        QDir(dir.path()).mkdir(QStringLiteral("journal.jsonl"));
    QProcess sandbox;
    sandbox.start(dir.path() + QStringLiteral("/ezvit.exe"), {QStringLiteral("--control-stdin")});
    AutomationPtr root;
    for (int i = 0; i < 600 && !root; ++i) {
        root = Automation::create(QStringLiteral("medoc.ZApplication"));
        if (!root)
            QTest::qWait(50);
    }
    if (!root) {
        std::fprintf(stderr, "the stand-in did not answer\n");
        return 1;
    }

    const int calls = 5000;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < calls; ++i)
        root->call(QStringLiteral("SeekOrg"), {QStringLiteral("12345678"), 0});
    const double perCall = double(timer.nsecsElapsed()) / calls / 1000.0;
    root->call(QStringLiteral("selectfirm"), {QStringLiteral("12345678"), 0});
    AutomationPtr cursor = root->callObject(QStringLiteral("documentsdataset"), {QString()});
    timer.restart();
    for (int i = 0; i < calls; ++i)
        cursor->get(QStringLiteral("EOF"));
    const double perLightCall = double(timer.nsecsElapsed()) / calls / 1000.0;
    cursor.reset();

    const QStringList fields{"TAB1_A1", "TAB1_A2", "TAB1_A3", "TAB1_A4", "TAB1_A5"};
    timer.restart();
    AutomationPtr app2 = Automation::create(QStringLiteral("medoc.ZApplication"));
    app2->call(QStringLiteral("selectfirm"), {QStringLiteral("12345678"), QStringLiteral("0")});
    app2->call(QStringLiteral("SeekOrg"), {QStringLiteral("12345678"), QStringLiteral("0")});
    AutomationRef id(QStringLiteral("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"));
    AutomationPtr doc = app2->callObject(QStringLiteral("OpenOrCreateByExDocID"),
                                         {QStringLiteral("P2000201"), 0, QDateTime::currentDateTime(),
                                          Automation::omitted(), Automation::byRef(id), 1});
    AutomationPtr table = doc->callObject(QStringLiteral("DataSets"), {1});
    for (int r = 0; r < rows; ++r) {
        table->call(QStringLiteral("Edit"));
        for (const QString &field : fields)
            table->getObject(QStringLiteral("Fields"))->callObject(QStringLiteral("Item"), {field})
                ->set(QStringLiteral("Value"), QString::number(10000000 + r));
        if (r + 1 < rows)
            table->call(QStringLiteral("Append"));
    }
    table->call(QStringLiteral("Post"));
    const qint64 beforeSave = timer.elapsed();
    doc->call(QStringLiteral("Save"), {1});
    doc->call(QStringLiteral("Close"));
    const qint64 total = timer.elapsed();

    std::printf("one call (SeekOrg, one database query), mean of %d: %.1f us\n", calls, perCall);
    std::printf("one call (EOF of a cursor), mean of %d: %.1f us\n", calls, perLightCall);
    std::printf("query document of %d rows: %lld ms in all (%.0f us per row), of which Save %lld ms\n", rows,
                total, total * 1000.0 / rows, total - beforeSave);
    // The stand-in serves the calls; M.E.Doc itself cannot be reached here, so there is no peer.
    bench::printFigure({"automation call (SeekOrg), mean", "-", perCall, "us"});
    bench::printFigure({"query document of " + std::to_string(rows) + " rows", "-", double(total), "ms"});

    table.reset();
    doc.reset();
    app2.reset();
    root.reset();
    sandbox.write("quit\n");
    sandbox.closeWriteChannel();
    sandbox.waitForFinished(30000);
    return 0;
}
