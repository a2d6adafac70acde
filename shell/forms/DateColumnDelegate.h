#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

class TDateEdit;

// Edits the two date columns of the query grid through the window's one date editor DE1,
// which is lent to the cell and taken back (hidden, not deleted) when editing ends.
class DateColumnDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    DateColumnDelegate(TDateEdit *dateEditor, QObject *parent = nullptr);

    static bool isDateColumn(int column) { return column == 3 || column == 4; }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

private:
    QPointer<TDateEdit> m_dateEditor;
};
