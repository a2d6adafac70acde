#include "sandbox/excel/ExcelObjects.h"

#include "platform/automation/Automation.h"
#include "platform/base/TamblinError.h"
#include "sandbox/excel/LinuxOffice.h"
#include "tablefiles/OfficeConstants.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <windows.h>

namespace ExcelStandIn {

namespace {

using Excel::xlCellTypeLastCell;
using Excel::xlCSV;
using Excel::xlExcel8;
using Excel::xlOpenXMLWorkbook;
using Excel::xlUnicodeText;

[[noreturn]] void excelError(const QString &message)
{
    throw TamblinError(message);
}

QString windowsName(const QString &name)
{
    return QDir::toNativeSeparators(QFileInfo(QDir::fromNativeSeparators(name)).absoluteFilePath());
}

}

struct Session
{
    QList<std::shared_ptr<WorkbookData>> books;
    std::shared_ptr<WorkbookData> activeBook;
    bool visible = false;
    bool displayAlerts = true;
    bool screenUpdating = true;
    std::function<void()> quit;
};

namespace {

QString hangingMember;

// Base of the model's objects: a member chosen for the test of a silent Excel never answers;
// the process ends twenty seconds into the call, as a hung Excel that the user ends, so that the
// client's abandoned call returns and nothing is left running.
class StandInObject : public AutomationDispatchObject
{
public:
    using AutomationDispatchObject::AutomationDispatchObject;

protected:
    void checkUsable(const QString &member) override
    {
        if (!hangingMember.isEmpty() && member.compare(hangingMember, Qt::CaseInsensitive) == 0) {
            Sleep(20000);
            ExitProcess(3);
        }
    }
};

class Range;

AutomationPtr makeRange(const std::shared_ptr<Session> &session, const std::shared_ptr<SheetData> &sheet, int top,
                        int left, int rows, int columns);

// A rectangle of cells of one sheet.
class Range final : public StandInObject
{
public:
    Range(std::shared_ptr<Session> session, std::shared_ptr<SheetData> sheet, int top, int left, int rows, int columns)
        : StandInObject(QStringLiteral("Range")), m_session(std::move(session)), m_sheet(std::move(sheet)),
          m_top(top), m_left(left), m_rows(rows), m_columns(columns)
    {
        const auto value = [this] { return valueOf(); };
        const auto setValue = [this](const QVariant &v) { assign(v); };
        addProperty(QStringLiteral("Value"), value, setValue);
        addProperty(QStringLiteral("Value2"), value, setValue);
        addProperty(QStringLiteral("Text"), [this] { return QVariant(Automation::toText(m_sheet->value(m_top, m_left))); });
        addProperty(QStringLiteral("NumberFormat"), [this] { return QVariant(m_sheet->numberFormat(m_top, m_left)); },
                    [this](const QVariant &v) {
                        const QString format = Automation::toText(v);
                        for (int r = 0; r < m_rows; ++r)
                            for (int c = 0; c < m_columns; ++c)
                                m_sheet->formats[{m_top + r, m_left + c}] = format;
                    });
        addProperty(QStringLiteral("Row"), [this] { return QVariant(m_top); });
        addProperty(QStringLiteral("Column"), [this] { return QVariant(m_left); });
        addProperty(QStringLiteral("Count"), [this] { return QVariant(qlonglong(m_rows) * m_columns); });
        addProperty(QStringLiteral("Address"), [this] {
            QString a = QStringLiteral("$%1$%2").arg(columnLetters(m_left)).arg(m_top);
            if (m_rows > 1 || m_columns > 1)
                a += QStringLiteral(":$%1$%2").arg(columnLetters(m_left + m_columns - 1)).arg(m_top + m_rows - 1);
            return QVariant(a);
        });
        addMethod(QStringLiteral("Offset"), 0, 2, [this](const QVariantList &args) {
            const int dr = optionalInt(QStringLiteral("Offset"), args, 0, 0);
            const int dc = optionalInt(QStringLiteral("Offset"), args, 1, 0);
            return sub(m_top + dr, m_left + dc, m_rows, m_columns);
        });
        const auto item = [this](const QVariantList &args) {
            const int r = intArg(QStringLiteral("Cells"), args, 0);
            const int c = args.size() > 1 ? intArg(QStringLiteral("Cells"), args, 1) : 1;
            return sub(m_top + r - 1, m_left + c - 1, 1, 1);
        };
        addMethod(QStringLiteral("Cells"), 0, 2, [this, item](const QVariantList &args) {
            return args.isEmpty() ? sub(m_top, m_left, m_rows, m_columns) : item(args);
        });
        addMethod(QStringLiteral("Item"), 1, 2, item);
        addMethod(QStringLiteral("Rows"), 0, 1, [this](const QVariantList &args) {
            if (args.isEmpty())
                return sub(m_top, m_left, m_rows, m_columns);
            return sub(m_top + intArg(QStringLiteral("Rows"), args, 0) - 1, m_left, 1, m_columns);
        });
        addMethod(QStringLiteral("Columns"), 0, 1, [this](const QVariantList &args) {
            if (args.isEmpty())
                return sub(m_top, m_left, m_rows, m_columns);
            return sub(m_top, m_left + intArg(QStringLiteral("Columns"), args, 0) - 1, m_rows, 1);
        });
        addMethod(QStringLiteral("SpecialCells"), 1, 2, [this](const QVariantList &args) {
            if (intArg(QStringLiteral("SpecialCells"), args, 0) != xlCellTypeLastCell)
                excelError(QStringLiteral("No cells were found."));
            const auto [row, column] = m_sheet->lastCell();
            return sub(qMax(1, row), qMax(1, column), 1, 1);
        });
        addMethod(QStringLiteral("AutoFit"), 0, 0, [](const QVariantList &) { return QVariant(true); });
        addMethod(QStringLiteral("Select"), 0, 0, [](const QVariantList &) { return QVariant(true); });
        addProperty(QStringLiteral("Font"), [this] { return format(QStringLiteral("Font"), {QStringLiteral("Bold"),
                                                                  QStringLiteral("Italic"), QStringLiteral("Name"), QStringLiteral("Size")}); });
        addProperty(QStringLiteral("Borders"), [this] { return format(QStringLiteral("Borders"), {QStringLiteral("LineStyle"),
                                                                     QStringLiteral("Weight"), QStringLiteral("ColorIndex")}); });
    }

