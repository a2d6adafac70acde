#include "tablefiles/TableExport.h"

#include "platform/automation/Automation.h"
#include "platform/base/CodePage.h"
#include "platform/base/TamblinError.h"
#include "settings/DialogFolders.h"
#include "settings/IniFile.h"
#include "settings/SettingsTable.h"
#include "tablefiles/OfficeConstants.h"
#include "tablefiles/SpreadsheetImport.h"
#include "tablefiles/ScratchFiles.h"
#include "tablefiles/SpreadsheetSession.h"
#include "ui/LanguageTable.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>

void PrepareExportTable(ExportTable &table, const QAbstractItemModel &grid, const QList<int> &columnWidths)
{
    const int columns = grid.columnCount();
    table.cells.clear();
    table.widths.clear();
    QStringList header;
    for (int c = 0; c < columns; ++c) {
        header.append(grid.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
        table.widths.append(c < columnWidths.size() ? columnWidths.at(c) : 1);
    }
    table.cells.append(header);
    for (int r = 0; r < grid.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < columns; ++c)
            row.append(grid.data(grid.index(r, c), Qt::DisplayRole).toString());
        table.cells.append(row);
    }
    for (int c = columns - 1; c >= 0; --c)
        if (table.widths.at(c) == 0)
            DeleteGridColumn(table, c);
}

void DeleteGridColumn(ExportTable &table, int column)
{
    if (column < 0 || column >= table.columnCount())
        return;
    for (QStringList &row : table.cells)
        if (column < row.size())
            row.removeAt(column);
    table.widths.removeAt(column);
}

QList<ExportEntry> ExportFormats(bool excel, bool libreOffice)
{
    QList<ExportEntry> entries;
    if (excel || libreOffice)
        entries.append({ExportFormat::Xls, QStringLiteral("Microsoft Excel"), QStringLiteral("*.xls")});
    if (libreOffice)
        entries.append({ExportFormat::Ods, QStringLiteral("LibreOffice Calc"), QStringLiteral("*.ods")});
    if (excel || libreOffice)
        entries.append({ExportFormat::Xlsx, QStringLiteral("Microsoft Excel 2007"), QStringLiteral("*.xlsx")});
    entries.append({ExportFormat::CsvComma, QStringLiteral("формат CSV (,)"), QStringLiteral("*.csv")});
    entries.append({ExportFormat::CsvSemicolon, QStringLiteral("формат CSV (;)"), QStringLiteral("*.csv")});
    return entries;
}

QString ApplyExtensionRule(const QString &fileName, ExportFormat format)
{
    QString extension;
    switch (format) {
    case ExportFormat::Xls: extension = QStringLiteral(".xls"); break;
    case ExportFormat::Ods: extension = QStringLiteral(".ods"); break;
    case ExportFormat::Xlsx: extension = QStringLiteral(".xlsx"); break;
    case ExportFormat::CsvComma:
    case ExportFormat::CsvSemicolon: extension = QStringLiteral(".csv"); break;
    }
    return fileName.endsWith(extension, Qt::CaseSensitive) ? fileName : fileName + extension;
}

namespace {

void writeWhole(const QString &fileName, const QByteArray &data, const LanguageTable &lng)
{
    QSaveFile file(fileName);
    // Straight into the target when the folder allows no temporary file beside it would fail too.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw TamblinError(lng.lngCannotWriteFile + QDir::toNativeSeparators(fileName) + QStringLiteral("\n")
                           + file.errorString());
}


// The table's rows, every row as wide as the table.
QVariantList block(const ExportTable &table)
{
    QVariantList rows;
    rows.reserve(table.rowCount());
    for (const QStringList &row : table.cells) {
        QVariantList values;
        values.reserve(table.columnCount());
        for (int c = 0; c < table.columnCount(); ++c)
            values.append(c < row.size() ? row.at(c) : QString());
        rows.append(QVariant(values));
    }
    return rows;
}

