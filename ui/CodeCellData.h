#pragma once

#include "core/CodeCheck.h"

#include <QList>
#include <QString>
#include <QVariant>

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
