#pragma once

#include "core/CodeCheck.h"
#include "shell/StringGridModel.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdio>

class Interaction;
struct LanguageTable;

// The check of a code cell as a model's roles, shared by every grid that lists codes: its
// CodeProblem as an int, and for a code in error red text on red paper with a hint saying why.
constexpr int CodeProblemRole = Qt::UserRole + 1;
// The roles CodeCellData answers (CodeProblemRole, foreground, background, tool tip).
QList<int> CodeCellRoles();
// Invalid for another role, and for the colours and the hint of a right code.
QVariant CodeCellData(CodeColumn column, CodeProblem problem, int role, const LanguageTable &lang);
// Why a code of the column is refused, from the language table; "" for no problem.
QString CodeProblemHint(CodeColumn column, CodeProblem problem, const LanguageTable &lang);

// The query grid: the code columns are checked by their check digits, and a cell in error
// shows red with a hint saying why. Texts stay as typed; nothing is refused.
class QueryGridModel : public StringGridModel
{
    Q_OBJECT

public:
    // CodeProblem of the cell, as an int.
    static constexpr int CodeProblemRole = ::CodeProblemRole;

    // lang gives the hints; it must outlive the model (it may be loaded later).
    QueryGridModel(const QStringList &columnTitles, const LanguageTable &lang,
                   QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

protected:
    QList<int> textRoles() const override;

private:
    const LanguageTable &m_lang;
};

// The check of one cell of a query grid; None outside the two code columns.
CodeProblem QueryCellProblem(const StringGridModel &grid, int row, int column);

// Why a code of the query grid's column is refused; "" for no problem.
QString CodeProblemHint(int column, CodeProblem problem, const LanguageTable &lang);

// The data rows (0-based) that hold at least one code in error.
QList<int> InvalidCodeRows(const StringGridModel &grid);

// One line per code in error: row number (from 1), column title, the text and why.
QStringList InvalidCodeReport(const StringGridModel &grid, const LanguageTable &lang);

// The report, one line each, in the local 8-bit encoding; false when the stream takes it not.
[[nodiscard]] bool WriteInvalidCodeReport(const StringGridModel &grid, const LanguageTable &lang, std::FILE *stream);

// Before a transfer: true when every code is right, else asks once, giving the number of rows
// in error, and is true only when the user answers Yes.
bool ConfirmInvalidCodes(const StringGridModel &grid, const LanguageTable &lang, Interaction &ui,
                         QObject *owner = nullptr);
