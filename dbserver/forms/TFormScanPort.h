#pragma once

#include <QDialog>
#include <QPointer>

#include <atomic>
#include <memory>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTableWidget;
class QTimer;
class TNewThread;
struct SessionContext;

// Position of the status-bar star; lives for the whole run, a new scan does not reset it.
extern int StarPosition;

// The port scanner: tries every port of a range on the database server and lets the user pick
// one that accepts as the port part of Medoc_server.
class TFormScanPort : public QDialog
{
    Q_OBJECT

public:
    explicit TFormScanPort(SessionContext &ctx, QWidget *parent = nullptr);
    ~TFormScanPort() override;

    bool isScanning() const;

    // Steps the worker hands off; they run on the user-interface thread.
    void showCurrentPort(const QString &port);
    void addFoundPort(const QString &port);
    bool askStopScanning();
    void showScanFinished();
    void scanEnded();
    void scanFailed(const QString &errorText);

public slots:
    void FormShow();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Timer1Timer();
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QString host() const;
    void returnToIdle();

    SessionContext &m_ctx;
    QLabel *m_label1;
    QTableWidget *m_sg1;
    QLabel *m_label2;
    QSpinBox *m_spinEdit1;
    QLabel *m_label3;
    QSpinBox *m_spinEdit2;
    QLabel *m_label4;
    QLineEdit *m_edit1;
    QPushButton *m_button3;
    QPushButton *m_button4;
    QProgressBar *m_psb1;
    QPushButton *m_button2;
    QPushButton *m_button1;
    QStatusBar *m_statusBar1;
    QLabel *m_panel0;
    QTimer *m_timer1;

    // Only to wait for a worker that is still running when the window is destroyed.
    QPointer<TNewThread> m_worker;
    std::shared_ptr<std::atomic<bool>> m_abandoned;
};
