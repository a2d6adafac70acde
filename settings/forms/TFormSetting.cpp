#include "settings/forms/TFormSetting.h"

#include "platform/desktop/Desktop.h"
#include "platform/base/TamblinError.h"
#include "settings/DialogFolders.h"
#include "settings/FirmSettings.h"
#include "settings/MedocFacts.h"
#include "settings/SettingsSave.h"
#include "settings/SettingsWindowOps.h"
#include "settings/SessionContext.h"
#include "settings/forms/WindowGeometry.h"
#include "ui/Interaction.h"
#include "ui/ShortcutMaker.h"
#include "ui_TFormSetting.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>

namespace {
const QString GeometrySection = QStringLiteral("FormSetting");
}

TFormSetting::~TFormSetting() = default;

TFormSetting::TFormSetting(SessionContext &ctx, const MedocFacts &medoc, QWidget *parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_medoc(medoc)
    , ui(std::make_unique<Ui::FormSetting>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    connect(ui->Edit1, &QLineEdit::textEdited, this, [this] { m_edited = true; });
    connect(ui->Edit2, &QLineEdit::textEdited, this, [this] { m_edited = true; });
    // The handlers run through runReportingErrors: a failure is shown here and never leaves
    // through Qt's event delivery.
    const auto reported = [this](void (TFormSetting::*handler)()) {
        return [this, handler] { runReportingErrors(m_ctx.ui, m_ctx.lang, [&] { (this->*handler)(); }); };
    };
    connect(ui->Edit1, &QLineEdit::editingFinished, this, &TFormSetting::Edit1EditingDone);
    connect(ui->Edit2, &QLineEdit::editingFinished, this, &TFormSetting::Edit1EditingDone);
    connect(ui->SpeedButton1, &QToolButton::clicked, this, reported(&TFormSetting::SpeedButton1Click));
    connect(ui->SpeedButton2, &QToolButton::clicked, this, reported(&TFormSetting::SpeedButton2Click));
    connect(ui->ChB1, &QCheckBox::stateChanged, this, reported(&TFormSetting::ChB1Change));
    connect(ui->Button1, &QPushButton::clicked, this, reported(&TFormSetting::Button1Click));
    connect(ui->Button2, &QPushButton::clicked, this, reported(&TFormSetting::Button2Click));
    connect(ui->Button3, &QPushButton::clicked, this, reported(&TFormSetting::Button3Click));
    connect(ui->Button4, &QPushButton::clicked, this, reported(&TFormSetting::Button4Click));
    connect(ui->Button5, &QPushButton::clicked, this, reported(&TFormSetting::Button5Click));
    connect(ui->Button6, &QPushButton::clicked, this, reported(&TFormSetting::Button6Click));
}

void TFormSetting::setRemoteSessionProbe(std::function<bool()> probe)
{
    m_remoteSession = std::move(probe);
}

MedocFacts::Kind TFormSetting::installKind() const
{
    return m_medoc.installKind(m_ctx.Connect.Path_Medoc, remoteSession());
}

bool TFormSetting::remoteSession() const
{
    return m_remoteSession ? m_remoteSession() : Desktop::isRemoteSession();
}

void TFormSetting::showEvent(QShowEvent *event)
{
    if (!event->spontaneous())
        runReportingErrors(m_ctx.ui, m_ctx.lang, [this] { FormShow(); });
    QDialog::showEvent(event);
}

void TFormSetting::FormShow()
{
    m_shown = true;
    restoreWindowGeometry(*this, m_ctx.ProgramFolder, GeometrySection);

    m_changed = false;
    m_edited = false;
    ui->Button2->setEnabled(false);
    ui->ChB1->setEnabled(false);
    ui->Edit2->setEnabled(true);
    ui->Label2->setEnabled(true);

    const LanguageTable &lng = m_ctx.lang;
    const TConnect &c = m_ctx.Connect;
    setWindowTitle(lng.lngSettingsForFirm + m_ctx.firmName + QLatin1Char('"')
                   + lng.lngEdrpouSeparator + c.EDRPOU + lng.lngBranchSeparator + c.Filiya_Medoc);

    ui->Button1->setText(lng.lngCloseButton);
    ui->Label2->setText(lng.lngServer);
    ui->Button3->setText(lng.lngTest);
    ui->Button6->setText(lng.lngReset);
    ui->Button2->setText(lng.lngSaveButton);
    ui->Label1->setText(lng.lngDbFile);
    ui->ChB1->setText(lng.lngAutoCloseMedoc);
    ui->Button4->setText(lng.lngDesktopShortcut);
    ui->Button5->setText(lng.lngStartMenuShortcut);

    if (c.Medoc_baza.isEmpty()) {
        defaul_set();
        return;
    }
    switch (installKind()) {
    case MedocFacts::Kind::NetworkClient:
        setNetworkHints();
        ui->Edit1->setText(c.Medoc_baza);
        ui->Edit2->setText(c.Medoc_server);
        break;
    case MedocFacts::Kind::Local:
        ui->Edit1->setToolTip(QString());
        ui->Edit2->setToolTip(lng.lngHintLocalServer);
        ui->Edit1->setText(c.Medoc_baza);
        ui->Edit2->setText(c.Medoc_server);
        ui->ChB1->setEnabled(true);
        // The mark first, so the change handler sees no difference.
        m_autoCloseMark = c.AutoCloseMedoc ? 1 : 0;
        ui->ChB1->setChecked(c.AutoCloseMedoc);
        break;
    case MedocFacts::Kind::Station:
        setNetworkHints();
        ui->SpeedButton1->hide();
        ui->Edit1->setText(c.Medoc_baza);
        ui->Edit2->setText(c.Medoc_server);
        break;
    case MedocFacts::Kind::Other:
        break;
    }
}

void TFormSetting::setNetworkHints()
{
    ui->Edit1->setToolTip(m_ctx.lang.lngHintServerDbFile);
    ui->Edit2->setToolTip(m_ctx.lang.lngHintServer);
}

void TFormSetting::markChanged()
{
    m_changed = true;
    ui->Button2->setEnabled(true);
}

void TFormSetting::defaul_set()
{
    const QString &pathMedoc = m_ctx.Connect.Path_Medoc;
    switch (installKind()) {
    case MedocFacts::Kind::NetworkClient:
        setNetworkHints();
        ui->Edit1->setText(m_medoc.localDatabase(pathMedoc));
        ui->Edit2->setText(m_medoc.thisComputerServer());
        ui->ChB1->setEnabled(false);
        markChanged();
        break;
    case MedocFacts::Kind::Local:
        ui->Edit1->setToolTip(QString());
        ui->Edit2->setToolTip(m_ctx.lang.lngHintLocalServer);
        ui->Edit1->setText(m_medoc.localDatabase(pathMedoc));
        ui->ChB1->setEnabled(true);
        markChanged();
        break;
    case MedocFacts::Kind::Station:
        setNetworkHints();
        ui->SpeedButton1->hide();
        break;
    case MedocFacts::Kind::Other:
        break;
    }
}

void TFormSetting::Button6Click()
{
    defaul_set();
}

void TFormSetting::Edit1EditingDone()
{
    if (!m_edited)
        return;
    m_edited = false;
    markChanged();
}

void TFormSetting::SpeedButton1Click()
{
    const QString picked = chooseFileOfKind(m_ctx.ProgramFolder, Keys::databaseFileFolder, *m_ctx.ui, m_ctx.lang,
                                            m_ctx.lang.lngOpenFile, m_ctx.lang.lngDbFileFilter, this);
    if (picked.isEmpty())
        return;
    ui->Edit1->setText(QDir::toNativeSeparators(picked));
    markChanged();
}

void TFormSetting::SpeedButton2Click()
{
    // Deliberately not a change: it only proposes this computer.
    ui->Edit2->setText(m_medoc.thisComputerServer());
}

void TFormSetting::ChB1Change()
{
    const int state = ui->ChB1->isChecked() ? 1 : 0;
    if (state != m_autoCloseMark) {
        m_autoCloseMark = AutoCloseChanged;
        markChanged();
    }
}

void TFormSetting::Button2Click()
{
    const bool autoClose = ui->ChB1->isChecked();
    if (!SettingsWindowOps::saveDatabaseKeys(m_ctx.ProgramFolder, m_ctx.firmName, ui->Edit1->text(),
                                             ui->Edit2->text(), autoClose)) {
        // Nothing was written: the edits stay marked as unsaved.
        throw TamblinError(cannotWriteFileText(m_ctx.lang, firmSettingsPath(m_ctx.ProgramFolder)));
    }
    m_ctx.Connect.Medoc_baza = ui->Edit1->text();
    m_ctx.Connect.Medoc_server = ui->Edit2->text();
    m_ctx.Connect.AutoCloseMedoc = autoClose;
    m_changed = false;
    ui->Button2->setEnabled(false);
    m_autoCloseMark = autoClose ? 1 : 0;
}

void TFormSetting::Button1Click()
{
    close();
}

void TFormSetting::Button3Click()
{
    m_medoc.testConnection(m_ctx, ui->Edit1->text(), ui->Edit2->text(), ui->ChB1->isChecked(), remoteSession());
}

void TFormSetting::createShortcut(int folderKind)
{
    const QString name = SettingsWindowOps::shortcutName();
    const QString programDir = QCoreApplication::applicationDirPath();
    if (!TShortcutMaker().CreateShortcut(folderKind, name, SettingsWindowOps::shortcutIcon(programDir),
                                         m_ctx.ProgramFolder, SettingsWindowOps::shortcutTarget(programDir)))
        throw TamblinError(cannotWriteFileText(m_ctx.lang, TShortcutMaker::shortcutPath(folderKind, name)));
}

void TFormSetting::Button4Click()
{
    createShortcut(0);
}

void TFormSetting::Button5Click()
{
    createShortcut(2);
}

bool TFormSetting::FormCloseQuery()
{
    if (!m_changed)
        return true;
    const LanguageTable &lng = m_ctx.lang;
    const DialogButton answer = m_ctx.ui->showMyDialog(lng.lngWarning, lng.lngSettingsChanged, DialogKind::Confirmation,
                                                       buttonBit(DialogButton::Yes) | buttonBit(DialogButton::No), this);
    return answer != DialogButton::No;
}

void TFormSetting::FormClose()
{
    if (!m_shown)
        return;
    m_shown = false;
    saveWindowGeometry(*this, m_ctx, GeometrySection);
}

void TFormSetting::done(int r)
{
    if (!FormCloseQuery())
        return;
    FormClose();
    QDialog::done(r);
}
