#pragma once

#include "settings/MedocFacts.h"

// The settings window's view of M.E.Doc, from the installation kinds and the database link.
class MedocSettingsFacts : public MedocFacts
{
public:
    Kind installKind(const QString &pathMedoc, bool remoteSession) const override;
    QString localDatabase(const QString &pathMedoc) const override;
    QString thisComputerServer() const override;
    void testConnection(const SessionContext &ctx, const QString &database, const QString &server, bool autoClose,
                        bool remoteSession) const override;
};
