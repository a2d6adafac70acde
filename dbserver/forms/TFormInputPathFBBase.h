#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TFormScanPort;
struct SessionContext;

// The server path window: the user confirms or corrects the database path as the server sees
// it and the Firebird port. It edits Medoc_baza and Medoc_server in memory only; storing them
// is the caller's business.
class TFormInputPathFBBase : public QDialog
{
    Q_OBJECT

public:
    static constexpr int DesignedWidth = 460;
    static constexpr int DesignedHeight = 230;

    // scanner: the port scanner window it opens; nullptr makes one of its own.
    explicit TFormInputPathFBBase(SessionContext &ctx, TFormScanPort *scanner = nullptr,
                                  QWidget *parent = nullptr);

    TFormScanPort *scanPortWindow() const { return m_scanner; }

public slots:
    void FormShow();
    void FormClose();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void done(int r) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showState(const QString &text, bool connected);

    SessionContext &m_ctx;
    TFormScanPort *m_scanner;
    QLabel *m_label1;
    QLabel *m_label3;
    QLineEdit *m_edit1;
    QLabel *m_label4;
    QLineEdit *m_edit2;
    QLabel *m_label2;
    QSpinBox *m_spinEdit1;
    QPushButton *m_button2;
    QLineEdit *m_edit3;
    QPushButton *m_button3;
    QPushButton *m_button1;
    bool m_closed = true;
};
