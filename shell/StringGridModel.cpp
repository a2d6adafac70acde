#include "shell/StringGridModel.h"

namespace {
constexpr int DefaultColumns = 5;
}

StringGridModel::StringGridModel(const QStringList &columnTitles, QObject *parent)
    : QAbstractTableModel(parent), m_titles(columnTitles)
{
    if (m_titles.isEmpty())
        m_titles = QStringList(DefaultColumns, QString());
}

int StringGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int StringGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_titles.size());
}

QVariant StringGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return cell(index.row(), index.column());
}

bool StringGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.row() >= m_rows.size()
        || index.column() >= m_titles.size())
        return false;
    setCell(index.row(), index.column(), value.toString());
    return true;
}

Qt::ItemFlags StringGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (m_editable)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant StringGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= m_titles.size())
            return {};
        if (role == Qt::DisplayRole)
            return m_titles.at(section);
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        return {};
    }
    // Data rows are numbered from 1, as under the title row of the grid they stand for.
    if (role == Qt::DisplayRole && section >= 0 && section < m_rows.size())
        return section + 1;
    return {};
}

void StringGridModel::setColumnTitles(const QStringList &titles)
{
    for (qsizetype i = 0; i < m_titles.size(); ++i)
        m_titles[i] = titles.value(i);
    emit headerDataChanged(Qt::Horizontal, 0, int(m_titles.size()) - 1);
}

void StringGridModel::setEditable(bool editable)
{
    m_editable = editable;
}

QString StringGridModel::cell(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_titles.size())
        return {};
    return m_rows.at(row).at(column);
}

void StringGridModel::setCell(int row, int column, const QString &text)
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_titles.size())
        return;
    QString &target = m_rows[row][column];
    if (target == text)
        return;
    target = text;
    const QModelIndex at = index(row, column);
    emit dataChanged(at, at, textRoles());
}

void StringGridModel::setRowCountKeeping(int dataRows)
{
    dataRows = qMax(0, dataRows);
    const int now = int(m_rows.size());
    if (dataRows > now) {
        beginInsertRows({}, now, dataRows - 1);
        m_rows.reserve(dataRows);
        const QStringList empty(m_titles.size(), QString());
        for (int i = now; i < dataRows; ++i)
            m_rows.append(empty);
        endInsertRows();
    } else if (dataRows < now) {
        beginRemoveRows({}, dataRows, now - 1);
        m_rows.remove(dataRows, now - dataRows);
        endRemoveRows();
    }
}

void StringGridModel::appendRows(const QList<QStringList> &rows)
{
    if (rows.isEmpty())
        return;
    const int now = int(m_rows.size());
    beginInsertRows({}, now, now + int(rows.size()) - 1);
    m_rows.reserve(now + rows.size());
    for (const QStringList &row : rows)
        m_rows.append(fitted(row));
    endInsertRows();
}

void StringGridModel::removeRowCopyingUp(int row)
{
    const int now = int(m_rows.size());
    if (row < 0 || row >= now)
        return;
    // Copy up first, then drop the last row: views see exactly those two steps.
    if (row < now - 1) {
        for (int i = row; i < now - 1; ++i)
            m_rows[i] = m_rows.at(i + 1);
        emit dataChanged(index(row, 0), index(now - 2, int(m_titles.size()) - 1),
                         textRoles());
    }
    beginRemoveRows({}, now - 1, now - 1);
    m_rows.removeLast();
    endRemoveRows();
}

void StringGridModel::clear()
{
    if (m_rows.isEmpty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

QStringList StringGridModel::fitted(QStringList row) const
{
    const qsizetype columns = m_titles.size();
    if (row.size() > columns)
        row.resize(columns);
    while (row.size() < columns)
        row.append(QString());
    return row;
}
