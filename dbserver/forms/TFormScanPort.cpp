#include "dbserver/forms/TFormScanPort.h"

#include "dbserver/PortScanner.h"
#include "dbserver/ServerText.h"
#include "dbserver/forms/TNewThread.h"
#include "settings/SessionContext.h"
#include "ui/Interaction.h"
#include "ui_TFormScanPort.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>

TFormScanPort::TFormScanPort(SessionContext &ctx, QWidget *parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_ui(std::make_unique<Ui::FormScanPort>())
{
    m_ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_ui->SpinEdit1->setRange(PortScanner::MinPort, PortScanner::MaxPort);
    m_ui->SpinEdit2->setRange(PortScanner::MinPort, PortScanner::MaxPort);

    m_panel0 = new QLabel(m_ui->StatusBar1);
    m_panel0->setObjectName(QStringLiteral("Panels0"));
    m_panel0->setFixedWidth(50);
    m_ui->StatusBar1->addWidget(m_panel0);
    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(1000);

    connect(m_ui->Button1, &QPushButton::clicked, this, &TFormScanPort::Button1Click);
    connect(m_ui->Button2, &QPushButton::clicked, this, &TFormScanPort::Button2Click);
    connect(m_ui->Button3, &QPushButton::clicked, this, &TFormScanPort::Button3Click);
    connect(m_ui->Button4, &QPushButton::clicked, this, &TFormScanPort::Button4Click);
    connect(m_timer1, &QTimer::timeout, this, &TFormScanPort::Timer1Timer);
}

TFormScanPort::~TFormScanPort()
{
    // A window destroyed mid-scan (program end): the worker finishes its current port and ends
    // without a word; what it already sent is dropped with this window.
    if (m_worker) {
        m_worker->abandon();
        m_worker->wait();
    }
}

bool TFormScanPort::isScanning() const
{
    return !m_ui->Button3->isEnabled();
}

QString TFormScanPort::host() const
{
    return ServerText::hostPart(m_ctx.Connect.Medoc_server);
}

void TFormScanPort::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFormScanPort::FormShow()
{
    const LanguageTable &lng = m_ctx.lang;
    m_ui->Label1->setText(lng.lngOpenPortsOn + QLatin1Char('"') + host() + QLatin1Char('"'));
    m_ui->SG1->setRowCount(0);
    m_ui->Button2->setEnabled(false);
    m_ui->Button4->setEnabled(false);
    m_ui->psb1->setValue(0);
    setWindowTitle(lng.lngPortScanner);
    m_ui->Label4->setText(lng.lngScanningPort);
    m_ui->Button2->setText(lng.lngSelect);
    m_ui->Button1->setText(lng.lngClose);
    m_ui->Label2->setText(lng.lngPortFrom);
    m_ui->Label3->setText(lng.lngPortTo);
    m_ui->Button3->setText(lng.lngStart);
    m_ui->Button4->setText(lng.lngStop);
}

void TFormScanPort::Button3Click()
{
    if (isScanning())
        return;
    m_ui->Button4->setEnabled(true);
    m_timer1->start();
    m_ui->Button2->setEnabled(false);
    m_ui->Button3->setEnabled(false);
    m_ui->Button4->setFocus();

    const int first = m_ui->SpinEdit1->value();
    const int last = m_ui->SpinEdit2->value();
    m_ui->psb1->setRange(0, std::max(1, last - first + 1));
    m_ui->psb1->setValue(0);
    m_ui->SG1->setRowCount(0);

    const LanguageTable &lng = m_ctx.lang;
    const TNewThread::Texts texts{lng.lngBadServer, lng.lngWinsockCreateError, lng.lngWinsockInitError};
    auto *worker = new TNewThread(host(), first, last, PortScanner::timeoutFromSettings(m_ctx.ProgramFolder), texts);
    connect(worker, &TNewThread::portTried, this, [this, worker](const QString &port) {
        showCurrentPort(port);
        worker->windowDone();
    });
    connect(worker, &TNewThread::portFound, this, [this, worker](const QString &port) {
        addFoundPort(port);
        worker->windowDone();
    });
    connect(worker, &TNewThread::stopQuestion, this, [this, worker] { worker->answerStop(askStopScanning()); });
    connect(worker, &TNewThread::scanFinished, this, [this] {
        showScanFinished();
        scanEnded();
    });
    connect(worker, &TNewThread::scanFailed, this, &TFormScanPort::scanFailed);
    m_worker = worker;
    worker->start(QThread::LowPriority);
}

void TFormScanPort::Button4Click()
{
    m_ui->Button4->setEnabled(false);
    if (m_worker)
        m_worker->requestStop();
}

void TFormScanPort::showCurrentPort(const QString &port)
{
    m_ui->Edit1->setText(port);
    m_ui->psb1->setValue(std::min(m_ui->psb1->value() + 1, m_ui->psb1->maximum()));
}

void TFormScanPort::addFoundPort(const QString &port)
{
    const int row = m_ui->SG1->rowCount();
    m_ui->SG1->setRowCount(row + 1);
    m_ui->SG1->setItem(row, 0, new QTableWidgetItem(port));
}

bool TFormScanPort::askStopScanning()
{
    const LanguageTable &lng = m_ctx.lang;
    const DialogButton answer = m_ctx.ui->showMyDialog(lng.lngWarning, lng.lngStopScanning, DialogKind::Information,
                                                       buttonBit(DialogButton::Yes) | buttonBit(DialogButton::No), this);
    m_ui->Button4->setEnabled(true);
    return answer == DialogButton::Yes;
}

void TFormScanPort::showScanFinished()
{
    const LanguageTable &lng = m_ctx.lang;
    m_ctx.ui->showMyDialog(lng.lngWarning, lng.lngScanFinished, DialogKind::Information, buttonBit(DialogButton::OK), this);
}

void TFormScanPort::returnToIdle()
{
    m_ui->Button3->setEnabled(true);
    m_ui->Button4->setEnabled(false);
    m_timer1->stop();
    m_panel0->clear();
}

void TFormScanPort::scanEnded()
{
    m_ui->Button2->setEnabled(m_ui->SG1->rowCount() > 0);
    m_ui->psb1->setValue(0);
    returnToIdle();
}

void TFormScanPort::scanFailed(const QString &errorText)
{
    m_ctx.ui->showMyDialog(m_ctx.lang.lngWarning, errorText, DialogKind::Error, buttonBit(DialogButton::OK), this);
    returnToIdle();
}

void TFormScanPort::Timer1Timer()
{
    if (m_starPosition > 10)
        m_starPosition = 0;
    m_panel0->setText(QString(m_starPosition + 1, QLatin1Char(' ')) + QLatin1Char('*'));
    ++m_starPosition;
}

void TFormScanPort::Button2Click()
{
    if (m_ui->SG1->rowCount() == 0)
        return;
    const int row = m_ui->SG1->currentRow() >= 0 ? m_ui->SG1->currentRow() : 0;
    const QTableWidgetItem *item = m_ui->SG1->item(row, 0);
    if (!item)
        return;
    m_ctx.Connect.Medoc_server = ServerText::withPort(m_ctx.Connect.Medoc_server, item->text());
    accept();
}

void TFormScanPort::Button1Click()
{
    close();
}

void TFormScanPort::closeEvent(QCloseEvent *event)
{
    if (isScanning()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TFormScanPort::reject()
{
    // Escape and the close box both end here; the worker needs the window while it scans.
    if (isScanning())
        return;
    QDialog::reject();
}
