#pragma once

#include <QObject>

class QTableView;

// Keeps a grid's first rows and first columns in view while the rest scrolls, as a string
// grid's fixed cells do, and lets the user widen a column by dragging its right edge in the
// fixed rows (the grid shows no header of its own). The fixed cells are views of the same
// model laid over the grid's top and left edges: "<grid>FixedRows", "<grid>FixedColumns" and
// "<grid>FixedCorner".
class FixedGridCells : public QObject
{
    Q_OBJECT

public:
    FixedGridCells(QTableView *grid, int fixedRows, int fixedColumns);

    QTableView *fixedRows() const { return m_top; }
    QTableView *fixedColumns() const { return m_left; }

    // Lays the fixed cells over the grid again (the grid calls it through its events).
    void relayout();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTableView *makeOverlay(const QString &suffix);
    void followModel();
    // The column whose right edge lies within a few pixels of x of that overlay's viewport; -1 for none.
    int edgeAt(QTableView *overlay, int x) const;

    QTableView *m_grid;
    int m_fixedRows;
    int m_fixedColumns;
    QTableView *m_top;
    QTableView *m_left;
    QTableView *m_corner;
    int m_dragColumn = -1;
    int m_dragStartX = 0;
    int m_dragStartWidth = 0;
};