    const std::shared_ptr<SheetData> &sheet() const { return m_sheet; }
    int top() const { return m_top; }
    int left() const { return m_left; }
    int rows() const { return m_rows; }
    int columns() const { return m_columns; }

private:
    static int optionalInt(const QString &member, const QVariantList &args, int index, int fallback)
    {
        if (index >= args.size() || Automation::isOmitted(args.at(index)))
            return fallback;
        return intArg(member, args, index);
    }

    QVariant sub(int top, int left, int rows, int columns) const
    {
        if (top < 1 || left < 1 || rows < 1 || columns < 1)
            excelError(QStringLiteral("Application-defined or object-defined error."));
        return Automation::fromObject(makeRange(m_session, m_sheet, top, left, rows, columns));
    }

    // A single cell gives its value; more give rows of values, as one two-dimensional array.
    QVariant valueOf() const
    {
        if (m_rows == 1 && m_columns == 1)
            return m_sheet->value(m_top, m_left);
        QVariantList rows;
        for (int r = 0; r < m_rows; ++r) {
            QVariantList row;
            for (int c = 0; c < m_columns; ++c)
                row.append(m_sheet->value(m_top + r, m_left + c));
            rows.append(QVariant(row));
        }
        return Automation::grid(rows);
    }

    static bool isList(const QVariant &v)
    {
        return v.metaType().id() == QMetaType::QVariantList || v.metaType().id() == QMetaType::QStringList;
    }

