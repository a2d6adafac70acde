#pragma once

#include "core/QueryRow.h"

#include <QString>

class Interaction;
class MedocDatabase;
struct MedocLink;
struct TConnect;

// Form code of the query on counterparties and its journal form number.
inline constexpr char kQueryFormCode[] = "P2000201";
inline constexpr int kQueryJournalFormCode = 7435;

// A fresh GUID, upper-case, 8-4-4-4-12, without braces; empty when none can be made.
QString NewExchangeDocId();

// Writes the query document through M.E.Doc's automation server and sets medocOrgId from
// SeekOrg. False when M.E.Doc does not know the firm: then no document is made.
bool CreateQueryDocument(const QueryTable &table, const QString &exchangeDocId, const TConnect &c,
                         QString &medocOrgId, Interaction &ui);

// Enters the query into M.E.Doc's journal of queries and advances its generator; returns the
// new journal code. Throws TamblinError when no document carries the exchange id.
int RegisterQueryInDatabase(MedocDatabase &db, const TConnect &c, const QString &medocOrgId,
                            const QString &exchangeDocId, Interaction &ui);

struct PendingQuery;

// How a pending query went into the journal.
enum class PendingRegistration {
    Entered,          // a new journal entry was made
    AlreadyInJournal, // its document already had one: nothing written
    NoDocument,       // no document carries the exchange id: nothing written
};

// Enters a pending query into the journal unless the journal already holds an entry for the
// document found by its exchange id, so a query is never entered twice.
PendingRegistration RegisterPendingQuery(MedocDatabase &db, const TConnect &c, const PendingQuery &query,
                                         Interaction &ui);

// Enters the pending queries of link.firmName into the journal, oldest first, and drops each
// from the pending file once entered. Waits for the database as the transfer does; false when
// the user cancelled that wait (the entries stay). A query whose document is gone is dropped
// with a message.
bool RegisterPendingQueries(MedocLink &link);

// The same at the program's start: a failure is shown as a message and the start goes on.
void RegisterPendingQueriesAtStart(MedocLink &link);

// The whole transfer of the query table (the grid's rows as BuildQueryTable gives them), from
// starting M.E.Doc to the final message; the firm's pending queries go into the journal first.
// When the user cancels the wait for the database, the query is kept as pending.
// medocOrgId and exchangeDocId keep their values for the rest of the run.
void TransferQueryTable(MedocLink &link, const QueryTable &table, QString &medocOrgId,
                        QString &exchangeDocId);
