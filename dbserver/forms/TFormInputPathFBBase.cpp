#include "dbserver/forms/TFormInputPathFBBase.h"

#include "dbserver/ServerText.h"
#include "dbserver/forms/TFormScanPort.h"
#include "medoc/MedocDatabase.h"
#include "settings/SessionContext.h"
#include "settings/forms/WindowGeometry.h"
#include "ui/Interaction.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
const QString Section = QStringLiteral("FormInputPathFBBase");
const QColor NotConnectedColor(255, 204, 204);
const QColor ConnectedColor(204, 255, 204);
}

TFormInputPathFBBase::TFormInputPathFBBase(SessionContext &ctx, TFormScanPort *scanner, QWidget *parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_scanner(scanner ? scanner : new TFormScanPort(ctx, this))
{
    setObjectName(QStringLiteral("FormInputPathFBBase"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_label1 = new QLabel(this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setWordWrap(true);
    m_label1->setAlignment(Qt::AlignCenter);

    m_label3 = new QLabel(this);
    m_label3->setObjectName(QStringLiteral("Label3"));
    m_edit1 = new QLineEdit(this);
    m_edit1->setObjectName(QStringLiteral("Edit1"));

    m_label4 = new QLabel(this);
    m_label4->setObjectName(QStringLiteral("Label4"));
    m_edit2 = new QLineEdit(this);
    m_edit2->setObjectName(QStringLiteral("Edit2"));
    m_edit2->setReadOnly(true);
    m_edit2->setEnabled(false);

    m_label2 = new QLabel(this);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_spinEdit1 = new QSpinBox(this);
    m_spinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    // Up to 65535 rather than 9999: a port the scanner found must be shown as it is, or closing
    // would write a different one.
    m_spinEdit1->setRange(1, 65535);
    m_spinEdit1->setValue(ServerText::DefaultPort);
    m_button2 = new QPushButton(this);
    m_button2->setObjectName(QStringLiteral("Button2"));

    m_edit3 = new QLineEdit(this);
    m_edit3->setObjectName(QStringLiteral("Edit3"));
    m_edit3->setReadOnly(true);
    m_edit3->setAlignment(Qt::AlignCenter);
    m_edit3->setFocusPolicy(Qt::NoFocus);
    QFont bold = m_edit3->font();
    bold.setBold(true);
    m_edit3->setFont(bold);

    m_button3 = new QPushButton(this);
    m_button3->setObjectName(QStringLiteral("Button3"));
    m_button1 = new QPushButton(this);
    m_button1->setObjectName(QStringLiteral("Button1"));

    auto *fields = new QGridLayout;
    fields->addWidget(m_label3, 0, 0, 1, 4);
    fields->addWidget(m_edit1, 1, 0, 1, 4);
    fields->addWidget(m_label4, 2, 0);
    fields->addWidget(m_edit2, 2, 1, 1, 3);
    fields->addWidget(m_label2, 3, 0);
    fields->addWidget(m_spinEdit1, 3, 1);
    fields->addWidget(m_button2, 3, 2);
    fields->setColumnStretch(3, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_edit3, 1);
    bottom->addWidget(m_button3);
    bottom->addWidget(m_button1);

    auto *root = new QVBoxLayout(this);
    root->addWidget(m_label1);
    root->addLayout(fields);
    root->addStretch(1);
    root->addLayout(bottom);

    resize(DesignedWidth, DesignedHeight);

    // A failure of a handler is shown here and never leaves through Qt's event delivery.
    const auto reported = [this](void (TFormInputPathFBBase::*handler)()) {
        return [this, handler] { runReportingErrors(m_ctx.ui, m_ctx.lang, [&] { (this->*handler)(); }); };
    };
    connect(m_button1, &QPushButton::clicked, this, reported(&TFormInputPathFBBase::Button1Click));
    connect(m_button2, &QPushButton::clicked, this, reported(&TFormInputPathFBBase::Button2Click));
    connect(m_button3, &QPushButton::clicked, this, reported(&TFormInputPathFBBase::Button3Click));
}

void TFormInputPathFBBase::showEvent(QShowEvent *event)
{
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TFormInputPathFBBase::FormShow()
{
    m_closed = false;
    restoreWindowGeometry(*this, m_ctx.ProgramFolder, Section, QSize(DesignedWidth, DesignedHeight));

    const LanguageTable &lng = m_ctx.lang;
    if (m_ctx.DatabaseUnreachable)
        showState(lng.lngNotConnectedState, false);
    else
        showState(lng.lngConnectedState, true);

    setWindowTitle(lng.lngMedocDbConnection);
    m_label1->setText(lng.lngHintServerDbFile);
    m_label3->setText(lng.lngServerDbPath);
    m_button2->setText(lng.lngScan);
    m_button1->setText(lng.lngClose);
    m_label4->setText(lng.lngServer);
    m_label2->setText(lng.lngPort);
    m_button3->setText(lng.lngTest);

    const QString &server = m_ctx.Connect.Medoc_server;
    m_edit1->setText(m_ctx.Connect.Medoc_baza);
    m_spinEdit1->setValue(ServerText::portBoxValue(server));
    m_edit2->setText(ServerText::hostPart(server));
}

void TFormInputPathFBBase::showState(const QString &text, bool connected)
{
    m_edit3->setText(text);
    QPalette palette = m_edit3->palette();
    palette.setColor(QPalette::Base, connected ? ConnectedColor : NotConnectedColor);
    m_edit3->setPalette(palette);
}

void TFormInputPathFBBase::Button2Click()
{
    m_scanner->exec();
    m_spinEdit1->setValue(ServerText::portBoxValue(m_ctx.Connect.Medoc_server));
}

void TFormInputPathFBBase::Button3Click()
{
    // Tests the stored values: the boxes reach Medoc_baza / Medoc_server only on close.
    MedocDatabase database(m_ctx.settings.dbPassword);
    database.setUnknownErrorText(m_ctx.lang.lngUnknownDbError);
    MedocLink link = medocLinkFor(m_ctx, database);
    ConnectWithRetries(link);
    if (m_ctx.DatabaseUnreachable)
        showState(m_ctx.lang.lngNotConnectedState, false);
    else
        showState(m_ctx.lang.lngConnectedState, true);
}

void TFormInputPathFBBase::Button1Click()
{
    close();
}

void TFormInputPathFBBase::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    // The edited values first: a settings file that cannot be written must not lose them.
    m_ctx.Connect.Medoc_baza = m_edit1->text();
    m_ctx.Connect.Medoc_server = ServerText::afterPathWindow(m_ctx.Connect.Medoc_server, m_spinEdit1->value());

    saveWindowGeometry(*this, m_ctx, Section);
}

void TFormInputPathFBBase::done(int r)
{
    FormClose();
    QDialog::done(r);
}
