#include "dbserver/forms/TFormInputPathFBBase.h"

#include "dbserver/ServerText.h"
#include "dbserver/forms/TFormScanPort.h"
#include "medoc/MedocDatabase.h"
#include "medoc/MedocLink.h"
#include "settings/SessionContext.h"
#include "settings/forms/WindowGeometry.h"
#include "ui/Interaction.h"
#include "ui_TFormInputPathFBBase.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QShowEvent>

namespace {
const QString Section = QStringLiteral("FormInputPathFBBase");
const QColor NotConnectedColor(255, 204, 204);
const QColor ConnectedColor(204, 255, 204);
}

TFormInputPathFBBase::~TFormInputPathFBBase() = default;

TFormInputPathFBBase::TFormInputPathFBBase(SessionContext &ctx, TFormScanPort *scanner, QWidget *parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_scanner(scanner ? scanner : new TFormScanPort(ctx, this))
    , ui(std::make_unique<Ui::FormInputPathFBBase>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The port box goes up to 65535 rather than 9999: a port the scanner found must be shown as
    // it is, or closing would write a different one.
    ui->SpinEdit1->setValue(ServerText::DefaultPort);

    // A failure of a handler is shown here and never leaves through Qt's event delivery.
    const auto reported = [this](void (TFormInputPathFBBase::*handler)()) {
        return [this, handler] { runReportingErrors(m_ctx.ui, m_ctx.lang, [&] { (this->*handler)(); }); };
    };
    connect(ui->Button1, &QPushButton::clicked, this, reported(&TFormInputPathFBBase::Button1Click));
    connect(ui->Button2, &QPushButton::clicked, this, reported(&TFormInputPathFBBase::Button2Click));
    connect(ui->Button3, &QPushButton::clicked, this, reported(&TFormInputPathFBBase::Button3Click));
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
    ui->Label1->setText(lng.lngHintServerDbFile);
    ui->Label3->setText(lng.lngServerDbPath);
    ui->Button2->setText(lng.lngScan);
    ui->Button1->setText(lng.lngClose);
    ui->Label4->setText(lng.lngServer);
    ui->Label2->setText(lng.lngPort);
    ui->Button3->setText(lng.lngTest);

    const QString &server = m_ctx.Connect.Medoc_server;
    ui->Edit1->setText(m_ctx.Connect.Medoc_baza);
    ui->SpinEdit1->setValue(ServerText::portBoxValue(server));
    ui->Edit2->setText(ServerText::hostPart(server));
}

void TFormInputPathFBBase::showState(const QString &text, bool connected)
{
    ui->Edit3->setText(text);
    QPalette palette = ui->Edit3->palette();
    palette.setColor(QPalette::Base, connected ? ConnectedColor : NotConnectedColor);
    ui->Edit3->setPalette(palette);
}

void TFormInputPathFBBase::Button2Click()
{
    m_scanner->exec();
    ui->SpinEdit1->setValue(ServerText::portBoxValue(m_ctx.Connect.Medoc_server));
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
    m_ctx.Connect.Medoc_baza = ui->Edit1->text();
    m_ctx.Connect.Medoc_server = ServerText::afterPathWindow(m_ctx.Connect.Medoc_server, ui->SpinEdit1->value());

    saveWindowGeometry(*this, m_ctx, Section);
}

void TFormInputPathFBBase::done(int r)
{
    FormClose();
    QDialog::done(r);
}
