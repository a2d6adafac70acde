#pragma once

#include "core/SelectDokum.h"

#include <QList>
#include <QString>
#include <QStringList>

struct LanguageTable;
struct TConnect;

// The VBScript texts through which the program talks to 1C:Enterprise. Lines are kept as
// Unicode text; the script host seam converts them to the system code page where it writes a
// file, and hands them on as UTF-16 where it talks to the Script Control.
namespace OneC {

enum class Family { None, V77, V8 };

// Family of a Typ_1C value, compared byte for byte with the eleven connection kinds.
Family familyOf(const QString &typ1C);
bool Is1C77(const QString &typ1C);
bool Is1C8(const QString &typ1C);

// The ProgID the connection lines of a kind create; empty for a value that names no kind.
QString progIdOf(const QString &typ1C);

// Text placed inside a script string literal: double quotes doubled. A value holding a line
// break or another control character could end its script line and run the rest as code, so it
// is refused with a TamblinError naming `what` (a setting or a grid row).
QString scriptString(const QString &value, const QString &what, const LanguageTable &lng);

// Appends line 1 and line 2 of the firm's kind to lines; nothing for a value that names no kind.
void AddConnect1C(QStringList &lines, const TConnect &firm, const LanguageTable &lng);
// The connection lines as one text, each line ended by CR LF.
QString GetConnect1C(const TConnect &firm, const LanguageTable &lng);
// Appends the three lines that open base_temp.txt in workFolder (as the script host sees the
// folder) to lines.
void AddFileHeader1C(QStringList &lines, const QString &workFolder, const LanguageTable &lng);

// The ten document kinds of the selection window, in list order (five outgoing, five incoming).
constexpr int DocumentKindCount = 10;
// Index of the kind whose language-table text equals kindText exactly; -1 when none does.
int documentKindIndex(const QString &kindText, const LanguageTable &lng);

// The end date of an 8.x selection: one day after endDate (dd.MM.yyyy); empty when endDate is
// not a complete date.
QString shiftEndDate(const QString &endDate);

// Lines of the Square function for the firm's kind and document kind (kindIndex -1: no
// object or selection line). For 8.x kinds the dates are written into the selection lines
// (endDate already shifted); 7.7 scripts take them as arguments of Square.
QStringList selectScriptLines(const TConnect &firm, int kindIndex, const QString &startDate,
                              const QString &endDate, const LanguageTable &lng);
// The script as the Script Control takes it: lines joined by CR LF, no line end after the last.
QString joinSelectScript(const QStringList &lines);

// Rows of the Square result: records separated by line ends, fields by "#Delim#NL". Lines with
// fewer than four fields are skipped.
TSelectDokum decodeRecords(const QString &result);

// One row of the certificates grid as the INN write reads it.
struct InnRow
{
    QString edrpou;
    QString inn;
    QString dateTo;
};
// The INN written for a row: empty when the INN is "0" or "Дата по" is filled.
QString innValue(const InnRow &row);

// Lines of FOREXEMPL.vbs: result-file header, connection, one block per row (numbered from 1),
// the outcome lines. Beyond the outcome line the script writes how many rows it wrote.
QStringList postInnScriptLines(const TConnect &firm, const QString &workFolder,
                               const QList<InnRow> &rows, const LanguageTable &lng);

// Outcome line of base_temp.txt written when the connection worked.
inline constexpr char16_t OutcomeDone[] = u"Передан";

} // namespace OneC
