#pragma once

#include <QLineEdit>
#include <QLocale>

struct LanguageTable;

// A date text box kept in the mask "dd.mm.yyyy" while the user types, with a calendar button.
// Serves as DE1 (the query grid's date editor), as the period edits of the certificates tab and
// as those of the selection window.
class TDateEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TDateEdit(QWidget *parent = nullptr);

    // The calendar's hint, buttons and month and day names ("uk" or "ru"); lang must outlive
    // the edit.
    void setLanguage(const LanguageTable &lang, const QString &languageCode);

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
    QAction *m_calendar = nullptr;
    const LanguageTable *m_lang = nullptr;
    QLocale m_locale;
};
