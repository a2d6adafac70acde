#include "dbserver/forms/TFormScanPort.h"

#include "dbserver/PortScanner.h"
#include "dbserver/ServerText.h"
#include "dbserver/forms/TNewThread.h"
#include "settings/SessionContext.h"
#include "ui/Interaction.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

int StarPosition = 0;

namespace {
QSpinBox *portBox(const char *name, int value, QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(PortScanner::MinPort, PortScanner::MaxPort);
    box->setValue(value);
    return box;
}
}

TFormScanPort::TFormScanPort(SessionContext &ctx, QWidget *parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_abandoned(std::make_shared<std::atomic<bool>>(false))
{
    setObjectName(QStringLiteral("FormScanPort"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_label1 = new QLabel(this);
    m_label1->setObjectName(QStringLiteral("Label1"));

    m_sg1 = new QTableWidget(0, 1, this);
    m_sg1->setObjectName(QStringLiteral("SG1"));
    m_sg1->horizontalHeader()->hide();
    m_sg1->verticalHeader()->hide();
    m_sg1->horizontalHeader()->setStretchLastSection(true);
    m_sg1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_sg1->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_sg1->setSelectionMode(QAbstractItemView::SingleSelection);
    m_sg1->setFixedWidth(200);

    m_label2 = new QLabel(this);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_spinEdit1 = portBox("SpinEdit1", 3048, this);
    m_label3 = new QLabel(this);
    m_label3->setObjectName(QStringLiteral("Label3"));
    m_spinEdit2 = portBox("SpinEdit2", 3052, this);
    m_label4 = new QLabel(this);
    m_label4->setObjectName(QStringLiteral("Label4"));
    m_edit1 = new QLineEdit(this);
    m_edit1->setObjectName(QStringLiteral("Edit1"));
    m_edit1->setReadOnly(true);
    m_edit1->setEnabled(false);
    m_button3 = new QPushButton(this);
    m_button3->setObjectName(QStringLiteral("Button3"));
    m_button4 = new QPushButton(this);
    m_button4->setObjectName(QStringLiteral("Button4"));
    m_psb1 = new QProgressBar(this);
    m_psb1->setObjectName(QStringLiteral("psb1"));
    m_psb1->setTextVisible(false);
    m_button2 = new QPushButton(this);
    m_button2->setObjectName(QStringLiteral("Button2"));
    m_button1 = new QPushButton(this);
    m_button1->setObjectName(QStringLiteral("Button1"));
    m_statusBar1 = new QStatusBar(this);
    m_statusBar1->setObjectName(QStringLiteral("StatusBar1"));
    m_statusBar1->setSizeGripEnabled(false);
    m_panel0 = new QLabel(m_statusBar1);
    m_panel0->setObjectName(QStringLiteral("Panels0"));
    m_panel0->setFixedWidth(50);
    m_statusBar1->addWidget(m_panel0);
    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(1000);

    auto *ports = new QGridLayout;
    ports->addWidget(m_label2, 0, 0);
    ports->addWidget(m_spinEdit1, 0, 1);
    ports->addWidget(m_label3, 1, 0);
    ports->addWidget(m_spinEdit2, 1, 1);
    ports->addWidget(m_label4, 2, 0, 1, 2);
    ports->addWidget(m_edit1, 3, 0, 1, 2);
    ports->addWidget(m_button3, 4, 0, 1, 2);
    ports->addWidget(m_button4, 5, 0, 1, 2);
    ports->setRowStretch(6, 1);

    auto *middle = new QHBoxLayout;
    middle->addWidget(m_sg1);
    middle->addLayout(ports);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_button2);
    bottom->addWidget(m_button1);

    auto *content = new QVBoxLayout;
    content->addWidget(m_label1);
    content->addLayout(middle, 1);
    content->addWidget(m_psb1);
    content->addLayout(bottom);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto *inner = new QWidget(this);
    inner->setLayout(content);
    root->addWidget(inner, 1);
    root->addWidget(m_statusBar1);

    resize(380, 330);

    connect(m_button1, &QPushButton::clicked, this, &TFormScanPort::Button1Click);
    connect(m_button2, &QPushButton::clicked, this, &TFormScanPort::Button2Click);
    connect(m_button3, &QPushButton::clicked, this, &TFormScanPort::Button3Click);
    connect(m_button4, &QPushButton::clicked, this, &TFormScanPort::Button4Click);
    connect(m_timer1, &QTimer::timeout, this, &TFormScanPort::Timer1Timer);

    m_button2->setEnabled(false);
    m_button4->setEnabled(false);
}

TFormScanPort::~TFormScanPort()
{
    // A window destroyed mid-scan (program end): let the worker finish its current port without
    // touching the window, running any hand-off it had already queued.
    if (m_worker) {
        *m_abandoned = true;
        StopRequested = true;
        while (m_worker && !m_worker->wait(20))
            QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        StopRequested = false;
    }
}

bool TFormScanPort::isScanning() const
{
    return !m_button3->isEnabled();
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
    m_label1->setText(lng.lngOpenPortsOn + QLatin1Char('"') + host() + QLatin1Char('"'));
    m_sg1->setRowCount(0);
    m_button2->setEnabled(false);
    m_button4->setEnabled(false);
    m_psb1->setValue(0);
    setWindowTitle(lng.lngPortScanner);
    m_label4->setText(lng.lngScanningPort);
    m_button2->setText(lng.lngSelect);
    m_button1->setText(lng.lngClose);
    m_label2->setText(lng.lngPortFrom);
    m_label3->setText(lng.lngPortTo);
    m_button3->setText(lng.lngStart);
    m_button4->setText(lng.lngStop);
}

void TFormScanPort::Button3Click()
{
    if (isScanning())
        return;
    m_button4->setEnabled(true);
    m_timer1->start();
    m_button2->setEnabled(false);
    m_button3->setEnabled(false);
    m_button4->setFocus();

    StopRequested = false;
    const int first = m_spinEdit1->value();
    const int last = m_spinEdit2->value();
    m_psb1->setRange(0, std::max(1, last - first + 1));
    m_psb1->setValue(0);
    m_sg1->setRowCount(0);

    const LanguageTable &lng = m_ctx.lang;
    const TNewThread::Texts texts{lng.lngBadServer, lng.lngWinsockCreateError, lng.lngWinsockInitError};
    auto *worker = new TNewThread(this, host(), first, last,
                                  PortScanner::timeoutFromSettings(m_ctx.ProgramFolder), texts, m_abandoned);
    worker->StopConfirmed = false;
    m_worker = worker;
    worker->start(QThread::LowPriority);
}

void TFormScanPort::Button4Click()
{
    m_button4->setEnabled(false);
    StopRequested = true;
}

void TFormScanPort::showCurrentPort(const QString &port)
{
    m_edit1->setText(port);
    m_psb1->setValue(std::min(m_psb1->value() + 1, m_psb1->maximum()));
}

void TFormScanPort::addFoundPort(const QString &port)
{
    const int row = m_sg1->rowCount();
    m_sg1->setRowCount(row + 1);
    m_sg1->setItem(row, 0, new QTableWidgetItem(port));
}

bool TFormScanPort::askStopScanning()
{
    const LanguageTable &lng = m_ctx.lang;
    const DialogButton answer = m_ctx.ui->showMyDialog(lng.lngWarning, lng.lngStopScanning, DialogKind::Information,
                                                       buttonBit(DialogButton::Yes) | buttonBit(DialogButton::No), this);
    m_button4->setEnabled(true);
    return answer == DialogButton::Yes;
}

void TFormScanPort::showScanFinished()
{
    const LanguageTable &lng = m_ctx.lang;
    m_ctx.ui->showMyDialog(lng.lngWarning, lng.lngScanFinished, DialogKind::Information, buttonBit(DialogButton::OK), this);
}

void TFormScanPort::returnToIdle()
{
    m_button3->setEnabled(true);
    m_button4->setEnabled(false);
    m_timer1->stop();
    m_panel0->clear();
}

void TFormScanPort::scanEnded()
{
    m_button2->setEnabled(m_sg1->rowCount() > 0);
    m_psb1->setValue(0);
    returnToIdle();
}

void TFormScanPort::scanFailed(const QString &errorText)
{
    m_ctx.ui->showMyDialog(m_ctx.lang.lngWarning, errorText, DialogKind::Error, buttonBit(DialogButton::OK), this);
    returnToIdle();
}

void TFormScanPort::Timer1Timer()
{
    if (StarPosition > 10)
        StarPosition = 0;
    m_panel0->setText(QString(StarPosition + 1, QLatin1Char(' ')) + QLatin1Char('*'));
    ++StarPosition;
}

void TFormScanPort::Button2Click()
{
    if (m_sg1->rowCount() == 0)
        return;
    const int row = m_sg1->currentRow() >= 0 ? m_sg1->currentRow() : 0;
    const QTableWidgetItem *item = m_sg1->item(row, 0);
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
