#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <map>
#include <optional>
#include <memory>
#include <utility>

// The cells of one worksheet: values by (row, column), both from 1; an empty value is no cell.
struct SheetData
{
    QString name;
    std::map<std::pair<int, int>, QVariant> cells;
    // Number formats set through a range; a cell without one is General.
    std::map<std::pair<int, int>, QString> formats;

    QVariant value(int row, int column) const;
    void setValue(int row, int column, const QVariant &value);
    QString numberFormat(int row, int column) const;
    // A value assigned as Excel takes it: a text that reads as a number becomes that number,
    // unless the cell's format is text ("@").
    void assignValue(int row, int column, const QVariant &value);
    // The last row and the last column that hold a value (0, 0 for an empty sheet), and the first.
    std::pair<int, int> lastCell() const;
    std::pair<int, int> firstCell() const;
    // The cells from A1 to the last cell as the sheet shows them (texts), row by row.
    QList<QStringList> texts() const;
};

// A workbook: its sheets, the active one and where it came from.
struct WorkbookData
{
    QList<std::shared_ptr<SheetData>> sheets;
    int active = 0;
    QString fullName; // Windows name of the file, empty for a new workbook
    QString name;
};

// Excel's cell addresses: "B3" is (3, 2); "$B$3" the same.
bool parseCell(const QString &text, int &row, int &column);
QString columnLetters(int column);

// Excel's Unicode text: UTF-16LE with its mark, tab between fields, CR LF after each row; a field
// holding a tab, a quote or a line break is quoted with its quotes doubled.
QByteArray unicodeText(const QList<QStringList> &rows, int columns);
// Comma-separated UTF-8 with every field quoted, for LibreOffice's import filter.
QByteArray quotedCsv(const QList<QStringList> &rows, int columns);
// The sheet as comma-separated UTF-8 for LibreOffice's import with quoted fields taken as text:
// numbers unquoted, every other value quoted.
QByteArray typedCsv(const SheetData &sheet);
// The number Excel reads in a typed text (digits with an optional sign and decimal part);
// nothing when it reads none.
std::optional<double> numberInText(const QString &text);
// The records of a comma-separated UTF-8 text as LibreOffice writes it.
QList<QStringList> readCsv(const QString &text);
