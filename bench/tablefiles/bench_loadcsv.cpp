// Loads a generated 100,000-line CSV file in the system code page into the query grid shown
// in a window, and reports how long it took and the longest stretch without an event-loop pass.
// Beside it LibreOffice opens the same file: a separate soffice reads it with the CSV filter
// (";", Windows-1251) and writes it out again as CSV, its start with an already used profile
// included (the profile is made by one conversion before).
//
//   bench_loadcsv [lines]      (QT_QPA_PLATFORM=offscreen for no display)

#include "SofficeConvert.h"
#include "bench/BenchFigure.h"

#include "platform/base/CodePage.h"
#include "shell/QueryTableOps.h"
#include "shell/GridLoading.h"
#include "shell/StringGridModel.h"
#include "tablefiles/CsvRead.h"
#include "ui/Interaction.h"
#include "ui/LanguageTable.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QRandomGenerator>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <vector>
#include <ctime>

namespace {

// Pumps for real and keeps the longest gap between two passes of the event loop (counting
// from the start of the load to the first pass and from the last pass to the end).
class TimingInteraction : public Interaction
{
public:
    DialogButton showMyDialog(const QString &, const QString &, DialogKind, DialogButtons,
                              QObject *) override { return DialogButton::OK; }
    void showMarquee(const QString &) override {}
    void hideMarquee() override {}
    void sleep(int) override {}

    void start()
    {
        m_sincePump.start();
        m_cpuAtPump = std::clock();
        m_maxGapMs = 0;
        m_maxGapCpuMs = 0;
        m_maxGapAt = 0;
        m_pumps = 0;
    }
    void processEvents() override
    {
        note();
        QCoreApplication::processEvents();
        ++m_pumps;
        m_sincePump.start();
        m_cpuAtPump = std::clock();
    }
    void finish() { note(); }
    qint64 maxGapMs() const { return m_maxGapMs; }
    // The same gaps in processor time of this process: what a busy machine cannot inflate.
    qint64 maxGapCpuMs() const { return m_maxGapCpuMs; }
    int maxGapAt() const { return m_maxGapAt; }
    int pumps() const { return m_pumps; }

private:
    void note()
    {
        const std::clock_t now = std::clock();
        if (m_sincePump.elapsed() > m_maxGapMs) {
            m_maxGapMs = m_sincePump.elapsed();
            m_maxGapAt = m_pumps;
        }
        m_maxGapCpuMs = qMax<qint64>(m_maxGapCpuMs, (now - m_cpuAtPump) * 1000 / CLOCKS_PER_SEC);
    }