    // A two-dimensional array fills the range from its top left; cells beyond the array get
    // #N/A, as in Excel. A one-dimensional array is one row. One value goes into every cell.
    void assign(const QVariant &value)
    {
        QVariantList rows;
        if (Automation::isGrid(value)) {
            rows = Automation::gridRows(value);
        } else if (isList(value)) {
            const QVariantList items = value.toList();
            for (const QVariant &item : items) {
                if (isList(item) || Automation::isGrid(item))
                    excelError(QStringLiteral("Range.Value: Type mismatch (an array of arrays is no block of cells)."));
            }
            rows = {QVariant(items)};
        } else {
            if (Automation::toObject(value))
                excelError(QStringLiteral("Range.Value: Type mismatch (an object)."));
            for (int r = 0; r < m_rows; ++r)
                for (int c = 0; c < m_columns; ++c)
                    m_sheet->assignValue(m_top + r, m_left + c, value);
            return;
        }
        for (int r = 0; r < m_rows; ++r) {
            const QVariantList row = r < rows.size() ? rows.at(r).toList() : QVariantList();
            for (int c = 0; c < m_columns; ++c) {
                if (r < rows.size() && c < row.size()) {
                    if (Automation::toObject(row.at(c)) || isList(row.at(c)))
                        excelError(QStringLiteral("Range.Value: Type mismatch (row %1, column %2).").arg(r + 1).arg(c + 1));
                    m_sheet->assignValue(m_top + r, m_left + c, row.at(c));
                } else {
                    m_sheet->setValue(m_top + r, m_left + c, QStringLiteral("#N/A"));
                }
            }
        }
    }

    // Formatting objects keep what they are given; the stand-in's files carry no formatting.
    QVariant format(const QString &type, const QStringList &properties) const
    {
        class Format final : public AutomationDispatchObject
        {
        public:
            Format(const QString &type, const QStringList &properties) : AutomationDispatchObject(type)
            {
                for (const QString &p : properties)
                    addProperty(p, [this, p] { return m_values.value(p.toLower()); },
                                [this, p](const QVariant &v) { m_values.insert(p.toLower(), v); });
            }

        private:
            QHash<QString, QVariant> m_values;
        };
        return Automation::fromObject(std::make_shared<Format>(type, properties));
    }

