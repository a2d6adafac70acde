#pragma once

#include <QString>
#include <QStringList>

class Interaction;
struct LanguageTable;
class MedocDatabase;
struct MedocLink;

// Where M.E.Doc and its database are, told by the exact file name of Path_Medoc.
enum class MedocInstallKind {
    None,             // no known program name (letter case counts)
    Local,            // "ezvit.exe" outside a remote session: single user, local file
    Workstation,      // "station.exe": workstation of a networked installation
    ServerOrTerminal, // "ezvitnet.exe", or "ezvit.exe" inside a remote session
};

MedocInstallKind medocInstallKind(const QString &pathMedoc, bool remoteSession);

// Folder of Path_Medoc with its trailing separator; empty when the path names no folder.
QString medocInstallFolder(const QString &pathMedoc);

// The installation's own database file: folder + "db" + separator + "Zvit.fdb".
QString medocLocalDatabase(const QString &pathMedoc);

// Host of the RemoteServer setting in the lines of "station.exe.config"; empty when the
// setting is missing or its value has no ":".
QString stationConfigHost(const QStringList &lines);

// Reads the installation folder's "station.exe.config"; throws TamblinError when it cannot.
QString readStationConfigHost(const QString &installFolder);

// The port detection always proposes.
inline constexpr auto medocDefaultPort = "/3050";

QString GetComputerNameText();

bool isRemoteSession(const MedocLink &link);

void reloadDatabaseKeys(MedocLink &link);
// Writes Medoc_baza and Medoc_server of link.connect into the firm's section. A failed write is
// reported to the user (general error report) and gives false; memory keeps the values.
bool saveDatabaseKeys(const MedocLink &link);

void DetectMedocDatabase(MedocLink &link);
void RecoverDatabaseLink(MedocLink &link);

// Whether direct database work may go on.
enum class DatabaseGate {
    Open,      // no M.E.Doc window and the database answers
    Blocked,   // an M.E.Doc window is open or the database cannot be reached (each with its message)
    Cancelled, // the database cannot be reached and the user chose to stop waiting
};

// Blocked while direct database work must wait. The message about an unreachable database
// offers Retry and Cancel; Cancel gives Cancelled.
DatabaseGate MedocBlocksDatabase(MedocLink &link);

// Asks MedocBlocksDatabase again after each second until the database is free. False when the
// user cancelled the wait.
bool WaitForDatabase(MedocLink &link);

// Asks the last M.E.Doc window to close, then waits 10 s.
void AutoCloseMedoc(Interaction &ui);

// The settings window's connection test with the values being edited; changes no setting.
// True when the connection was made.
bool TestMedocConnection(const QString &pathMedoc, const QString &medocBaza,
                         const QString &medocServer, bool autoCloseTicked, MedocDatabase &db,
                         const LanguageTable &lng, Interaction &ui, bool remoteSession);
