#include "ui/CodeCellData.h"

#include "ui/LanguageTable.h"

#include <QColor>

QList<int> CodeCellRoles()
{
    return {CodeProblemRole, Qt::ForegroundRole, Qt::BackgroundRole, Qt::ToolTipRole};
}

QVariant CodeCellData(CodeColumn column, CodeProblem problem, int role, const LanguageTable &lang)
{
    if (role == CodeProblemRole)
        return int(problem);
    if (problem == CodeProblem::None)
        return {};
    switch (role) {
    case Qt::ForegroundRole:
        return QColor(190, 0, 0);
    case Qt::BackgroundRole:
        return QColor(255, 215, 215);
    case Qt::ToolTipRole:
        return CodeProblemHint(column, problem, lang);
    default:
        return {};
    }
}

QString CodeProblemHint(CodeColumn column, CodeProblem problem, const LanguageTable &lang)
{
    switch (problem) {
    case CodeProblem::None:
        return {};
    case CodeProblem::WrongLength:
        return column == CodeColumn::Inn ? lang.lngCodeWrongLengthInn : lang.lngCodeWrongLengthEdrpou;
    case CodeProblem::WrongCheckDigit:
        return lang.lngCodeWrongCheckDigit;
    }
    return {};
}
