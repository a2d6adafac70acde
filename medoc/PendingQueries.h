#pragma once

#include <QList>
#include <QString>

// A query whose document M.E.Doc holds but which is not yet in M.E.Doc's journal of queries,
// because the user gave up waiting for the database. Kept in the program folder until entered.
struct PendingQuery
{
    QString exchangeDocId;
    QString medocOrgId;
    QString firm;  // section of FIRM_SETTINGS.INI the query was made for

    bool operator==(const PendingQuery &) const = default;
};

// PENDING_QUERIES.json in the program folder (given with its trailing separator).
QString PendingQueriesPath(const QString &programFolder);

// The entries in the order they were added; none when there is no file. Throws TamblinError
// when the file cannot be read or is not one the program wrote.
QList<PendingQuery> ReadPendingQueries(const QString &programFolder);

// Replaces the file as a whole, atomically; no entries remove it. Throws TamblinError when
// the file cannot be written or removed.
void WritePendingQueries(const QString &programFolder, const QList<PendingQuery> &entries);

// Appends one entry / drops the entries equal to one, rewriting the file as above.
void AddPendingQuery(const QString &programFolder, const PendingQuery &entry);
void RemovePendingQuery(const QString &programFolder, const PendingQuery &entry);
