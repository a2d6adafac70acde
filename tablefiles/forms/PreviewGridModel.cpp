#include "tablefiles/forms/PreviewGridModel.h"

#include "tablefiles/SpreadsheetImport.h"

#include <QBrush>
#include <QColor>
#include <QGuiApplication>
#include <QPalette>

PreviewGridModel::PreviewGridModel(QObject *parent) : QAbstractTableModel(parent)
{
}

void PreviewGridModel::setSheet(const SheetCells *sheet)
{
    beginResetModel();
    m_sheet = sheet;
    endResetModel();
}

void PreviewGridModel::setArea(int firstRow, int lastRow, int firstColumn)
{
    m_firstRow = firstRow;
    m_lastRow = lastRow;
    m_firstColumn = firstColumn;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

bool PreviewGridModel::inArea(int gridRow, int gridColumn) const
{
    return gridColumn >= m_firstColumn && gridColumn <= m_firstColumn + 4
           && gridRow >= m_firstRow + 1 && gridRow <= m_lastRow + 1;
}

int PreviewGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_sheet ? 0 : m_sheet->rows + 2;
}

int PreviewGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_sheet ? 0 : qMax(m_sheet->columns + 1, 6);
}

QVariant PreviewGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_sheet)
        return {};
    const int row = index.row();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        if (row == 0)
            return QString();
        if (row == 1)
            return column == 0 ? QString() : QString::number(column);
        if (column == 0)
            return QString::number(row - 1);
        return m_sheet->text(row - 1, column);
    case Qt::BackgroundRole:
        return inArea(row, column) ? QBrush(QColor(204, 255, 204))
                                   : QGuiApplication::palette().brush(QPalette::Active, QPalette::Window);
    case Qt::ForegroundRole:
        return QBrush(Qt::black);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignHCenter | Qt::AlignTop));
    default:
        return {};
    }
}