void writeThroughLibreOffice(const ExportTable &table, const QString &work, ExportFormat format,
                             const LanguageTable &lng)
{
    OfficeSession office;
    if (!office.start())
        throw TamblinError(lng.lngNeedLibreOffice);
    const AutomationPtr doc = office.newSpreadsheet();
    const auto close = qScopeGuard([&] { office.close(doc); });
    const AutomationPtr sheet = doc->callObject(QStringLiteral("getSheets"))->callObject(QStringLiteral("getByIndex"), {0});
    const int right = 1 + table.columnCount() - 1;
    const int bottom = 2 + table.rowCount() - 1;
    // One call for all texts; texts stay texts (leading zeros, dates as written).
    const AutomationPtr range = sheet->callObject(QStringLiteral("getCellRangeByPosition"), {1, 2, right, bottom});
    // The bridge takes the rows as a sequence of sequences: an array of arrays.
    range->call(QStringLiteral("setDataArray"), {QVariant(block(table))});
    const AutomationPtr border = office.record(QStringLiteral("com.sun.star.table.BorderLine"));
    border->set(QStringLiteral("OuterLineWidth"), Calc::thinLineWidth);
    for (const char *side : {"TopBorder", "BottomBorder", "LeftBorder", "RightBorder"})
        range->set(QString::fromLatin1(side), Automation::fromObject(border));
    const AutomationPtr header = sheet->callObject(QStringLiteral("getCellRangeByPosition"), {1, 2, right, 2});
    header->set(QStringLiteral("CharWeight"), Calc::fontWeightBold);
    range->callObject(QStringLiteral("getColumns"))->set(QStringLiteral("OptimalWidth"), true);
    const char *filter = Calc::filterOds;
    if (format == ExportFormat::Xls)
        filter = Calc::filterXls;
    else if (format == ExportFormat::Xlsx)
        filter = Calc::filterXlsx;
    office.store(doc, work, QString::fromLatin1(filter));
}

void writeThroughExcel(const ExportTable &table, const QString &work, ExportFormat format, const LanguageTable &lng)
{
    const AutomationPtr excel = Automation::create(QStringLiteral("Excel.Application"));
    if (!excel)
        throw TamblinError(lng.lngNeedExcel);
    // An Excel kept for the session (started for the imports) stays running.
    const auto quit = qScopeGuard([&] {
        if (Automation::keptForSession(excel))
            return;
        try {
            excel->call(QStringLiteral("Quit"));
        } catch (const TamblinError &) {
        }
    });
    const AutomationPtr book = excel->getObject(QStringLiteral("WorkBooks"))->callObject(QStringLiteral("Add"));
    const auto close = qScopeGuard([&] {
        try {
            book->call(QStringLiteral("Close"), {false});
        } catch (const TamblinError &) {
        }
    });
    const AutomationPtr sheet = book->callObject(QStringLiteral("Worksheets"), {1});
    excel->set(QStringLiteral("ScreenUpdating"), false);
    {
        const auto restore = qScopeGuard([&] { excel->set(QStringLiteral("ScreenUpdating"), true); });
        const AutomationPtr topLeft = sheet->callObject(QStringLiteral("Cells"), {3, 2});
        const AutomationPtr bottomRight = topLeft->callObject(QStringLiteral("Offset"), {table.rowCount() - 1, table.columnCount() - 1});
        const AutomationPtr range = sheet->callObject(QStringLiteral("Range"), {Automation::fromObject(topLeft), Automation::fromObject(bottomRight)});
        // Text cells first: Excel turns a text that reads as a number into one, which drops a
        // code's leading zeros and shows a 12-digit INN in exponent form.
        range->set(QStringLiteral("NumberFormat"), QStringLiteral("@"));
        // Excel takes a range's values as one two-dimensional array.
        range->set(QStringLiteral("Value"), Automation::grid(block(table)));
        const AutomationPtr headerRow = range->callObject(QStringLiteral("Rows"), {1});
        headerRow->getObject(QStringLiteral("Font"))->set(QStringLiteral("Bold"), true);
        const AutomationPtr headerBorders = headerRow->getObject(QStringLiteral("Borders"));
        headerBorders->set(QStringLiteral("LineStyle"), Excel::xlContinuous);
        headerBorders->set(QStringLiteral("Weight"), Excel::xlMedium);
        if (table.rowCount() > 1) {
            const AutomationPtr body = excel->callObject(QStringLiteral("Intersect"),
                                                         {Automation::fromObject(range), range->call(QStringLiteral("Offset"), {1, 0})});
            const AutomationPtr bodyBorders = body->getObject(QStringLiteral("Borders"));
            bodyBorders->set(QStringLiteral("LineStyle"), Excel::xlContinuous);
            bodyBorders->set(QStringLiteral("Weight"), Excel::xlThin);
        }
        range->getObject(QStringLiteral("Columns"))->call(QStringLiteral("AutoFit"));
    }
    excel->set(QStringLiteral("DisplayAlerts"), false);
    const auto alerts = qScopeGuard([&] { excel->set(QStringLiteral("DisplayAlerts"), true); });
    // The content matches the chosen extension.
    book->call(QStringLiteral("SaveAs"), {QDir::toNativeSeparators(work),
                                          format == ExportFormat::Xlsx ? Excel::xlOpenXMLWorkbook : Excel::xlExcel8});
}

}

