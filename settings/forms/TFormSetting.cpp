#include "settings/forms/TFormSetting.h"

#include "medoc/MedocDatabase.h"
#include "medoc/MedocInstall.h"
#include "platform/Desktop.h"
#include "platform/TamblinError.h"
#include "settings/DialogFolders.h"
#include "settings/FirmSettings.h"
#include "settings/SettingsSave.h"
#include "settings/SettingsWindowOps.h"
#include "settings/SessionContext.h"
#include "settings/forms/WindowGeometry.h"
#include "ui/Interaction.h"
#include "ui/ShortcutMaker.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString GeometrySection = QStringLiteral("FormSetting");

QFrame *panel(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    return frame;
}
}

TFormSetting::TFormSetting(SessionContext &ctx, QWidget *parent)
    : QDialog(parent)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("FormSetting"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    QFrame *top = panel(this);
    m_button4 = new QPushButton(top);
    m_button4->setObjectName(QStringLiteral("Button4"));
    m_button5 = new QPushButton(top);
    m_button5->setObjectName(QStringLiteral("Button5"));
    auto *topLayout = new QVBoxLayout(top);
    topLayout->addWidget(m_button4);
    topLayout->addWidget(m_button5);

    QFrame *middle = panel(this);
    m_label1 = new QLabel(middle);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_edit1 = new QLineEdit(middle);
    m_edit1->setObjectName(QStringLiteral("Edit1"));
    m_speedButton1 = new QToolButton(middle);
    m_speedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    m_speedButton1->setText(QStringLiteral("..."));
    m_label2 = new QLabel(middle);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_edit2 = new QLineEdit(middle);
    m_edit2->setObjectName(QStringLiteral("Edit2"));
    m_speedButton2 = new QToolButton(middle);
    m_speedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    m_speedButton2->setText(QStringLiteral("..."));
    m_button3 = new QPushButton(middle);
    m_button3->setObjectName(QStringLiteral("Button3"));
    m_chB1 = new QCheckBox(middle);
    m_chB1->setObjectName(QStringLiteral("ChB1"));
    auto *middleLayout = new QGridLayout(middle);
    middleLayout->addWidget(m_label1, 0, 0);
    middleLayout->addWidget(m_edit1, 0, 1);
    middleLayout->addWidget(m_speedButton1, 0, 2);
    middleLayout->addWidget(m_label2, 1, 0);
    middleLayout->addWidget(m_edit2, 1, 1);
    middleLayout->addWidget(m_speedButton2, 1, 2);
    middleLayout->addWidget(m_chB1, 2, 0, 1, 2);
    middleLayout->addWidget(m_button3, 2, 2);
    middleLayout->setColumnStretch(1, 1);

    QFrame *bottom = panel(this);
    m_button6 = new QPushButton(bottom);
    m_button6->setObjectName(QStringLiteral("Button6"));
    m_button2 = new QPushButton(bottom);
    m_button2->setObjectName(QStringLiteral("Button2"));
    m_button1 = new QPushButton(bottom);
    m_button1->setObjectName(QStringLiteral("Button1"));
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->addWidget(m_button6);
    bottomLayout->addStretch(1);
    bottomLayout->addWidget(m_button2);
    bottomLayout->addWidget(m_button1);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->addWidget(top);
    root->addWidget(middle, 1);
    root->addWidget(bottom);

    resize(DesignedWidth, DesignedHeight);

    connect(m_edit1, &QLineEdit::textEdited, this, [this] { m_edited = true; });
    connect(m_edit2, &QLineEdit::textEdited, this, [this] { m_edited = true; });
    // The handlers run through runReportingErrors: a failure is shown here and never leaves
    // through Qt's event delivery.
    const auto reported = [this](void (TFormSetting::*handler)()) {
        return [this, handler] { runReportingErrors(m_ctx.ui, m_ctx.lang, [&] { (this->*handler)(); }); };
    };
    connect(m_edit1, &QLineEdit::editingFinished, this, &TFormSetting::Edit1EditingDone);
    connect(m_edit2, &QLineEdit::editingFinished, this, &TFormSetting::Edit1EditingDone);
    connect(m_speedButton1, &QToolButton::clicked, this, reported(&TFormSetting::SpeedButton1Click));
    connect(m_speedButton2, &QToolButton::clicked, this, reported(&TFormSetting::SpeedButton2Click));
    connect(m_chB1, &QCheckBox::stateChanged, this, reported(&TFormSetting::ChB1Change));
    connect(m_button1, &QPushButton::clicked, this, reported(&TFormSetting::Button1Click));
    connect(m_button2, &QPushButton::clicked, this, reported(&TFormSetting::Button2Click));
    connect(m_button3, &QPushButton::clicked, this, reported(&TFormSetting::Button3Click));
    connect(m_button4, &QPushButton::clicked, this, reported(&TFormSetting::Button4Click));
    connect(m_button5, &QPushButton::clicked, this, reported(&TFormSetting::Button5Click));
    connect(m_button6, &QPushButton::clicked, this, reported(&TFormSetting::Button6Click));
}

void TFormSetting::setRemoteSessionProbe(std::function<bool()> probe)
{
    m_remoteSession = std::move(probe);
}

