#include "medoc/MedocLink.h"

#include "medoc/MedocDatabase.h"
#include "medoc/MedocInstall.h"
#include "platform/desktop/Desktop.h"
#include "platform/base/TamblinError.h"
#include "settings/FirmSettings.h"
#include "settings/IniFile.h"
#include "settings/SessionContext.h"
#include "settings/SettingsSave.h"
#include "settings/SettingsTable.h"
#include "settings/TConnect.h"
#include "ui/Interaction.h"
#include "ui/LanguageTable.h"
#include "ui/Waits.h"
#include "ui/WindowSearch.h"

#include <QGuiApplication>

MedocLink medocLinkFor(SessionContext &ctx, MedocDatabase &database,
                       std::function<void()> showServerPathWindow)
{
    return MedocLink{ctx.Connect,         ctx.lang,     *ctx.ui,
                     database,            ctx.DatabaseUnreachable,
                     ctx.ProgramFolder,   ctx.firmName, std::move(showServerPathWindow),
                     {},                  ctx.settings.medocStartPollMs};
}

bool TryConnectOnce(MedocDatabase &db, const TConnect &c, Interaction &ui)
{
    ui.sleep(Waits::databaseAttemptPauseMs);
    db.disconnect();
    db.setTarget(c.Medoc_baza, c.Medoc_server);
    bool failed = false;
    try {
        db.connect();
    } catch (const TamblinError &) {
        failed = true;
    }
    db.disconnect();
    return failed;
}

void ConnectWithRetries(MedocLink &link)
{
    if (IF_Run_Prog(QStringLiteral("M.E.DOC"))) {
        showCloseMedocMessage(link);
        return;
    }
    link.ui.processEvents();
    link.ui.showMarquee(link.lng.lngDbConnecting);
    link.ui.processEvents();
    link.databaseUnreachable = false;
    int counter = 0;
    while (TryConnectOnce(link.database, link.connect, link.ui)) {
        link.ui.processEvents();
        ++counter;
        if (counter > Waits::databaseRetries) {
            link.databaseUnreachable = true;
            link.ui.hideMarquee();
            return;
        }
        link.ui.sleep(Waits::databaseRetryPauseMs);
    }
    link.ui.hideMarquee();
}

void showCloseMedocMessage(const MedocLink &link)
{
    // A wait cursor left by the caller would contradict a message that asks the user to act.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }
    link.ui.showMyDialog(link.lng.lngWarning, link.lng.lngCloseMedoc, DialogKind::Information, buttonBit(DialogButton::OK));
}

bool isRemoteSession(const MedocLink &link)
{
    return link.remoteSession ? link.remoteSession() : Desktop::isRemoteSession();
}

void reloadDatabaseKeys(MedocLink &link)
{
    const IniFile ini(firmSettingsPath(link.programFolder));
    link.connect.Medoc_baza = readSetting(ini, Keys::medocBaza, link.firmName);
    link.connect.Medoc_server = readSetting(ini, Keys::medocServer, link.firmName);
}

bool saveDatabaseKeys(const MedocLink &link)
{
    IniFile ini(firmSettingsPath(link.programFolder));
    writeDatabaseKeys(ini, link.firmName, link.connect.Medoc_baza, link.connect.Medoc_server);
    // The detected values stay in memory either way, so the running operation goes on.
    return saveOrReport(ini, link.ui, link.lng);
}

void DetectMedocDatabase(MedocLink &link)
{
    TConnect &c = link.connect;
    const QString port = QString::fromLatin1(medocDefaultPort);
    const auto connectAndSave = [&link] {
        ConnectWithRetries(link);
        if (link.databaseUnreachable)
            return false;
        saveDatabaseKeys(link);
        return true;
    };
    const auto askServerPath = [&link] {
        if (link.showServerPathWindow)
            link.showServerPathWindow();
        link.ui.processEvents();
    };

    switch (medocInstallKind(c.Path_Medoc, isRemoteSession(link))) {
    case MedocInstallKind::Local:
        c.Medoc_baza = medocLocalDatabase(c.Path_Medoc);
        c.Medoc_server.clear();
        if (connectAndSave())
            return;
        break;
    case MedocInstallKind::Workstation:
        c.Medoc_server = readStationConfigHost(medocInstallFolder(c.Path_Medoc)) + port;
        askServerPath();
        if (connectAndSave())
            return;
        break;
    case MedocInstallKind::ServerOrTerminal:
        c.Medoc_baza = medocLocalDatabase(c.Path_Medoc);
        c.Medoc_server = GetComputerNameText() + port;
        if (connectAndSave())
            return;
        askServerPath();
        if (connectAndSave())
            return;
        break;
    case MedocInstallKind::None:
        break;
    }

    link.ui.showMyDialog(link.lng.lngWarning, link.lng.lngDbConnectFailed, DialogKind::Error, buttonBit(DialogButton::OK));
}

void RecoverDatabaseLink(MedocLink &link)
{
    reloadDatabaseKeys(link);
    if (!link.connect.Medoc_baza.isEmpty())
        ConnectWithRetries(link);
    if (link.databaseUnreachable)
        DetectMedocDatabase(link);
}

DatabaseGate MedocBlocksDatabase(MedocLink &link)
{
    if (IF_Run_Prog(QStringLiteral("M.E.DOC"))) {
        showCloseMedocMessage(link);
        return DatabaseGate::Blocked;
    }
    link.ui.processEvents();
    if (!link.databaseUnreachable)
        return DatabaseGate::Open;
    RecoverDatabaseLink(link);
    if (link.databaseUnreachable) {
        // A database that stays away would bring this message back every second for good:
        // the user may stop waiting.
        const DialogButton answer = link.ui.showMyDialog(
            link.lng.lngWarning, link.lng.lngDbConnectFailed, DialogKind::Error,
            buttonBit(DialogButton::Retry) | buttonBit(DialogButton::Cancel));
        return answer == DialogButton::Retry ? DatabaseGate::Blocked : DatabaseGate::Cancelled;
    }
    return DatabaseGate::Open;
}

bool WaitForDatabase(MedocLink &link)
{
    for (;;) {
        switch (MedocBlocksDatabase(link)) {
        case DatabaseGate::Open:
            return true;
        case DatabaseGate::Cancelled:
            return false;
        case DatabaseGate::Blocked:
            // After M.E.Doc was seen open, the database is asked again before it counts as
            // free: M.E.Doc may still hold it for a moment after its window has gone.
            link.databaseUnreachable = true;
            link.ui.sleep(Waits::databaseRecheckMs);
            break;
        }
    }
}
