#include "ui/forms/TDateEdit.h"

#include "ui/DateMask.h"
#include "ui/LanguageTable.h"
#include "ui/forms/StandardIcons.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TDateEdit::TDateEdit(QWidget *parent)
    : QLineEdit(parent)
{
    m_calendar = addAction(cachedStandardIcon(QStyle::SP_FileDialogDetailedView),
                           QLineEdit::TrailingPosition);
    connect(m_calendar, &QAction::triggered, this, &TDateEdit::openCalendar);
    connect(this, &QLineEdit::textChanged, this, [this] { CheckDateMask(); });
    CheckDateMask();
}

void TDateEdit::setLanguage(const LanguageTable &lang, const QString &languageCode)
{
    m_lang = &lang;
    m_locale = languageCode == QLatin1String("ru")   ? QLocale(QLocale::Russian, QLocale::Russia)
               : languageCode == QLatin1String("uk") ? QLocale(QLocale::Ukrainian, QLocale::Ukraine)
                                                     : QLocale();
    m_calendar->setToolTip(lang.lngCalendar);
}

void TDateEdit::CheckDateMask()
{
    // Setting the text raises the change event again; the mask of a masked text is the same
    // text, so the guard only saves that one extra pass.
    if (m_masking)
        return;
    m_masking = true;
    const MaskedDate masked = ::CheckDateMask(text(), cursorPosition());
    if (masked.text != text())
        setText(masked.text);
    setCursorPosition(masked.caret);
    deselect();
    m_masking = false;
}

void TDateEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    CheckDateMask();
    emit EditingDone();
}

void TDateEdit::keyPressEvent(QKeyEvent *event)
{
    QLineEdit::keyPressEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        CheckDateMask();
        emit EditingDone();
    }
}

void TDateEdit::openCalendar()
{
    QDialog popup(this, Qt::Popup);
    auto *layout = new QVBoxLayout(&popup);
    auto *calendar = new QCalendarWidget(&popup);
    calendar->setLocale(m_locale);
    calendar->setGridVisible(true);
    calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    const QDate current = QDate::fromString(text(), QStringLiteral("dd.MM.yyyy"));
    if (current.isValid())
        calendar->setSelectedDate(current);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &popup);
    if (m_lang) {
        buttons->button(QDialogButtonBox::Ok)->setText(m_lang->lngOK);
        buttons->button(QDialogButtonBox::Cancel)->setText(m_lang->lngCancel);
    }
    layout->addWidget(calendar);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &popup, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &popup, &QDialog::reject);
    connect(calendar, &QCalendarWidget::activated, &popup, &QDialog::accept);
    popup.move(mapToGlobal(QPoint(0, height())));
    if (popup.exec() == QDialog::Accepted) {
        setText(calendar->selectedDate().toString(QStringLiteral("dd.MM.yyyy")));
        emit EditingDone();
    }
}