void SaveCSV(const ExportTable &table, const QString &fileName, const QString &separator,
             const LanguageTable &lng)
{
    QString text;
    for (const QStringList &row : table.cells) {
        for (int c = 0; c < table.columnCount(); ++c) {
            if (c < row.size())
                text += row.at(c);
            text += separator;
        }
        text += QStringLiteral("\r\n");
    }
    writeWhole(fileName, CodePage::fromUnicode(text), lng);
}

void SaveSpreadsheet(const ExportTable &table, const QString &fileName, ExportFormat format,
                     bool useExcel, const QString &scratchFolder, const LanguageTable &lng)
{
    // The application writes into the scratch folder; the file then replaces the target in one
    // step, so a failed write never leaves half a file behind.
    const QString suffix = format == ExportFormat::Xlsx ? QStringLiteral(".xlsx")
                           : format == ExportFormat::Ods ? QStringLiteral(".ods") : QStringLiteral(".xls");
    const QString work = ScratchFiles::newName(scratchFolder, QStringLiteral("export"), suffix);
    const auto remove = qScopeGuard([&] { QFile::remove(work); });
    if (useExcel && format != ExportFormat::Ods)
        writeThroughExcel(table, work, format, lng);
    else
        writeThroughLibreOffice(table, work, format, lng);
    writeWhole(fileName, ScratchFiles::read(work), lng);
}

void SaveTable(const QAbstractItemModel &grid, const QList<int> &columnWidths, ExportTable &table,
               const QString &programFolder, const QString &firm, const QString &scratchFolder,
               const LanguageTable &lng, const SaveDialog &dialog)
{
    const QString firmFile = settingsFilePath(programFolder, Keys::saveTableCurrentDir.file);
    const QString startFolder = dialogStartFolder(readSetting(IniFile(firmFile), Keys::saveTableCurrentDir, firm));

    const bool excel = IsExcelInstalled();
    const bool libreOffice = IsLibreOfficeInstalled();
    const QList<ExportEntry> entries = ExportFormats(excel, libreOffice);
    const std::optional<SaveChoice> choice = dialog(entries, startFolder);
    if (!choice || choice->fileName.isEmpty() || choice->entry < 1 || choice->entry > entries.size())
        return;

    PrepareExportTable(table, grid, columnWidths);
    const ExportFormat format = entries.at(choice->entry - 1).format;
    const QString fileName = ApplyExtensionRule(choice->fileName, format);
    switch (format) {
    case ExportFormat::CsvComma: SaveCSV(table, fileName, QStringLiteral(","), lng); break;
    case ExportFormat::CsvSemicolon: SaveCSV(table, fileName, QStringLiteral(";"), lng); break;
    default: SaveSpreadsheet(table, fileName, format, excel, scratchFolder, lng); break;
    }

    IniFile ini(firmFile);
    writeSetting(ini, Keys::saveTableCurrentDir,
                 QDir::toNativeSeparators(QFileInfo(fileName).absolutePath()) + QDir::separator(), firm);
    if (!ini.save())
        throw TamblinError(lng.lngCannotWriteFile + QDir::toNativeSeparators(firmFile));
}
