#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// One installation of the M.E.Doc stand-in in a temporary folder, and its process.
class SandboxRun
{
public:
    // Networked: on Windows the database through the run's Firebird server. Local: M.E.Doc's
    // usual installation, the embedded engine's files in its folder and the database opened by
    // its file path; on Windows the folder lies on drive C: as on a user's machine. On Linux
    // both open the file with the embedded engine.
    enum class Kind { Networked, Local };
    explicit SandboxRun(Kind kind = Kind::Networked);
    ~SandboxRun();

    // medoc-sandbox --install <folder> --seed <seed> (--local for a local one); false with
    // errorString() on failure.
    bool install(const QString &seed = QStringLiteral(SANDBOX_SEED));
    // Starts <folder>/ezvit.exe with --control-stdin and the given arguments.
    bool start(const QStringList &arguments = {});
    // Waits until medoc.ZApplication answers; false (errorString() names what was awaited)
    // when the process ended or 60 s passed.
    bool waitForServer();
    // Asks the stand-in to end as a user closing its window would; true when it ended cleanly
    // within 60 s, else false with errorString() set.
    bool quit();
    // Ends a stand-in still running the way a user would: the close request, then SIGTERM
    // (which it handles like a close); SIGKILL only when both go unanswered, with a warning.
    void stop();
    // Ends it abruptly, as a crash or a killed M.E.Doc would: only for tests about that.
    void kill();
    // Ends every copy of this installation that another program (Tamblin) started and that
    // still runs: SIGTERM, which the stand-in takes as its window's close, then SIGKILL with a
    // warning when that is ignored for 15 s. The copies are found by the process ids of the
    // journal's start lines whose program is still one of this installation's folder.
    void stopStartedCopies();
    // The same abruptly (SIGKILL), as a user ends a hung M.E.Doc; waits (15 s at most) until
    // they are gone and says which is not.
    bool killStartedCopies();

    QString folder() const { return m_dir.path(); }
    // The title of the stand-in's window. Titles are global to the display: a test that looks
    // for it runs alone.
    static QString windowTitle() { return QStringLiteral("M.E.DOC IS - sandbox"); }
    // Whether such a window is on the display; asking every one to close, as a user's click
    // would (true when one took the request); waiting up to ms until none is left.
    static bool windowShown();
    static bool closeWindow();
    [[nodiscard]] static bool windowGone(int ms);
    // <folder>/start-medoc, a name that tells no installation kind: starts ezvit.exe with these
    // options before its own arguments. False when it cannot be written.
    bool writeStarter(const QStringList &options = {});
    // The starter's path (start-medoc, or start-medoc.exe on Windows).
    QString starterPath() const;
    // The keys of FIRM_SETTINGS.INI that reach this installation's database: the file for the
    // embedded engine on Linux and in a local installation (a Windows path there); else on
    // Windows the run's server and its path.
    QByteArray databaseKeys() const;
    // FIRM_SETTINGS.INI of a firm "Firm" (EDRPOU 12345678 of the seed) whose M.E.Doc is this
    // installation through start-medoc, its database reached at server (Medoc_server form).
    QByteArray firmSettings(const QString &server) const;
    // Opens the folder and its database to every user: a Firebird server running as its own user
    // reaches the database too. False when a permission cannot be set.
    bool shareWithServer();
    QString databasePath() const { return m_dir.path() + QStringLiteral("/db/Zvit.fdb"); }
    bool isLocal() const { return m_kind == Kind::Local; }
    // The database file as the run's Firebird server names it: the same path on Linux; under
    // wine the Linux path behind drive Z:.
    QString serverDatabasePath() const;
    QProcess &process() { return m_process; }
    QString errorString() const { return m_error; }
    // Every line of journal.jsonl, each parsed (an unparsable line gives an empty object).
    QList<QJsonObject> journal() const;
    // The journal's "call" entries only.
    QList<QJsonObject> calls() const;

    // A connection of the test's own embedded engine to the database (on Windows that is the
    // tests' fbembed.dll for a local installation, else the run's server); check isOpen().
    QSqlDatabase openDatabase(const QString &connectionName);
    // The same through the run's Firebird server (after shareWithServer()); check isOpen().
    QSqlDatabase openServerDatabase(const QString &connectionName);
    static void closeDatabase(const QString &connectionName);

private:
    // Stand-ins started from this folder (by the program, say) other than the one run here.
    QList<qint64> startedCopies() const;
    // Under wine the installation lies on drive Z:, where the run's Firebird server (a Linux
    // program) finds its database by the Linux path.
    static QString folderTemplate(Kind kind);
    Kind m_kind;
    QTemporaryDir m_dir{folderTemplate(m_kind)};
    QProcess m_process;
    QString m_error;
};

// While it lives, the program finds no M.E.Doc automation server, whatever stand-in runs: on
// Linux the automation scope is one nobody serves; on Windows the class name is unregistered
// (and registered again as it was).
class NoMedocServer
{
public:
    NoMedocServer();
    ~NoMedocServer();
    bool active() const { return m_active; }

    NoMedocServer(const NoMedocServer &) = delete;
    NoMedocServer &operator=(const NoMedocServer &) = delete;

private:
#ifdef _WIN32
    QString m_description;
    QString m_classId;
#else
    QByteArray m_scope;
#endif
    bool m_active = false;
};
