#pragma once

#include <QSqlQuery>
#include <QString>

#include <functional>

class Interaction;
struct LanguageTable;
struct SessionContext;
struct TConnect;

// The program's one connection to M.E.Doc's Firebird database (QIBASE driver, user SYSDBA).
// It is opened for one series of statements and closed afterwards; nothing stays connected
// between uses. Failures are thrown as TamblinError carrying the database's own text, with the
// password removed should the driver ever echo it.
class MedocDatabase
{
public:
    explicit MedocDatabase(const QString &password);
    ~MedocDatabase();
    MedocDatabase(const MedocDatabase &) = delete;
    MedocDatabase &operator=(const MedocDatabase &) = delete;

    // The file alone (the embedded engine opens it in-process), or "host/port" + ":" + file.
    static QString connectionTarget(const QString &medocBaza, const QString &medocServer);

    void setTarget(const QString &medocBaza, const QString &medocServer);
    QString target() const { return m_target; }

    void connect();
    void disconnect();
    bool isConnected() const;

    // A statement on the open connection, inside its current transaction.
    QSqlQuery query();
    // Commits the current transaction and starts the next one.
    void commit();

    QString scrubbed(const QString &text) const;

    // What a failure says when the driver gives no text of its own (from the language table).
    void setUnknownErrorText(const QString &text) { m_unknownErrorText = text; }

private:
    QString m_connectionName;
    QString m_password;
    QString m_target;
    QString m_unknownErrorText;
};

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

// One attempt with the given target after a 100 ms pause; true means it failed. The error
// itself is not shown. Leaves the database disconnected.
bool TryConnectOnce(MedocDatabase &db, const TConnect &c, Interaction &ui);

// Up to 11 attempts with the firm's Medoc_baza / Medoc_server; the outcome goes to
// link.databaseUnreachable. An open M.E.Doc window stops it before any attempt.
void ConnectWithRetries(MedocLink &link);

// "Close M.E.Doc first", over the main window.
void showCloseMedocMessage(const MedocLink &link);
