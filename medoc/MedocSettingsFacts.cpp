#include "medoc/MedocSettingsFacts.h"

#include "medoc/MedocDatabase.h"
#include "medoc/MedocInstall.h"
#include "settings/SessionContext.h"

MedocFacts::Kind MedocSettingsFacts::installKind(const QString &pathMedoc, bool remoteSession) const
{
    switch (medocInstallKind(pathMedoc, remoteSession)) {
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

QString MedocSettingsFacts::localDatabase(const QString &pathMedoc) const
{
    return medocLocalDatabase(pathMedoc);
}

QString MedocSettingsFacts::thisComputerServer() const
{
    return GetComputerNameText() + QLatin1String(medocDefaultPort);
}

void MedocSettingsFacts::testConnection(const SessionContext &ctx, const QString &database, const QString &server,
                                        bool autoClose, bool remoteSession) const
{
    MedocDatabase db(ctx.settings.dbPassword);
    db.setUnknownErrorText(ctx.lang.lngUnknownDbError);
    TestMedocConnection(ctx.Connect.Path_Medoc, database, server, autoClose, db, ctx.lang, *ctx.ui, remoteSession);
}