    QElapsedTimer m_sincePump;
    std::clock_t m_cpuAtPump = 0;
    qint64 m_maxGapMs = 0;
    qint64 m_maxGapCpuMs = 0;
    int m_maxGapAt = 0;
    int m_pumps = 0;
};

QByteArray makeCsv(int lines)
{
    static const QStringList names{
        QStringLiteral("ТОВ \"Альфа-Торг\""), QStringLiteral("ПП Іваненко"),
        QStringLiteral("ФОП Петренко Ольга Миколаївна"), QStringLiteral("ПрАТ \"Їжак\""),
        QStringLiteral("ТзОВ «Східний вітер»")};
    auto *rng = QRandomGenerator::global();
    QString text;
    text.reserve(lines * 64);
    text += QStringLiteral("ЄДРПОУ;ІНН;№ свідоцтва;Дата з;Дата по;Назва\r\n");
    for (int i = 1; i < lines; ++i) {
        const int month = 1 + rng->bounded(12);
        text += QString::number(10000000 + rng->bounded(89999999)) + u';'
            + QString::number(100000000000LL + rng->bounded(899999999) * 1000LL) + u';'
            + QString::number(100000 + rng->bounded(899999)) + u';'
            + QStringLiteral("01.%1.2016").arg(month, 2, 10, QLatin1Char('0')) + u';'
            + QStringLiteral("28.%1.2016").arg(month, 2, 10, QLatin1Char('0')) + u';'
            + names.at(i % names.size()) + QStringLiteral("\r\n");
    }
    return CodePage::fromUnicode(text);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int lines = argc > 1 ? qMax(1, atoi(argv[1])) : 100000;
    CodePage::setCodePage(QStringLiteral("windows-1251"));

    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("rows.csv"));
    {
        QFile f(fileName);
        const QByteArray bytes = makeCsv(lines);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(fileName));
            return 1;
        }
        std::printf("platform: %s\nfile: %d lines, %lld bytes\n",
                    qPrintable(QGuiApplication::platformName()), lines, (long long)bytes.size());
    }

    StringGridModel grid({QStringLiteral("ЄДРПОУ"), QStringLiteral("ІНН"),
                          QStringLiteral("№ свідоцтва"), QStringLiteral("Дата з"),
                          QStringLiteral("Дата по")});
    grid.setEditable(true);
    QTableView view;
    view.setModel(&grid);
    view.resize(1000, 500);
    view.show();
    QCoreApplication::processEvents();

    QList<QueryRow> loadedRows;
    TimingInteraction ui;
    LanguageTable lng;
    lng.load(QStringLiteral("uk"));
    int failures = 0;
    std::vector<double> seconds;
    for (int round = 1; round <= 3; ++round) {
        QElapsedTimer total;
        ui.start();
        const std::clock_t cpu0 = std::clock();
        total.start();
        LoadCSV(fileName, loadedRows, grid, lng, ui);
        ui.finish();
        const qint64 ms = total.elapsed();
        const qint64 cpuMs = (std::clock() - cpu0) * 1000 / CLOCKS_PER_SEC;
        QCoreApplication::processEvents();
        const qint64 painted = total.elapsed();
        std::printf("round %d: %d rows in %lld ms (%.0f rows/s; %lld ms processor time), "
                    "shown after %lld ms, %d event-loop passes, longest gap %lld ms "
                    "(before pass %d), longest gap in processor time %lld ms\n",
                    round, grid.rowCount(), (long long)ms,
                    ms > 0 ? grid.rowCount() * 1000.0 / ms : 0.0, (long long)cpuMs,
                    (long long)painted, ui.pumps(), (long long)ui.maxGapMs(), ui.maxGapAt(),
                    (long long)ui.maxGapCpuMs());
        if (grid.rowCount() != lines)
            ++failures;
        seconds.push_back(grid.rowCount() == lines ? ms / 1000.0 : -1);
    }
    std::sort(seconds.begin(), seconds.end());
    const QString profile = dir.filePath(QStringLiteral("profile"));
    const QString filter = QStringLiteral("CSV:59,34,34,1");
    const QString outFormat = QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,34,1");
    sofficeConvertSeconds(fileName, outFormat, profile, dir.filePath(QStringLiteral("warm")), filter);
    const double peer = sofficeConvertSeconds(fileName, outFormat, profile, dir.filePath(QStringLiteral("peer")), filter);
    std::printf("LibreOffice opening the same file (soffice --convert-to csv): %.2f s\n", peer);
    bench::printFigure({"CSV load, " + std::to_string(lines) + " lines into the grid (median of 3)", "-",
                        failures ? -1 : seconds.at(1), "s", "soffice opening it (--convert-to csv)", peer});

    QElapsedTimer build;
    ui.start();
    build.start();
    const QueryTable table = BuildQueryTable(grid, ui);
    ui.finish();
    std::printf("BuildQueryTable: %lld rows in %lld ms, longest gap %lld ms (%lld ms processor time)\n",
                (long long)table.size(), (long long)build.elapsed(), (long long)ui.maxGapMs(),
                (long long)ui.maxGapCpuMs());
    return failures == 0 ? 0 : 1;
}
