// Usage (needs an X display, e.g. under xvfb-run): bench_transfer_window [runs]
// Wall time of a full transfer of 10 rows through the main window's transfer button: M.E.Doc
// (the stand-in) not running at the start, so the program starts it, writes the document, asks
// for M.E.Doc to be closed, enters the query into the journal and starts M.E.Doc again. The
// bench plays a user who closes M.E.Doc the moment the program asks; every designed wait of the
// program is really waited. Goal: at most 5 s per transfer.
#include "bench/BenchFigure.h"
#include "SandboxRun.h"
#include "core/CodeCheck.h"
#include "shell/AppContext.h"
#include "shell/StringGridModel.h"
#include "shell/forms/TFormGovQry.h"
#include "support/DisplayWindows.h"
#include "support/FakeInteraction.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

int journalRows(SandboxRun &sandbox)
{
    int n = -1;
    {
        QSqlDatabase db = sandbox.openDatabase(QStringLiteral("check"));
        if (db.isOpen()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("select count(*) from govqry")) && q.next())
                n = q.value(0).toInt();
        }
    }
    SandboxRun::closeDatabase(QStringLiteral("check"));
    return n;
}

// One transfer; its wall time in ms, or -1 with the reason on standard error.
qint64 runOnce()
{
    if (!SandboxRun::windowGone(30000)) {
        std::fprintf(stderr, "a stand-in window from elsewhere stays open\n");
        return -1;
    }
    QTemporaryDir program;
    SandboxRun sandbox;
    if (!program.isValid() || !sandbox.install()) {
        std::fprintf(stderr, "set-up: %s\n", qPrintable(sandbox.errorString()));
        return -1;
    }
    qputenv("TAMBLIN_PROGRAM_FOLDER", program.path().toUtf8());
    const QByteArray pathMedoc = sandbox.folder().toUtf8() + "/ezvit.exe";
    if (!writeTestFile(program.filePath(QStringLiteral("FIRM_SETTINGS.INI")),
                   "[Firm]\nEDRPOU=12345678\nFiliya_Medoc=0\nPath_Medoc=" + pathMedoc
                       + "\nMedoc_baza=" + sandbox.databasePath().toUtf8() + "\n")
        || !writeTestFile(program.filePath(QStringLiteral("SETTINGS.INI")), "[FormGovQry]\nLeft=0\nfirm_name=Firm\n")) {
        std::fprintf(stderr, "cannot write the settings files\n");
        return -1;
    }
    const int journalBefore = journalRows(sandbox);

    FakeInteraction ui;
    ui.onSleep = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
    QStringList unexpected;
    ui.onDialog = [&] {
        const QString text = ui.dialogs.last().text;
        if (text == QStringLiteral("Для продовження роботи закрийте M.E.Doc."))
            SandboxRun::closeWindow();
        else if (text != QStringLiteral("Запит створений."))
            unexpected << text;
    };
    AppContext ctx;
    ctx.ui = &ui;
    TFormGovQry window(ctx, QStringList());
    // Codes with a right check digit: a wrong one would stop the transfer for a question.
    QList<QStringList> rows;
    for (int n = 30000000; rows.size() < 10; ++n)
        if (IsValidEdrpou(QString::number(n)))
            rows.append({QString::number(n), QString::number(300000000000LL + rows.size()),
                         QString::number(400000000 + rows.size()), QStringLiteral("01.02.2016"), QString()});
    window.queryGrid().appendRows(rows);

    QElapsedTimer clock;
    clock.start();
    window.SpeedButton1Click();
    const qint64 ms = clock.elapsed();

    // The program started M.E.Doc again at its end; the next run needs the display to itself.
    const bool closed = waitFor([] { SandboxRun::closeWindow(); return !SandboxRun::windowShown(); }, 30000);
    if (!unexpected.isEmpty()) {
        std::fprintf(stderr, "unexpected message: %s\n", qPrintable(unexpected.join(QStringLiteral(" | "))));
        return -1;
    }
    if (ui.dialogs.isEmpty() || ui.dialogs.last().text != QStringLiteral("Запит створений.")) {
        std::fprintf(stderr, "the transfer did not end with its final message\n");
        return -1;
    }
    if (!closed) {
        std::fprintf(stderr, "the restarted stand-in did not close within 30 s\n");
        return -1;
    }
    // The stand-in holds its database while it runs; give its exit a moment before the check.
    if (!waitFor([&] { return journalRows(sandbox) == journalBefore + 1; }, 10000)) {
        std::fprintf(stderr, "no new journal entry\n");
        return -1;
    }
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    // The bench's own windows stay off screen; the stand-in it starts (through the program)
    // shows its window on the display, where the program looks for it.
    const int runs = argc > 1 ? QByteArray(argv[1]).toInt() : 3;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "needs an X display (run under xvfb-run)\n");
        return 1;
    }
    qunsetenv("QT_QPA_PLATFORM");
    int qtArgc = 3;
    char platformFlag[] = "-platform";
    char platformName[] = "offscreen";
    char *qtArgv[] = {argv[0], platformFlag, platformName, nullptr};
    QApplication app(qtArgc, qtArgv);
    qputenv("TAMBLIN_AUTOMATION_SCOPE", QUuid::createUuid().toString(QUuid::Id128).toUtf8());

    qint64 worst = 0;
    for (int run = 0; run < runs; ++run) {
        const qint64 ms = runOnce();
        if (ms < 0)
            return 1;
        worst = std::max(worst, ms);
        std::printf("run %d: 10 rows, button to final message %.2f s\n", run + 1, ms / 1000.0);
        std::fflush(stdout);
    }
    std::printf("worst %.2f s (goal <= 5 s)\n", worst / 1000.0);
    // M.E.Doc's own query entry cannot be timed here, so there is no peer.
    bench::printFigure({"transfer of 10 rows through the window, worst of " + std::to_string(runs), "<= 5 s",
                        worst / 1000.0, "s"});
    return 0;
}
