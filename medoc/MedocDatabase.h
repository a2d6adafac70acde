#pragma once

#include <QSqlQuery>
#include <QString>

struct LanguageTable;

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
