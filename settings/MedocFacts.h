#pragma once

#include <QString>

struct SessionContext;

// What the settings window learns of M.E.Doc: the kind of its installation, the database file
// it keeps locally, this computer as the database server, and the connection test. The medoc
// subsystem lies above this one, so the program hands the window its implementation
// (medoc/MedocSettingsFacts.h); the window never links the M.E.Doc operations itself.
class MedocFacts
{
public:
    enum class Kind { NetworkClient, Local, Station, Other };

    virtual ~MedocFacts() = default;
    virtual Kind installKind(const QString &pathMedoc, bool remoteSession) const = 0;
    virtual QString localDatabase(const QString &pathMedoc) const = 0;
    // "<computer name>/<default port>"
    virtual QString thisComputerServer() const = 0;
    // Tests the values being edited and tells the user the outcome; changes no setting.
    virtual void testConnection(const SessionContext &ctx, const QString &database, const QString &server,
                                bool autoClose, bool remoteSession) const = 0;
};
