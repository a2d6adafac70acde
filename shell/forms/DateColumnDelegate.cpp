#include "shell/forms/DateColumnDelegate.h"

#include "shell/forms/TDateEdit.h"

DateColumnDelegate::DateColumnDelegate(TDateEdit *dateEditor, QObject *parent)
    : QStyledItemDelegate(parent), m_dateEditor(dateEditor)
{
    connect(m_dateEditor, &TDateEdit::EditingDone, this, [this] {
        if (m_dateEditor->isVisible())
            emit commitData(m_dateEditor);
    });
}

QWidget *DateColumnDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    if (!isDateColumn(index.column()) || !m_dateEditor)
        return QStyledItemDelegate::createEditor(parent, option, index);
    m_dateEditor->setParent(parent);
    m_dateEditor->show();
    return m_dateEditor;
}

void DateColumnDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    if (editor != m_dateEditor) {
        QStyledItemDelegate::destroyEditor(editor, index);
        return;
    }
    editor->hide();
}

void DateColumnDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (editor != m_dateEditor) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    // The mask turns whatever the cell holds into the date form at once.
    m_dateEditor->setText(index.data(Qt::EditRole).toString());
    m_dateEditor->CheckDateMask();
    m_dateEditor->setCursorPosition(0);
}

void DateColumnDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                      const QModelIndex &index) const
{
    if (editor != m_dateEditor) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    m_dateEditor->CheckDateMask();
    // An incomplete date never stays in the grid.
    const QString text = m_dateEditor->text();
    model->setData(index, text.contains(QLatin1Char('_')) ? QString() : text, Qt::EditRole);
}

void DateColumnDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                              const QModelIndex &index) const
{
    if (editor != m_dateEditor) {
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
        return;
    }
    editor->setGeometry(option.rect);
}
