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

// The whole transfer of the query table (the grid's rows as BuildQueryTable gives them), from
// starting M.E.Doc to the final message.
// medocOrgId and exchangeDocId keep their values for the rest of the run.
void TransferQueryTable(MedocLink &link, const QueryTable &table, QString &medocOrgId,
                        QString &exchangeDocId);
