#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

// A grid of free texts behind the query and certificate grids. The grid's fixed title row is
// the horizontal header here, so row 0 of the model is the first data row.
class StringGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // An empty title list gives five untitled columns.
    explicit StringGridModel(const QStringList &columnTitles, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }

    QStringList columnTitles() const { return m_titles; }
    // New titles for the same columns (the language is known only after the grid is made);
    // titles beyond the column count are ignored, missing ones become empty.
    void setColumnTitles(const QStringList &titles);

    // "" outside the grid: a row that is gone reads as an empty row.
    QString cell(int row, int column) const;
    // Ignored outside the grid.
    void setCell(int row, int column, const QString &text);

    // Grows with empty rows or drops rows from the end.
    void setRowCountKeeping(int dataRows);
    // Appends in one insertion; each row is cut or padded to the column count.
    void appendRows(const QList<QStringList> &rows);
    // Drops row `row` by copying every following row one up and removing the last one, so
    // whatever points at row `row` (the current cell) stays there and shows the next row.
    void removeRowCopyingUp(int row);
    void clear();

protected:
    // The roles whose values follow a cell's text; named in dataChanged when a text changes.
    virtual QList<int> textRoles() const { return {Qt::DisplayRole, Qt::EditRole}; }

private:
    QStringList fitted(QStringList row) const;

    QStringList m_titles;
    QList<QStringList> m_rows;
    bool m_editable = false;
};
