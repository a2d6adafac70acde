#pragma once

#include <QLineEdit>

// A date text box kept in the mask "dd.mm.yyyy" while the user types, with a calendar button.
// Serves as DE1 (the query grid's date editor), as the period edits of the certificates tab and
// as those of the selection window.
class TDateEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TDateEdit(QWidget *parent = nullptr);

    // Applies the mask to the current text and moves the caret over the dots.
    void CheckDateMask();

signals:
    void EditingDone();

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void openCalendar();

    bool m_masking = false;
};
