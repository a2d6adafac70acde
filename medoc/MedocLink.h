#pragma once

#include <QString>

#include <functional>

class Interaction;
struct LanguageTable;
class MedocDatabase;
struct SessionContext;
struct TConnect;

// The link to M.E.Doc's database: the record it works on, the attempts to connect, waiting for
// the database and finding it again, and keeping the keys that name it.

// What the database link works with: the application's records, passed by reference so the
// link updates them in place. The firm's section of FIRM_SETTINGS.INI is firmName.
struct MedocLink
{
    TConnect &connect;
    const LanguageTable &lng;
    Interaction &ui;
    MedocDatabase &database;
    bool &databaseUnreachable;
    QString programFolder;                        // with trailing separator
    QString firmName;                             // text of the main window's firm selector
    std::function<void()> showServerPathWindow{}; // modal; edits connect.Medoc_baza / Medoc_server
    std::function<bool()> remoteSession{};        // empty: ask the desktop
    int medocStartPollMs = 500;                   // StartMedoc's poll, from the program settings
    // Tests only: called at the named points of a transfer ("document": the document is saved;
    // "journal": the database is free, the journal entry comes next).
    std::function<void(const QString &point)> checkpoint{};
};

// The link over the shared session state; valid while ctx and database live.
MedocLink medocLinkFor(SessionContext &ctx, MedocDatabase &database,
                       std::function<void()> showServerPathWindow = {});

// One attempt with the given target after Waits::databaseAttemptPauseMs; true means it failed.
// The error itself is not shown. Leaves the database disconnected.
bool TryConnectOnce(MedocDatabase &db, const TConnect &c, Interaction &ui);

// One attempt and up to Waits::databaseRetries more with the firm's Medoc_baza / Medoc_server;
// the outcome goes to link.databaseUnreachable. An open M.E.Doc window stops it before any
// attempt.
void ConnectWithRetries(MedocLink &link);

// "Close M.E.Doc first", over the main window.
void showCloseMedocMessage(const MedocLink &link);

bool isRemoteSession(const MedocLink &link);

void reloadDatabaseKeys(MedocLink &link);
// Writes Medoc_baza and Medoc_server of link.connect into the firm's section. A failed write is
// reported to the user (general error report) and gives false; memory keeps the values.
bool saveDatabaseKeys(const MedocLink &link);

// Works out Medoc_baza / Medoc_server from the installation kind and keeps them when the
// database answers; tells the user when it never does.
void DetectMedocDatabase(MedocLink &link);
// The saved keys first, then detection.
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

// Asks MedocBlocksDatabase again after each Waits::databaseRecheckMs until the database is free. False when the
// user cancelled the wait.
bool WaitForDatabase(MedocLink &link);
