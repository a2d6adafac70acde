#pragma once

#include "core/SelectDokum.h"

#include <QString>

class Interaction;
struct LanguageTable;
struct TConnect;

// Type codes of M.E.Doc's primary documents (there is no 10102).
inline constexpr int kTaxInvoiceCode = 10100;
inline constexpr int kAnnex2Code = 10101;
inline constexpr int kBillCode = 10103;
inline constexpr int kActCode = 10104;
inline constexpr int kWaybillCode = 10105;

// The type code of a document kind text of the current language (outgoing or incoming
// wording alike); 0 when the text names none of the ten kinds.
int DocumentTypeCode(const QString &kind, const LanguageTable &lng);

// Header fields that carry the counterparty and the document's number and date.
struct RegisterFields
{
    const char *edrpou;
    const char *name;
    const char *docDate;
    const char *docNumber;
};
RegisterFields RegisterFieldsOf(int documentTypeCode, bool outgoing);

// A text M.E.Doc delivers in the system's ANSI code page, one byte per character, as
// UTF-16. A text that already holds characters beyond one byte is Unicode and kept as it is.
QString AnsiFieldText(const QString &delivered);

// Appends to rows, in register order, one row per document of the firm's register of that
// kind and direction dated within the period (both "dd.mm.yyyy", both days included); each
// document is opened and closed once. A kind none of the ten: a message, nothing is asked of
// M.E.Doc. A date that is no date throws TamblinError before M.E.Doc is asked. A firm M.E.Doc
// does not know gives no rows. An error of M.E.Doc is thrown as TamblinError; the rows read
// before it stay in rows.
void ReadMedocRegister(const TConnect &c, bool outgoing, const QString &kind, const QString &dateFrom,
                       const QString &dateTo, TSelectDokum &rows, const LanguageTable &lng, Interaction &ui);
