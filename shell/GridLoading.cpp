#include "shell/GridLoading.h"

#include "medoc/AnswerReading.h"
#include "platform/automation/Automation.h"
#include "shell/QueryTableOps.h"
#include "shell/StringGridModel.h"
#include "tablefiles/CsvRead.h"
#include "tablefiles/SheetFileReader.h"
#include "ui/Interaction.h"
#include "ui/LanguageTable.h"

#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QThread>

#include <exception>
#include <functional>
#include <memory>

namespace {

// The application works on a worker thread while this thread keeps the window alive: its start
// and opening a large sheet take seconds each. The wait ends with the worker; every call the
// worker makes is bounded by the automation layer (a silent application is ended and the call
// fails naming what it waited for).
template<typename Result>
Result whilePumping(const std::function<Result()> &work, const QString &busyText, Interaction &ui)
{
    Result result{};
    std::exception_ptr failure;
    const std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            result = work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    // Esc on the busy indicator gives the application's pending call up (COM calls; the worker
    // then ends with that failure), as the other waits on another program do.
    ui.showMarquee(busyText);
    const auto hide = qScopeGuard([&ui] { ui.hideMarquee(); });
    worker->start();
    bool gaveUp = false;
    while (!worker->wait(QDeadlineTimer(Waits::pumpIntervalMs))) {
        ui.processEvents();
        if (!gaveUp && ui.cancelRequested()) {
            gaveUp = true;
            Automation::giveUpCalls();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    return result;
}

// A load chosen from an event pumped meanwhile does nothing: one import at a time.
bool importing = false;

// The sheet goes to the preview; only an accepted preview replaces loadedRows and the grid.
void previewSheet(QList<QueryRow> &loadedRows, const SheetCells &sheetCells, StringGridModel &grid, Interaction &ui,
                  const SpreadsheetPreview &preview)
{
    QList<QueryRow> rows;
    if (!preview || !preview(sheetCells, rows))
        return;
    loadedRows = std::move(rows);
    loadkg1(grid, loadedRows, ui);
}

void importSheet(SpreadsheetApp app, const QString &fileName, QList<QueryRow> &loadedRows,
                 SheetCells &sheetCells, StringGridModel &grid, const QString &scratchFolder,
                 const LanguageTable &lng, Interaction &ui, const SpreadsheetPreview &preview)
{
    ui.processEvents();
    sheetCells = SheetCells();
    sheetCells = whilePumping<SheetCells>([&] { return ReadSheetCells(app, fileName, scratchFolder, lng); },
                                           lng.lngLoadFromFile, ui);
    previewSheet(loadedRows, sheetCells, grid, ui, preview);
}

// An .xlsx or .ods read without an office; false when the office must read it (a cell only the
// office shows to the letter, or no zip inside), and nothing has changed then.
bool importDirectly(const QString &fileName, QList<QueryRow> &loadedRows, SheetCells &sheetCells,
                    StringGridModel &grid, const LanguageTable &lng, Interaction &ui, const SpreadsheetPreview &preview)
{
    if (!IsReadDirectly(fileName))
        return false;
    ui.processEvents();
    std::optional<SheetCells> sheet = whilePumping<std::optional<SheetCells>>(
        [&] { return ReadSheetDirectly(fileName, lng); }, lng.lngLoadFromFile, ui);
    if (!sheet)
        return false;
    sheetCells = std::move(*sheet);
    previewSheet(loadedRows, sheetCells, grid, ui, preview);
    return true;
}

// Whether LibreOffice answers; an office started early is waited for here, with the window alive.
bool libreOfficeAnswers(const LanguageTable &lng, Interaction &ui)
{
    return whilePumping<bool>([] { return IsLibreOfficeInstalled(); }, lng.lngLoadFromFile, ui);
}

}

void StartSpreadsheetImportEarly()
{
    // The import asks for Excel first where it is installed, else for LibreOffice; starting both
    // would keep an office the user may never need.
    if (!Automation::startInBackground(QStringLiteral("Excel.Application")))
        Automation::startInBackground(QStringLiteral("com.sun.star.ServiceManager"));
}

void LoadXLS(const QString &fileName, QList<QueryRow> &loadedRows, SheetCells &sheetCells,
             StringGridModel &grid, const QString &scratchFolder, const LanguageTable &lng,
             Interaction &ui, const SpreadsheetPreview &preview)
{
    if (importing)
        return;
    importing = true;
    const auto done = qScopeGuard([] { importing = false; });
    if (importDirectly(fileName, loadedRows, sheetCells, grid, lng, ui, preview))
        return;
    SpreadsheetApp app = SpreadsheetApp::Excel;
    if (!IsExcelInstalled()) {
        if (!libreOfficeAnswers(lng, ui)) {
            ui.showMyDialog(lng.lngWarning, lng.lngNeedExcel, DialogKind::Confirmation,
                            buttonBit(DialogButton::Yes) | buttonBit(DialogButton::No));
            return;
        }
        app = SpreadsheetApp::LibreOffice;
    }
    importSheet(app, fileName, loadedRows, sheetCells, grid, scratchFolder, lng, ui, preview);
}

void LoadODS(const QString &fileName, QList<QueryRow> &loadedRows, SheetCells &sheetCells,
             StringGridModel &grid, const QString &scratchFolder, const LanguageTable &lng,
             Interaction &ui, const SpreadsheetPreview &preview)
{
    if (importing)
        return;
    importing = true;
    const auto done = qScopeGuard([] { importing = false; });
    if (importDirectly(fileName, loadedRows, sheetCells, grid, lng, ui, preview))
        return;
    if (!libreOfficeAnswers(lng, ui)) {
        ui.showMyDialog(lng.lngWarning, lng.lngNeedLibreOffice, DialogKind::Confirmation,
                        buttonBit(DialogButton::OK));
        return;
    }
    importSheet(SpreadsheetApp::LibreOffice, fileName, loadedRows, sheetCells, grid, scratchFolder,
                lng, ui, preview);
}

void LoadCSV(const QString &fileName, QList<QueryRow> &loadedRows, StringGridModel &grid,
             const LanguageTable &lng, Interaction &ui)
{
    QList<QueryRow> rows = readCSVRows(fileName, lng, ui);
    loadedRows = std::move(rows);
    loadkg1(grid, loadedRows, ui);
}

void LoadTXT(const QString &fileName, QList<QueryRow> &loadedRows, StringGridModel &grid,
             const LanguageTable &lng, Interaction &ui)
{
    QList<QueryRow> rows = readTXTRows(fileName, lng, ui);
    loadedRows = std::move(rows);
    loadkg1(grid, loadedRows, ui);
}

bool LoadCertificateRows(const TConnect &c, const QString &code, StringGridModel &grid,
                         const QString &parentCode, const LanguageTable &lng, Interaction &ui)
{
    // Read everything first: an error of M.E.Doc half-way leaves the grid as it was.
    const std::optional<QList<QStringList>> rows = readCertificateRows(c, code, parentCode, lng, ui);
    if (!rows)
        return false;
    grid.clear();
    grid.appendRows(*rows);
    ui.processEvents();
    return true;
}

QList<OneC::InnRow> CertificateInnRows(const StringGridModel &grid)
{
    QList<OneC::InnRow> rows;
    for (int r = 0; r < grid.rowCount(); ++r)
        rows.append({grid.cell(r, 0), grid.cell(r, 1), grid.cell(r, 4)});
    return rows;
}
