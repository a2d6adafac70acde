#pragma once

#include <QString>
#include <QStringList>

class Interaction;
struct LanguageTable;
class MedocDatabase;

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

// Asks the last M.E.Doc window to close, then waits Waits::medocCloseMs.
void AutoCloseMedoc(Interaction &ui);

// The settings window's connection test with the values being edited; changes no setting.
// True when the connection was made.
bool TestMedocConnection(const QString &pathMedoc, const QString &medocBaza,
                         const QString &medocServer, bool autoCloseTicked, MedocDatabase &db,
                         const LanguageTable &lng, Interaction &ui, bool remoteSession);
