#pragma once

#include "ui/DialogLayout.h"
#include "ui/Interaction.h"

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QPointer>

class QLabel;
class QPushButton;
class QTimer;
struct LanguageTable;

// The program's message dialog: caption, icon, a possibly multi-line text and any subset of
// twelve buttons; sizes itself to the text and returns the button pressed.
class TFormMyDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TFormMyDialog(const LanguageTable &lang, QWidget *parent = nullptr);

    // Shows the dialog modally, centred over owner (nullptr: the parent window), and returns
    // the button pressed, or the close result when the window is closed without a button.
    DialogButton ShowMyDialog(const QString &caption, const QString &text, DialogKind kind,
                              DialogButtons buttons, QWidget *owner);

    const DialogLayout &lastLayout() const { return m_layout; }
    DialogButton result() const { return m_result; }

    // The five dialog icons in DialogKind order, 32 x 32.
    static QList<QIcon> dialogIcons();

public slots:
    void FormShow();
    void Timer1Timer();
    void SpeedButtonRetryClick();
    void FormClose();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int r) override;

private:
    void layOut();
    void ensurePictures();

    const LanguageTable &m_lang;
    QLabel *m_image1;
    QLabel *m_label1;
    QTimer *m_timer1;
    QList<QPushButton *> m_buttons;  // in DialogButton order
    QList<QIcon> m_imageList1;  // empty until the first message

    QString m_caption;
    QString m_text;
    DialogKind m_kind = DialogKind::Information;
    DialogButtons m_buttonSet = 0;
    QPointer<QWidget> m_owner;
    DialogButton m_result = DialogButton::Cancel;
    DialogLayout m_layout;
};