TFormSetting::Kind TFormSetting::installKind() const
{
    const bool remote = m_remoteSession ? m_remoteSession() : Desktop::isRemoteSession();
    switch (medocInstallKind(m_ctx.Connect.Path_Medoc, remote)) {
    case MedocInstallKind::ServerOrTerminal:
        return Kind::NetworkClient;
    case MedocInstallKind::Local:
        return Kind::Local;
    case MedocInstallKind::Workstation:
        return Kind::Station;
    case MedocInstallKind::None:
        break;
    }
    return Kind::Other;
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
    m_button2->setEnabled(false);
    m_chB1->setEnabled(false);
    m_edit2->setEnabled(true);
    m_label2->setEnabled(true);

    const LanguageTable &lng = m_ctx.lang;
    const TConnect &c = m_ctx.Connect;
    setWindowTitle(lng.lngSettingsForFirm + m_ctx.firmName + QLatin1Char('"')
                   + lng.lngEdrpouSeparator + c.EDRPOU + lng.lngBranchSeparator + c.Filiya_Medoc);

    m_button1->setText(lng.lngCloseButton);
    m_label2->setText(lng.lngServer);
    m_button3->setText(lng.lngTest);
    m_button6->setText(lng.lngReset);
    m_button2->setText(lng.lngSaveButton);
    m_label1->setText(lng.lngDbFile);
    m_chB1->setText(lng.lngAutoCloseMedoc);
    m_button4->setText(lng.lngDesktopShortcut);
    m_button5->setText(lng.lngStartMenuShortcut);

    if (c.Medoc_baza.isEmpty()) {
        defaul_set();
        return;
    }
    switch (installKind()) {
    case Kind::NetworkClient:
        setNetworkHints();
        m_edit1->setText(c.Medoc_baza);
        m_edit2->setText(c.Medoc_server);
        break;
    case Kind::Local:
        m_edit1->setToolTip(QString());
        m_edit2->setToolTip(lng.lngHintLocalServer);
        m_edit1->setText(c.Medoc_baza);
        m_edit2->setText(c.Medoc_server);
        m_chB1->setEnabled(true);
        // The mark first, so the change handler sees no difference.
        m_autoCloseMark = c.AutoCloseMedoc ? 1 : 0;
        m_chB1->setChecked(c.AutoCloseMedoc);
        break;
    case Kind::Station:
        setNetworkHints();
        m_speedButton1->hide();
        m_edit1->setText(c.Medoc_baza);
        m_edit2->setText(c.Medoc_server);
        break;
    case Kind::Other:
        break;
    }
}

void TFormSetting::setNetworkHints()
{
    m_edit1->setToolTip(m_ctx.lang.lngHintServerDbFile);
    m_edit2->setToolTip(m_ctx.lang.lngHintServer);
}

void TFormSetting::markChanged()
{
    m_changed = true;
    m_button2->setEnabled(true);
}

void TFormSetting::defaul_set()
{
    const QString &pathMedoc = m_ctx.Connect.Path_Medoc;
    switch (installKind()) {
    case Kind::NetworkClient:
        setNetworkHints();
        m_edit1->setText(medocLocalDatabase(pathMedoc));
        m_edit2->setText(GetComputerNameText() + QLatin1String(medocDefaultPort));
        m_chB1->setEnabled(false);
        markChanged();
        break;
    case Kind::Local:
        m_edit1->setToolTip(QString());
        m_edit2->setToolTip(m_ctx.lang.lngHintLocalServer);
        m_edit1->setText(medocLocalDatabase(pathMedoc));
        m_chB1->setEnabled(true);
        markChanged();
        break;
    case Kind::Station:
        setNetworkHints();
        m_speedButton1->hide();
        break;
    case Kind::Other:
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
    m_edit1->setText(QDir::toNativeSeparators(picked));
    markChanged();
}

void TFormSetting::SpeedButton2Click()
{
    // Deliberately not a change: it only proposes this computer.
    m_edit2->setText(GetComputerNameText() + QLatin1String(medocDefaultPort));
}

void TFormSetting::ChB1Change()
{
    const int state = m_chB1->isChecked() ? 1 : 0;
    if (state != m_autoCloseMark) {
        m_autoCloseMark = AutoCloseChanged;
        markChanged();
    }
}

void TFormSetting::Button2Click()
{
    const bool autoClose = m_chB1->isChecked();
    if (!SettingsWindowOps::saveDatabaseKeys(m_ctx.ProgramFolder, m_ctx.firmName, m_edit1->text(),
                                             m_edit2->text(), autoClose)) {
        // Nothing was written: the edits stay marked as unsaved.
        throw TamblinError(cannotWriteFileText(m_ctx.lang, firmSettingsPath(m_ctx.ProgramFolder)));
    }
    m_ctx.Connect.Medoc_baza = m_edit1->text();
    m_ctx.Connect.Medoc_server = m_edit2->text();
    m_ctx.Connect.AutoCloseMedoc = autoClose;
    m_changed = false;
    m_button2->setEnabled(false);
    m_autoCloseMark = autoClose ? 1 : 0;
}

void TFormSetting::Button1Click()
{
    close();
}

void TFormSetting::Button3Click()
{
    MedocDatabase database(m_ctx.settings.dbPassword);
    database.setUnknownErrorText(m_ctx.lang.lngUnknownDbError);
    const bool remote = m_remoteSession ? m_remoteSession() : Desktop::isRemoteSession();
    TestMedocConnection(m_ctx.Connect.Path_Medoc, m_edit1->text(), m_edit2->text(), m_chB1->isChecked(),
                        database, m_ctx.lang, *m_ctx.ui, remote);
}

void TFormSetting::createShortcut(int folderKind)
{
    const QString name = SettingsWindowOps::shortcutName();
    if (!TShortcutMaker().CreateShortcut(folderKind, name, SettingsWindowOps::shortcutIcon(m_ctx.ProgramFolder),
                                         m_ctx.ProgramFolder,
                                         SettingsWindowOps::shortcutTarget(m_ctx.ProgramFolder,
                                                                           QCoreApplication::applicationDirPath())))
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
