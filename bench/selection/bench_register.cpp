// Usage: bench_register [documents] [runs]
// Seeds a real stand-in with a month of `documents` outgoing tax invoices, then prints, per run,
// the time ReadMedocRegister takes for them, the time per document, and the automation round
// trips per document (from the stand-in's journal). The stand-in's start and exit and the
// seeding are outside the spans; the designed waits cost nothing (the test interaction).
// Beside the elapsed time it prints the processor time of this program and of the stand-in
// (Linux: /proc/<pid>/schedstat), which a busy machine does not inflate.
#include "bench/BenchFigure.h"
#include "SandboxRun.h"
#include "medoc/MedocRegister.h"
#include "settings/TConnect.h"
#include "support/FakeInteraction.h"
#include "ui/LanguageTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>
#include <ctime>

namespace {

bool writeSeed(const QString &path, int documents)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray sql = "insert into firm (id, edrpou, dept, name) values (1, '12345678', 0, 'Firm');\n";
    for (int i = 0; i < documents; ++i) {
        const QByteArray code = QByteArray::number(1000 + i);
        const QByteArray day = QByteArray::number(1 + i % 28).rightJustified(2, '0');
        sql += "insert into card (code, EXDOCID, FORMCODE, CHARCODE, IDPARENT, CRTDATE, PERDATE, FIRM_EDRPOU) values ("
               + code + ", null, '', 'J1201016', null, '2016-10-" + day + " 10:00:00', '2016-10-01', '12345678');\n";
        const QByteArray edrpou = QByteArray::number(30000000 + i * 37);
        sql += "insert into docfield (cardcode, fieldname, fieldvalue) values (" + code + ", 'EDR_POK', '" + edrpou + "');\n";
        sql += "insert into docfield (cardcode, fieldname, fieldvalue) values (" + code + ", 'N3', 'ТОВ \"Покупець " + code
               + "\"');\n";
        sql += "insert into docfield (cardcode, fieldname, fieldvalue) values (" + code + ", 'N11', '" + day
               + ".10.2016');\n";
        sql += "insert into docfield (cardcode, fieldname, fieldvalue) values (" + code + ", 'N2_11', '" + code + "');\n";
        sql += "insert into reestr (id, firm_edrpou, doctype, direction, docdate, cardcode) values (" + code
               + ", '12345678', 10100, 1, '2016-10-" + day + "', " + code + ");\n";
    }
    sql += "commit;\n";
    return f.write(sql) == sql.size();
}

// Nanoseconds the process has run on a processor; -1 when unknown.
qint64 processorNs(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/schedstat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return f.readAll().split(' ').value(0).toLongLong();
}

}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int documents = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;
    const int runs = argc > 2 ? QByteArray(argv[2]).toInt() : 3;
    qputenv("TAMBLIN_AUTOMATION_SCOPE", QUuid::createUuid().toString(QUuid::Id128).toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");

    QTemporaryDir seedDir;
    const QString seed = seedDir.filePath(QStringLiteral("seed.sql"));
    if (!writeSeed(seed, documents)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(seed));
        return 1;
    }
    SandboxRun sandbox;
    if (!sandbox.install(seed) || !sandbox.start() || !sandbox.waitForServer()) {
        std::fprintf(stderr, "stand-in: %s\n", qPrintable(sandbox.errorString()));
        return 1;
    }
    TConnect c;
    c.EDRPOU = QStringLiteral("12345678");
    LanguageTable lng;
    lng.load(QStringLiteral("uk"));

    std::vector<double> perDocumentMs;
    for (int run = 0; run < runs; ++run) {
        const qsizetype before = sandbox.calls().size();
        FakeInteraction ui;
        TSelectDokum rows;
        const qint64 standInBefore = processorNs(sandbox.process().processId());
        const std::clock_t ownBefore = std::clock();
        QElapsedTimer t;
        t.start();
        ReadMedocRegister(c, true, QStringLiteral("Податкова накладна"), QStringLiteral("01.10.2016"),
                          QStringLiteral("31.10.2016"), rows, lng, ui);
        const qint64 ns = t.nsecsElapsed();
        const double ownMs = double(std::clock() - ownBefore) * 1000.0 / CLOCKS_PER_SEC;
        const double standInMs = (processorNs(sandbox.process().processId()) - standInBefore) / 1e6;
        const qsizetype calls = sandbox.calls().size() - before;
        if (rows.size() != documents) {
            std::fprintf(stderr, "read %lld documents of %d\n", static_cast<long long>(rows.size()), documents);
            return 1;
        }
        perDocumentMs.push_back(ns / 1e6 / documents);
        std::printf("run %d: %d documents in %.1f ms (%.3f ms/document), %lld round trips (%.1f per document), "
                    "%d pumps, designed waits %lld ms; processor time: Tamblin %.1f ms, stand-in %.1f ms\n",
                    run + 1, documents, ns / 1e6, ns / 1e6 / documents, static_cast<long long>(calls),
                    double(calls) / documents, ui.pumps, static_cast<long long>(ui.sleptMs), ownMs, standInMs);
    }
    if (!sandbox.quit()) {
        std::fprintf(stderr, "stand-in did not end\n");
        return 1;
    }
    // M.E.Doc's own register cannot be timed here, so there is no peer.
    bench::printFigure({"document register, per document (median)", "-", bench::median(perDocumentMs), "ms"});
    return 0;
}
