#pragma once

#include "core/QueryRow.h"

#include <QString>

#include <functional>

class Interaction;
struct LanguageTable;
class MedocDatabase;
struct MedocLink;
struct TConnect;

// Form code of the query on counterparties and its journal form number.
inline constexpr char kQueryFormCode[] = "P2000201";
inline constexpr int kQueryJournalFormCode = 7435;

// A fresh GUID, upper-case, 8-4-4-4-12, without braces; empty when none can be made.
QString NewExchangeDocId();

// How far CreateQueryDocument got, for a caller that must know after a failure whether M.E.Doc
// may hold the document.
struct DocumentProgress
{
    // Called once the firm is known, before anything is made; false stops without a document.
    std::function<bool()> beforeDocument;
    bool stopped = false;    // beforeDocument said no
    bool saveAsked = false;  // Save was called: the document may exist
    bool saved = false;      // Save returned: the document exists
};

// Writes the query document through M.E.Doc's automation server and sets medocOrgId from
// SeekOrg. False when M.E.Doc does not know the firm or progress->beforeDocument stopped it:
// then no document is made. A failure of M.E.Doc throws TamblinError; progress tells how far
// the document got.
bool CreateQueryDocument(const QueryTable &table, const QString &exchangeDocId, const TConnect &c,
                         QString &medocOrgId, const LanguageTable &lng, Interaction &ui,
                         DocumentProgress *progress = nullptr);

// Enters the query into M.E.Doc's journal of queries and advances its generator; returns the
// new journal code. Throws TamblinError, with lng's text, when no document carries the
// exchange id.
int RegisterQueryInDatabase(MedocDatabase &db, const TConnect &c, const QString &medocOrgId,
                            const QString &exchangeDocId, const LanguageTable &lng, Interaction &ui);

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
// with a message. entered (when given) counts the new journal entries.
bool RegisterPendingQueries(MedocLink &link, int *entered = nullptr);

// The same at the program's start: what was entered and any failure are shown as a message,
// and the start goes on.
void RegisterPendingQueriesAtStart(MedocLink &link);

// The whole transfer of the query table (the grid's rows as BuildQueryTable gives them), from
// starting M.E.Doc to the final message; the firm's pending queries go into the journal first.
// The query is kept as pending from before its document is begun until its journal entry is
// made, so that a transfer stopped anywhere in between (M.E.Doc failing, the database away,
// the wait cancelled, the program killed) is finished by the next transfer or start.
// medocOrgId and exchangeDocId keep their values for the rest of the run. Once the journal
// entry is made the query is reported created; a kept file that cannot then be rewritten is
// reported after that (its entry is dropped by the next attempt, which finds it in the journal).
void transferQueryTable(MedocLink &link, const QueryTable &table, QString &medocOrgId,
                        QString &exchangeDocId);
