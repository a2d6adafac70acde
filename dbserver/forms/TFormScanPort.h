#pragma once

#include <QDialog>
#include <QPointer>

#include <memory>

class QLabel;
class QTimer;
class TNewThread;
struct SessionContext;

namespace Ui {
class FormScanPort;
}

// The port scanner: tries every port of a range on the database server and lets the user pick
// one that accepts as the port part of Medoc_server. The layout is TFormScanPort.ui.
class TFormScanPort : public QDialog
{
    Q_OBJECT

public:
    explicit TFormScanPort(SessionContext &ctx, QWidget *parent = nullptr);
    ~TFormScanPort() override;

    bool isScanning() const;
    // Position of the status-bar star; kept for the window's life, a new scan does not reset it.
    int starPosition() const { return m_starPosition; }
    void setStarPosition(int position) { m_starPosition = position; }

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
    // What the worker's signals do on the user-interface thread.
    void showCurrentPort(const QString &port);
    void addFoundPort(const QString &port);
    bool askStopScanning();
    void showScanFinished();
    void scanEnded();
    void scanFailed(const QString &errorText);

    QString host() const;
    void returnToIdle();

    SessionContext &m_ctx;
    std::unique_ptr<Ui::FormScanPort> m_ui;
    QLabel *m_panel0;  // the status bar's one panel (panels are not drawn in Designer)
    QTimer *m_timer1;
    int m_starPosition = 0;
    // Only to stop a worker that still runs when the window is destroyed.
    QPointer<TNewThread> m_worker;
};
