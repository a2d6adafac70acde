#include "shell/QueryGridModel.h"

#include "ui/Interaction.h"
#include "ui/LanguageTable.h"

namespace {

constexpr int EdrpouColumn = 0;
constexpr int InnColumn = 1;

} // namespace

QueryGridModel::QueryGridModel(const QStringList &columnTitles, const LanguageTable &lang,
                               QObject *parent)
    : StringGridModel(columnTitles, parent), m_lang(lang)
{
}

QVariant QueryGridModel::data(const QModelIndex &index, int role) const
{
    if (!CodeCellRoles().contains(role))
        return StringGridModel::data(index, role);
    if (!index.isValid())
        return {};
    const int column = index.column();
    return CodeCellData(column == InnColumn ? CodeColumn::Inn : CodeColumn::Edrpou,
                        QueryCellProblem(*this, index.row(), column), role, m_lang);
}

QList<int> QueryGridModel::textRoles() const
{
    return StringGridModel::textRoles() << CodeCellRoles();
}

CodeProblem QueryCellProblem(const StringGridModel &grid, int row, int column)
{
    if (column == EdrpouColumn)
        return CheckCode(CodeColumn::Edrpou, grid.cell(row, column));
    if (column == InnColumn)
        return CheckCode(CodeColumn::Inn, grid.cell(row, column));
    return CodeProblem::None;
}

QString CodeProblemHint(int column, CodeProblem problem, const LanguageTable &lang)
{
    return CodeProblemHint(column == InnColumn ? CodeColumn::Inn : CodeColumn::Edrpou, problem, lang);
}

QList<int> InvalidCodeRows(const StringGridModel &grid)
{
    QList<int> rows;
    for (int r = 0; r < grid.rowCount(); ++r)
        if (QueryCellProblem(grid, r, EdrpouColumn) != CodeProblem::None
            || QueryCellProblem(grid, r, InnColumn) != CodeProblem::None)
            rows.append(r);
    return rows;
}

QStringList InvalidCodeReport(const StringGridModel &grid, const LanguageTable &lang)
{
    QStringList lines;
    const QStringList titles = grid.columnTitles();
    for (int r = 0; r < grid.rowCount(); ++r) {
        for (int c : {EdrpouColumn, InnColumn}) {
            const CodeProblem problem = QueryCellProblem(grid, r, c);
            if (problem == CodeProblem::None)
                continue;
            lines.append(QStringLiteral("%1, %2 \"%3\": %4")
                             .arg(lang.lngRowNumber.arg(r + 1), titles.value(c), grid.cell(r, c),
                                  CodeProblemHint(c, problem, lang)));
        }
    }
    return lines;
}

bool WriteInvalidCodeReport(const StringGridModel &grid, const LanguageTable &lang, std::FILE *stream)
{
    const QStringList lines = InvalidCodeReport(grid, lang);
    if (lines.isEmpty())
        return true;
    const QByteArray text = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toLocal8Bit();
    return std::fwrite(text.constData(), 1, size_t(text.size()), stream) == size_t(text.size())
           && std::fflush(stream) == 0;
}

bool ConfirmInvalidCodes(const StringGridModel &grid, const LanguageTable &lang, Interaction &ui,
                         QObject *owner)
{
    const qsizetype invalid = InvalidCodeRows(grid).size();
    if (invalid == 0)
        return true;
    const QString text = lang.lngInvalidCodeRows.arg(invalid) + QStringLiteral("\r\n\r\n")
                         + lang.lngSendAnyway;
    return ui.showMyDialog(lang.lngWarning, text, DialogKind::Confirmation,
                           buttonBit(DialogButton::Yes) | buttonBit(DialogButton::No), owner)
           == DialogButton::Yes;
}
