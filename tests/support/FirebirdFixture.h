#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#ifdef _WIN32
#include "support/LinuxShell.h"
#endif

// Fresh M.E.Doc databases for tests.
//
// Each fixture owns one temporary folder, open to every user so that the Firebird server
// (which runs as the "firebird" user) can open the files in it as well as the test's own
// embedded engine. createDatabase() makes a new database there with isql-fb and runs
// sandbox/medoc/schema.sql in it (tables card and govqry, generator gen_govqry_id), plus any
// extra scripts, e.g. seed data:
//
//     FirebirdFixture fb;
//     QVERIFY2(fb.isValid(), qPrintable(fb.errorString()));
//     const QString path = fb.createDatabase();            // <folder>/Zvit.fdb
//     QVERIFY2(!path.isEmpty(), qPrintable(fb.errorString()));
//     MedocDatabase db(FirebirdFixture::password());
//     db.setTarget(path, QString());                        // embedded engine
//     db.setTarget(path, FirebirdFixture::serverAddress()); // through the server
//
// Under wine the folder lies on drive C:, the fixture's isql-fb runs as a Linux program with the
// file's Linux path (serverPath()), and the test's own connections use the tests' fbembed.dll,
// which opens a local file by its Windows path with the same embedded engine.
//
// The server is the run's own (scripts/with-private-firebird.sh, port TAMBLIN_FIREBIRD_PORT), or
// else the shared one on 3050 of scripts/start-firebird.sh; tests that need it check
// serverRunning() and skip with its message otherwise. holdOpen() keeps a database attached by a child isql-fb
// process, as a running M.E.Doc does: the embedded engine's exclusive lock then makes every
// other connection to that file fail until releaseHold().
class FirebirdFixture
{
public:
    FirebirdFixture();
    ~FirebirdFixture();
    FirebirdFixture(const FirebirdFixture &) = delete;
    FirebirdFixture &operator=(const FirebirdFixture &) = delete;

    bool isValid() const { return m_valid; }
    QString errorString() const { return m_error; }
    // The temporary folder, with a trailing "/".
    QString folder() const;

    // Creates folder() + relativePath (missing folders included) from the schema and the
    // extra scripts, readable and writable by the server. Returns the absolute path, or
    // empty text with errorString() set.
    QString createDatabase(const QString &relativePath = QStringLiteral("Zvit.fdb"),
                           const QStringList &extraScripts = {});
    // Runs isql statements against a database with the embedded engine.
    bool runSql(const QString &database, const QString &sql);

    bool holdOpen(const QString &database);
    void releaseHold();
    // A database of this fixture as the run's server (and isql-fb) names it: the path itself on
    // Linux, the Linux path behind the Windows one under wine.
    QString serverPath(const QString &path) const;

    static QString schemaPath();
    // The database password: TAMBLIN_DB_PASSWORD, else "plumbrook".
    static QString password();
    // The server's port: TAMBLIN_FIREBIRD_PORT, else 3050.
    static int serverPort();
    // The server in Medoc_server form.
    static QString serverAddress() { return QStringLiteral("127.0.0.1/%1").arg(serverPort()); }
    static bool serverRunning();
    static QString serverMissingMessage();
    static QString isqlProgram();
    // The engine's lock folder in use: FIREBIRD_LOCK, else the shared /tmp/firebird.
    static QString lockFolder();

private:
    bool runIsql(const QStringList &arguments, const QString &input);

    QTemporaryDir m_dir;
    bool m_valid = false;
    QString m_error;
#ifdef _WIN32
    QString m_unixFolder;
    std::unique_ptr<LinuxShell> m_holder;
#else
    std::unique_ptr<QProcess> m_holder;
#endif
};