    std::shared_ptr<Session> m_session;
    std::shared_ptr<SheetData> m_sheet;
    int m_top;
    int m_left;
    int m_rows;
    int m_columns;
};

AutomationPtr makeRange(const std::shared_ptr<Session> &session, const std::shared_ptr<SheetData> &sheet, int top,
                        int left, int rows, int columns)
{
    return std::make_shared<Range>(session, sheet, top, left, rows, columns);
}

const Range &rangeArg(const QString &member, const QVariantList &args, int index)
{
    const auto *range = dynamic_cast<const Range *>(Automation::toObject(args.value(index)).get());
    if (!range)
        excelError(QStringLiteral("%1: Type mismatch (argument %2 is no range).").arg(member).arg(index + 1));
    return *range;
}

class Worksheet final : public StandInObject
{
public:
    Worksheet(std::shared_ptr<Session> session, std::shared_ptr<WorkbookData> book, int index)
        : StandInObject(QStringLiteral("Worksheet")), m_session(std::move(session)), m_book(std::move(book)),
          m_index(index)
    {
        const std::shared_ptr<SheetData> sheet = m_book->sheets.at(index);
        addProperty(QStringLiteral("Name"), [sheet] { return QVariant(sheet->name); },
                    [sheet](const QVariant &v) { sheet->name = Automation::toText(v); });
        addProperty(QStringLiteral("Index"), [this] { return QVariant(m_index + 1); });
        addMethod(QStringLiteral("Cells"), 0, 2, [this, sheet](const QVariantList &args) {
            if (args.isEmpty())
                return Automation::fromObject(makeRange(m_session, sheet, 1, 1, 1048576, 16384));
            const int r = intArg(QStringLiteral("Cells"), args, 0);
            const int c = args.size() > 1 ? intArg(QStringLiteral("Cells"), args, 1) : 1;
            if (r < 1 || c < 1)
                excelError(QStringLiteral("Application-defined or object-defined error."));
            return Automation::fromObject(makeRange(m_session, sheet, r, c, 1, 1));
        });
        addMethod(QStringLiteral("Range"), 1, 2, [this, sheet](const QVariantList &args) {
            int top = 0, left = 0, bottom = 0, right = 0;
            if (Automation::toObject(args.at(0))) {
                const Range &a = rangeArg(QStringLiteral("Range"), args, 0);
                const Range &b = args.size() > 1 ? rangeArg(QStringLiteral("Range"), args, 1) : a;
                if (a.sheet() != sheet || b.sheet() != sheet)
                    excelError(QStringLiteral("Method 'Range' of object '_Worksheet' failed."));
                top = qMin(a.top(), b.top());
                left = qMin(a.left(), b.left());
                bottom = qMax(a.top() + a.rows() - 1, b.top() + b.rows() - 1);
                right = qMax(a.left() + a.columns() - 1, b.left() + b.columns() - 1);
            } else {
                const QStringList parts = textArg(QStringLiteral("Range"), args, 0).split(QLatin1Char(':'));
                if (parts.size() > 2 || !parseCell(parts.first(), top, left)
                    || !parseCell(parts.last(), bottom, right))
                    excelError(QStringLiteral("Method 'Range' of object '_Worksheet' failed."));
                if (args.size() > 1) {
                    int r = 0, c = 0;
                    if (!parseCell(textArg(QStringLiteral("Range"), args, 1), r, c))
                        excelError(QStringLiteral("Method 'Range' of object '_Worksheet' failed."));
                    bottom = qMax(bottom, r);
                    right = qMax(right, c);
                }
                std::tie(top, bottom) = std::pair(qMin(top, bottom), qMax(top, bottom));
                std::tie(left, right) = std::pair(qMin(left, right), qMax(left, right));
            }
            return Automation::fromObject(makeRange(m_session, sheet, top, left, bottom - top + 1, right - left + 1));
        });
        addProperty(QStringLiteral("UsedRange"), [this, sheet] {
            const auto [firstRow, firstColumn] = sheet->firstCell();
            const auto [lastRow, lastColumn] = sheet->lastCell();
            return Automation::fromObject(makeRange(m_session, sheet, firstRow, firstColumn,
                                                    qMax(1, lastRow - firstRow + 1), qMax(1, lastColumn - firstColumn + 1)));
        });
        addMethod(QStringLiteral("Activate"), 0, 0, [this](const QVariantList &) {
            m_book->active = m_index;
            m_session->activeBook = m_book;
            return QVariant();
        });
    }

private:
    std::shared_ptr<Session> m_session;
    std::shared_ptr<WorkbookData> m_book;
    int m_index;
};

QVariant sheetOf(const std::shared_ptr<Session> &session, const std::shared_ptr<WorkbookData> &book, const QVariant &which)
{
    int index = -1;
    bool number = false;
    const int n = Automation::toText(which).toInt(&number);
    if (number) {
        index = n - 1;
    } else {
        for (int i = 0; i < book->sheets.size(); ++i)
            if (book->sheets.at(i)->name.compare(Automation::toText(which), Qt::CaseInsensitive) == 0)
                index = i;
    }
    if (index < 0 || index >= book->sheets.size())
        excelError(QStringLiteral("Subscript out of range."));
    return Automation::fromObject(std::make_shared<Worksheet>(session, book, index));
}

class Sheets final : public StandInObject
{
public:
    Sheets(std::shared_ptr<Session> session, std::shared_ptr<WorkbookData> book)
        : StandInObject(QStringLiteral("Sheets"))
    {
        addProperty(QStringLiteral("Count"), [book] { return QVariant(int(book->sheets.size())); });
        addMethod(QStringLiteral("Item"), 1, 1, [session, book](const QVariantList &args) { return sheetOf(session, book, args.at(0)); });
    }
};

// Excel's own file formats and Unicode text; the spreadsheet formats go through LibreOffice.
void saveBook(const Session &session, WorkbookData &book, const QString &fileName, int format)
{
    QString target;
    switch (format) {
    case xlUnicodeText:
    case xlCSV:
        break;
    case xlOpenXMLWorkbook: target = QStringLiteral("xlsx:Calc MS Excel 2007 XML"); break;
    case xlExcel8: target = QStringLiteral("xls:MS Excel 97"); break;
    default:
        excelError(QStringLiteral("SaveAs method of Workbook class failed: %1 is no file format Excel can save.").arg(format));
    }
    const QString name = windowsName(fileName);
    const QFileInfo info(name);
    if (!QFileInfo(info.absolutePath()).isDir())
        excelError(QStringLiteral("Microsoft Excel cannot access '%1': the folder does not exist.").arg(name));
    if (info.exists()) {
        if (session.displayAlerts)
            excelError(QStringLiteral("A file named '%1' already exists in this location; it was not replaced.").arg(name));
        const DWORD attributes = GetFileAttributesW(reinterpret_cast<LPCWSTR>(name.utf16()));
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
            excelError(QStringLiteral("Microsoft Excel cannot access the file '%1': it is read-only.").arg(name));
    }
    const std::shared_ptr<SheetData> sheet = book.sheets.at(book.active);
    const QList<QStringList> texts = sheet->texts();
    const int columns = sheet->lastCell().second;
    QByteArray bytes;
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/tamblin-excel-XXXXXX"));
    if (!work.isValid())
        excelError(QStringLiteral("Microsoft Excel cannot make its work folder in %1.").arg(QDir::tempPath()));
    if (format == xlUnicodeText) {
        bytes = unicodeText(texts, columns);
    } else if (format == xlCSV) {
        bytes = quotedCsv(texts, columns);
    } else {
        // Texts stay texts (quoted fields are taken as text) and numbers numbers, as the cells
        // hold them.
        const QString csv = work.filePath(info.completeBaseName() + QStringLiteral(".csv"));
        QFile out(csv);
        if (!out.open(QIODevice::WriteOnly) || out.write(typedCsv(*sheet)) < 0 || !out.flush())
            excelError(QStringLiteral("Microsoft Excel cannot write its work file %1.").arg(csv));
        out.close();
        const QString outFolder = work.filePath(QStringLiteral("out"));
        QDir().mkpath(outFolder);
        const QString made = LinuxOffice::convert(csv, target, outFolder, QStringLiteral("CSV:44,34,76,1,,1033,true,false"));
        QFile in(made);
        if (!in.open(QIODevice::ReadOnly))
            excelError(QStringLiteral("Microsoft Excel cannot read its work file %1.").arg(made));
        bytes = in.readAll();
    }
    const QString part = work.filePath(QStringLiteral("saved"));
    QFile file(part);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        excelError(QStringLiteral("Microsoft Excel cannot write its work file %1.").arg(part));
    file.close();
    if (!MoveFileExW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(part).utf16()),
                     reinterpret_cast<LPCWSTR>(name.utf16()), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED))
        excelError(QStringLiteral("Microsoft Excel cannot access the file '%1' (error %2).").arg(name).arg(GetLastError()));
    book.fullName = name;
    book.name = info.fileName();
}

