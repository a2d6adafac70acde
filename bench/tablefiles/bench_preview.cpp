// Not a test: run by hand (under a display, e.g. xvfb-run), it prints how long the user-interface
// thread is kept from its event loop while a 10,000 x 8 sheet is imported through the real
// LibreOffice and shown in the data-area preview. Goal: no stall over 100 ms.
// Usage: bench_preview [rows, default 10000]
#include "bench/BenchFigure.h"
#include "bench/BenchFiles.h"
#include "SofficeConvert.h"
#include "platform/automation/Automation.h"
#include "settings/SessionContext.h"
#include "shell/GridLoading.h"
#include "shell/StringGridModel.h"
#include "tablefiles/SpreadsheetImport.h"
#include "tablefiles/forms/TFormPreViewXLSGovQry.h"
#include "ui/Interaction.h"
#include "ui/LanguageTable.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <cstdio>


namespace {

constexpr int settle = 50;   // ms of idle event loop after each step of the preview

// The longest time between two ticks of a 5 ms timer on the user-interface thread, per phase:
// how long the window could not repaint or take input.
class StallMeter : public QObject
{
public:
    StallMeter()
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_clock.start();
        m_last = m_clock.nsecsElapsed();
        m_timer.start();
    }

    void phase(const QString &name)
    {
        tick();
        m_phase = name;
        m_order.append(name);
        m_started[name] = m_clock.nsecsElapsed();
        m_last = m_clock.nsecsElapsed();
    }
    void end()
    {
        tick();
        if (!m_phase.isEmpty())
            m_total[m_phase] = (m_clock.nsecsElapsed() - m_started[m_phase]) / 1e6;
        m_phase.clear();
    }

    double worstStall() const
    {
        double worst = 0;
        for (const double w : m_worst)
            worst = qMax(worst, w);
        return worst;
    }

    void print() const
    {
        for (const QString &name : m_order)
            std::printf("  %-44s total %8.1f ms, longest stall %7.1f ms%s\n", qPrintable(name), m_total.value(name),
                        m_worst.value(name), m_worst.value(name) > 100.0 ? "  (over 100 ms)" : "");
    }

private:
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        if (!m_phase.isEmpty())
            m_worst[m_phase] = qMax(m_worst.value(m_phase), (now - m_last) / 1e6);
        m_last = now;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    QString m_phase;
    QStringList m_order;
    QHash<QString, qint64> m_started;
    QHash<QString, double> m_total;
    QHash<QString, double> m_worst;
};

// The real event loop and clock, no windows of its own.
class PumpingInteraction : public Interaction
{
public:
    DialogButton showMyDialog(const QString &, const QString &text, DialogKind, DialogButtons, QObject *) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return DialogButton::OK;
    }
    void showMarquee(const QString &) override {}
    void hideMarquee() override {}
    void processEvents() override { QCoreApplication::processEvents(); }
    void sleep(int ms) override { QThread::msleep(ms); }
};

}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    QTemporaryDir dir;
    Automation::setScratchFolder(dir.filePath(QStringLiteral("scratch")));
    Automation::setCallTimeout(120000);

    const QString csv = dir.filePath(QStringLiteral("big.csv"));
    if (!writeBenchSheetCsv(csv, rows))
        return 1;

    SessionContext ctx;
    QTemporaryDir programFolder;
    ctx.ProgramFolder = programFolder.path() + QLatin1Char('/');
    ctx.lang.load(QStringLiteral("uk"));
    TFormPreViewXLSGovQry preview(ctx);
    auto *se1 = preview.findChild<QSpinBox *>(QStringLiteral("SE1"));
    auto *se2 = preview.findChild<QSpinBox *>(QStringLiteral("SE2"));
    auto *se3 = preview.findChild<QSpinBox *>(QStringLiteral("SE3"));
    auto *sg1 = preview.findChild<QTableView *>(QStringLiteral("sg1"));
    auto *next = preview.findChild<QPushButton *>(QStringLiteral("Button4"));
    if (!se1 || !se2 || !se3 || !sg1 || !next)
        return 1;
    StringGridModel grid({QStringLiteral("ЄДРПОУ"), QStringLiteral("ІНН"), QStringLiteral("№"), QStringLiteral("з"), QStringLiteral("по")});
    QTableView gridView;
    gridView.setModel(&grid);
    gridView.resize(800, 600);
    gridView.show();
    PumpingInteraction ui;

    QElapsedTimer startClock;
    startClock.start();
    if (!IsLibreOfficeInstalled()) {
        std::printf("LibreOffice does not start\n");
        return 1;
    }
    std::printf("LibreOffice start (private profile): %.2f s\n", startClock.elapsed() / 1000.0);

    for (const QString &format : {QStringLiteral("ods"), QStringLiteral("xlsx")}) {
        const QString file = convertWithSoffice(csv, format, dir.filePath(QStringLiteral("profile")), dir.path());
        if (file.isEmpty())
            return 1;
        StallMeter meter;
        QList<QueryRow> loaded;
        SheetCells cells;
        int taken = 0;
        meter.phase(QStringLiteral("read through LibreOffice"));
        LoadODS(file, loaded, cells, grid, dir.filePath(QStringLiteral("scratch")), ctx.lang, ui,
                [&](const SheetCells &sheet, QList<QueryRow> &out) {
                    meter.end();
                    meter.phase(QStringLiteral("preview: LoadSG to the first idle pass"));
                    // Each step runs from the event loop of the preview once the last one was
                    // painted: the phases of the preview include that idle wait.
                    QTimer::singleShot(settle, &preview, [&] {
                        meter.end();
                        meter.phase(QStringLiteral("preview: first row 5 (green band moves)"));
                        se1->setValue(5);
                        QTimer::singleShot(settle, &preview, [&] {
                            meter.end();
                            meter.phase(QStringLiteral("preview: last row one before the end"));
                            se2->setValue(se2->value() - 1);
                            QTimer::singleShot(settle, &preview, [&] {
                                meter.end();
                                meter.phase(QStringLiteral("preview: first column 2"));
                                se3->setValue(2);
                                QTimer::singleShot(settle, &preview, [&] {
                                    meter.end();
                                    meter.phase(QStringLiteral("preview: scroll to the last row"));
                                    sg1->scrollToBottom();
                                    QTimer::singleShot(settle, &preview, [&] {
                                        meter.end();
                                        meter.phase(QStringLiteral("preview: Далі (rows taken, window closed)"));
                                        next->click();
                                    });
                                });
                            });
                        });
                    });
                    const bool accepted = preview.showPreview(sheet, out);
                    meter.end();
                    taken = int(out.size());
                    meter.phase(QStringLiteral("query grid filled (loadkg1)"));
                    return accepted;
                });
        meter.end();
        std::printf("import %s, %d x %d, %d rows taken into the query grid (preview steps include %d ms idle):\n",
                    qPrintable(format), cells.rows, cells.columns, taken, settle);
        meter.print();
        // No program does the same steps, so there is no peer.
        bench::printFigure({"preview of the " + format.toStdString() + " sheet, longest stall", "<= 100 ms",
                            meter.worstStall(), "ms"});
    }
    return 0;
}
