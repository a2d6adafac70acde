#pragma once

#include "sandbox/medoc/SandboxDocumentState.h"

#include <QDate>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>

// The stand-in's database: db/Zvit.fdb opened with the embedded engine and held open for the
// whole run, so that no other process can open it meanwhile (the engine's exclusive lock).
// Storage: card (documents), docrow (table rows), docfield (header fields), firm, reestr;
// see schema.sql. Failures of statements are thrown as TamblinError.
class SandboxDatabase : public QObject
{
    Q_OBJECT

public:
    explicit SandboxDatabase(QObject *parent = nullptr);
    ~SandboxDatabase() override;

    // How a database file is reached: on Linux by the embedded engine; on Windows (under wine)
    // by the embedded engine too when the installation is local (the client is fbembed.dll),
    // else through the run's Firebird server on 127.0.0.1, port TAMBLIN_FIREBIRD_PORT (else
    // 3050), password TAMBLIN_DB_PASSWORD (else "plumbrook"), which names a file of drive Z: by
    // its Linux path.
    struct Location
    {
        QString name;
        QString password;
    };
    static Location locate(const QString &path);
    // Whether the Windows stand-in opens its database by file path with the embedded engine.
    static void setEmbeddedEngine(bool embedded);

    // Creates the file from the schema (and the seed, when given) when it does not exist.
    static bool create(const QString &path, const QString &schemaPath, const QString &seedPath,
                       QString *error);
    bool open(const QString &path, QString *error);
    void close();
    bool isOpen() const;
    QString path() const { return m_path; }

    // Runs an isql script statement by statement, committing each.
    bool runScript(const QString &scriptPath, QString *error);

    // Whether the login and password are a user's of the database; no value when it knows no
    // users at all (then any start is let in).
    std::optional<bool> loginAccepted(const QString &login, const QString &password);

    std::optional<int> firmId(const QString &edrpou, int dept);
    QString firmName(const QString &edrpou, int dept);

    std::shared_ptr<SandboxDocumentState> documentByCode(const QString &firmEdrpou, int code);
    std::shared_ptr<SandboxDocumentState> documentByExDocId(const QString &firmEdrpou, const QString &exDocId);
    void saveDocument(SandboxDocumentState &document);

    // Documents of a firm, narrowed by a condition over card's columns with '?' parameters.
    QList<QVariantMap> documents(const QString &firmEdrpou, const QString &condition,
                                 const QVariantList &parameters);
    QList<QVariantMap> allDocuments();
    QList<QVariantMap> registerRows(const QString &firmEdrpou, int docType, int direction,
                                    const QDate &from, const QDate &to);

    // The tax service's answer to a query: a new document of the same form whose parent is the
    // query, with rows for every other distinct counterparty of the query (the first, third, ...).
    // Returns the answer's code.
    int answerQuery(int queryCode);
    // The latest query that has no answer yet, or 0.
    int latestUnansweredQuery();

    // The primary document types a register lists (10100 ... 10105; there is no 10102).
    static bool isPrimaryDocType(int type);
    // Header fields delivered in the ANSI code page (names, and the number "NUM").
    static bool isAnsiHeaderField(const QString &name);
    static QString formCodeOf(const QString &charCode);
    static QStringList tableFieldsOf(const QString &charCode);
    static QString newExDocId();

signals:
    void documentsChanged();

private:
    struct LoadStatements;
    // The statements a document's opening runs, prepared once: a register opens every
    // document it lists, and preparing costs more than running. They read in one transaction
    // of their own, which sees nothing committed after it began, so every write drops them.
    // Nobody else writes meanwhile: the engine holds the file exclusively.
    LoadStatements &loadStatements();
    std::shared_ptr<SandboxDocumentState> loadDocument(QSqlQuery &card, const QVariantList &parameters);

    QString m_connectionName;
    QString m_path;
    std::unique_ptr<LoadStatements> m_load;
};