class Workbook final : public StandInObject
{
public:
    Workbook(std::shared_ptr<Session> session, std::shared_ptr<WorkbookData> book)
        : StandInObject(QStringLiteral("Workbook"))
    {
        const auto sheets = [session, book](const QVariantList &args) {
            if (args.isEmpty())
                return Automation::fromObject(std::make_shared<Sheets>(session, book));
            return sheetOf(session, book, args.at(0));
        };
        addMethod(QStringLiteral("Worksheets"), 0, 1, sheets);
        addMethod(QStringLiteral("Sheets"), 0, 1, sheets);
        addProperty(QStringLiteral("ActiveSheet"), [session, book] { return sheetOf(session, book, book->active + 1); });
        addProperty(QStringLiteral("Name"), [book] { return QVariant(book->name); });
        addProperty(QStringLiteral("FullName"), [book] { return QVariant(book->fullName.isEmpty() ? book->name : book->fullName); });
        addMethod(QStringLiteral("SaveAs"), 1, 12, [session, book](const QVariantList &args) {
            const int format = args.size() > 1 && !Automation::isOmitted(args.at(1)) ? intArg(QStringLiteral("SaveAs"), args, 1)
                                                                                      : xlOpenXMLWorkbook;
            saveBook(*session, *book, textArg(QStringLiteral("SaveAs"), args, 0), format);
            return QVariant();
        });
        addMethod(QStringLiteral("Close"), 0, 3, [session, book](const QVariantList &) {
            session->books.removeAll(book);
            if (session->activeBook == book)
                session->activeBook = session->books.isEmpty() ? nullptr : session->books.constLast();
            return QVariant();
        });
    }
};

