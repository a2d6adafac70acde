#pragma once

#include <QAbstractTableModel>

struct SheetCells;

// The preview grid over SheetCells without copying it: row 0 an empty title row, row 1 the
// column numbers, column 0 the row numbers; sheet cell (i, j) at grid row i + 1, column j.
// The data area (grid rows SE1 + 1 .. SE2 + 1, columns SE3 .. SE3 + 4) is painted green.
class PreviewGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit PreviewGridModel(QObject *parent = nullptr);

    // Starts from an empty grid, then shows the sheet (which must outlive the model's use).
    void setSheet(const SheetCells *sheet);
    void setArea(int firstRow, int lastRow, int firstColumn);
    bool inArea(int gridRow, int gridColumn) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    const SheetCells *m_sheet = nullptr;
    int m_firstRow = 1;
    int m_lastRow = 0;
    int m_firstColumn = 1;
};