std::shared_ptr<WorkbookData> newBook(Session &session, const QString &name)
{
    auto book = std::make_shared<WorkbookData>();
    auto sheet = std::make_shared<SheetData>();
    sheet->name = QStringLiteral("Sheet1");
    book->sheets.append(sheet);
    book->name = name;
    session.books.append(book);
    session.activeBook = book;
    return book;
}

// The first sheet's texts as LibreOffice shows them, through a CSV of its own.
std::shared_ptr<WorkbookData> openBook(Session &session, const QString &fileName)
{
    const QString name = windowsName(fileName);
    if (!QFileInfo(name).isFile())
        excelError(QStringLiteral("'%1' could not be found. Check the spelling of the file name and the folder.").arg(name));
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/tamblin-excel-XXXXXX"));
    if (!work.isValid())
        excelError(QStringLiteral("Microsoft Excel cannot make its work folder in %1.").arg(QDir::tempPath()));
    QString made;
    try {
        made = LinuxOffice::convert(name, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true"),
                                    work.path(), QString());
    } catch (const TamblinError &e) {
        excelError(QStringLiteral("Microsoft Excel cannot open the file '%1': the format or the extension is not "
                                  "valid.\n%2").arg(name, e.message()));
    }
    QFile csv(made);
    if (!csv.open(QIODevice::ReadOnly))
        excelError(QStringLiteral("Microsoft Excel cannot read its work file %1.").arg(made));
    const QList<QStringList> rows = readCsv(QString::fromUtf8(csv.readAll()));
    const std::shared_ptr<WorkbookData> book = newBook(session, QFileInfo(name).fileName());
    book->fullName = name;
    book->sheets.first()->name = QFileInfo(name).completeBaseName();
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c)
            book->sheets.first()->setValue(r + 1, c + 1, rows.at(r).at(c));
    return book;
}

class Workbooks final : public StandInObject
{
public:
    explicit Workbooks(std::shared_ptr<Session> session) : StandInObject(QStringLiteral("Workbooks"))
    {
        addMethod(QStringLiteral("Add"), 0, 1, [session](const QVariantList &) {
            int n = 1;
            for (const auto &b : std::as_const(session->books))
                n += b->fullName.isEmpty() ? 1 : 0;
            return Automation::fromObject(std::make_shared<Workbook>(session, newBook(*session, QStringLiteral("Book%1").arg(n))));
        });
        addMethod(QStringLiteral("Open"), 1, 15, [session](const QVariantList &args) {
            return Automation::fromObject(std::make_shared<Workbook>(session, openBook(*session, textArg(QStringLiteral("Open"), args, 0))));
        });
        addProperty(QStringLiteral("Count"), [session] { return QVariant(int(session->books.size())); });
        addMethod(QStringLiteral("Item"), 1, 1, [session](const QVariantList &args) {
            const int i = intArg(QStringLiteral("Item"), args, 0);
            if (i < 1 || i > session->books.size())
                excelError(QStringLiteral("Subscript out of range."));
            return Automation::fromObject(std::make_shared<Workbook>(session, session->books.at(i - 1)));
        });
    }
};

class Application final : public StandInObject
{
public:
    explicit Application(std::shared_ptr<Session> session) : StandInObject(QStringLiteral("Application"))
    {
        const auto flag = [this](const QString &name, bool Session::*field) {
            auto s = m_session;
            addProperty(name, [s, field] { return QVariant(s.get()->*field); },
                        [s, field](const QVariant &v) { s.get()->*field = Automation::toText(v) == QLatin1String("True"); });
        };
        m_session = std::move(session);
        flag(QStringLiteral("Visible"), &Session::visible);
        flag(QStringLiteral("DisplayAlerts"), &Session::displayAlerts);
        flag(QStringLiteral("ScreenUpdating"), &Session::screenUpdating);
        const auto s = m_session;
        addProperty(QStringLiteral("Name"), [] { return QVariant(QStringLiteral("Microsoft Excel")); });
        addProperty(QStringLiteral("Workbooks"), [s] { return Automation::fromObject(std::make_shared<Workbooks>(s)); });
        addProperty(QStringLiteral("ActiveWorkbook"), [s] {
            return s->activeBook ? Automation::fromObject(std::make_shared<Workbook>(s, s->activeBook)) : QVariant();
        });
        addProperty(QStringLiteral("ActiveSheet"), [s] {
            return s->activeBook ? sheetOf(s, s->activeBook, s->activeBook->active + 1) : QVariant();
        });
        addMethod(QStringLiteral("Worksheets"), 0, 1, [s](const QVariantList &args) {
            if (!s->activeBook)
                excelError(QStringLiteral("Application.Worksheets: there is no open workbook."));
            if (args.isEmpty())
                return Automation::fromObject(std::make_shared<Sheets>(s, s->activeBook));
            return sheetOf(s, s->activeBook, args.at(0));
        });
        addMethod(QStringLiteral("Intersect"), 2, 30, [s](const QVariantList &args) {
            const Range &first = rangeArg(QStringLiteral("Intersect"), args, 0);
            int top = first.top(), left = first.left();
            int bottom = top + first.rows() - 1, right = left + first.columns() - 1;
            for (int i = 1; i < args.size(); ++i) {
                const Range &r = rangeArg(QStringLiteral("Intersect"), args, i);
                if (r.sheet() != first.sheet())
                    excelError(QStringLiteral("Method 'Intersect' of object '_Application' failed."));
                top = qMax(top, r.top());
                left = qMax(left, r.left());
                bottom = qMin(bottom, r.top() + r.rows() - 1);
                right = qMin(right, r.left() + r.columns() - 1);
            }
            if (top > bottom || left > right)
                return QVariant(); // Nothing
            return Automation::fromObject(makeRange(s, first.sheet(), top, left, bottom - top + 1, right - left + 1));
        });
        addMethod(QStringLiteral("Quit"), 0, 0, [s](const QVariantList &) {
            s->books.clear();
            s->activeBook.reset();
            if (s->quit)
                s->quit();
            return QVariant();
        });
    }

private:
    std::shared_ptr<Session> m_session;
};

}

void setHangingMember(const QString &member)
{
    hangingMember = member;
}

AutomationPtr newApplication(std::function<void()> quit)
{
    auto session = std::make_shared<Session>();
    session->quit = std::move(quit);
    return std::make_shared<Application>(session);
}

}
