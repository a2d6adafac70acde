#include "medoc/MedocRegister.h"

#include "medoc/AnswerReading.h"
#include "medoc/MedocFirm.h"
#include "platform/automation/Automation.h"
#include "platform/base/CodePage.h"
#include "settings/TConnect.h"
#include "ui/Interaction.h"
#include "ui/LanguageTable.h"

#include <QElapsedTimer>

namespace {

AutomationPtr fieldItem(const AutomationPtr &fields, const char *name)
{
    return fields->callObject(QStringLiteral("Item"), {QString::fromLatin1(name)});
}

QString fieldText(const AutomationPtr &fields, const char *name)
{
    return Automation::toText(fieldItem(fields, name)->get(QStringLiteral("Value")));
}

}

int DocumentTypeCode(const QString &kind, const LanguageTable &lng)
{
    const std::pair<const QString *, int> kinds[] = {
        {&lng.lngTaxInvoice, kTaxInvoiceCode},     {&lng.lngIncomingTaxInvoices, kTaxInvoiceCode},
        {&lng.lngAnnex2, kAnnex2Code},             {&lng.lngAnnex2Incoming, kAnnex2Code},
        {&lng.lngBill, kBillCode},                 {&lng.lngBills, kBillCode},
        {&lng.lngActOfWork, kActCode},             {&lng.lngActsOfWork, kActCode},
        {&lng.lngSalesInvoice, kWaybillCode},      {&lng.lngReceiptInvoice, kWaybillCode},
    };
    if (kind.isEmpty())
        return 0;
    for (const auto &[text, code] : kinds) {
        if (*text == kind)
            return code;
    }
    return 0;
}

RegisterFields RegisterFieldsOf(int documentTypeCode, bool outgoing)
{
    const char *edrpou = outgoing ? "EDR_POK" : "FIRM_EDRPOU";
    const char *name = outgoing ? "N3" : "FIRM_NAME";
    switch (documentTypeCode) {
    case kTaxInvoiceCode:
        return {edrpou, name, "N11", "N2_11"};
    case kAnnex2Code:
        return {edrpou, name, "N15", "N1_11"};
    default:
        if (outgoing)
            return {"SIDE_EDRPOU_K", "SIDE_CD_K", "DOCDATE", "NUM"};
        return {"FIRM_EDRPOU", "FIRM_NAME", "DOCDATE", "NUM"};
    }
}

QString AnsiFieldText(const QString &delivered)
{
    for (QChar c : delivered) {
        if (c.unicode() > 0xFF)
            return delivered;
    }
    return CodePage::toUnicode(delivered.toLatin1());
}

void ReadMedocRegister(const TConnect &c, bool outgoing, const QString &kind, const QString &dateFrom,
                       const QString &dateTo, TSelectDokum &rows, const LanguageTable &lng, Interaction &ui)
{
    // Everything that can be refused is refused before M.E.Doc is asked anything.
    const int code = DocumentTypeCode(kind, lng);
    if (code == 0) {
        ui.showMyDialog(lng.lngWarning, lng.lngUnknownDocumentKind.arg(kind), DialogKind::Warning,
                        buttonBit(DialogButton::OK));
        return;
    }
    const QDate from = readDayMonthYear(dateFrom, lng);
    const QDate to = readDayMonthYear(dateTo, lng);
    const RegisterFields names = RegisterFieldsOf(code, outgoing);
    const bool numberIsAnsi = qstrcmp(names.docNumber, "NUM") == 0;

    const MedocFirm firm = selectMedocFirm(c, lng, ui);
    const AutomationPtr provider = firm.app->callObject(QStringLiteral("GetPrimaryDocs"));
    if (!firm.selected)
        return;

    const AutomationPtr reg = provider->callObject(QStringLiteral("GetPrimaryReestr"),
                                                   {code, outgoing ? 1 : 2, from, to});
    reg->call(QStringLiteral("First"));
    // The register's field object follows its cursor: fetched once, read on every row.
    const AutomationPtr cardCode = fieldItem(reg->getObject(QStringLiteral("Fields")), "CARDCODE");
    QElapsedTimer sincePump;
    while (!automationBool(reg->get(QStringLiteral("EOF")))) {
        const QVariant card = cardCode->get(QStringLiteral("Value"));
        const AutomationPtr document = firm.app->callObject(QStringLiteral("opendocumentbycode"), {card, 0});
        const AutomationPtr fields = document->callObject(QStringLiteral("datasets"))->getObject(QStringLiteral("Fields"));
        TTSelectDokum row;
        row.Edrpou = fieldText(fields, names.edrpou);
        row.Name = AnsiFieldText(fieldText(fields, names.name));
        row.DocDate = fieldText(fields, names.docDate);
        row.DocNumber = fieldText(fields, names.docNumber);
        if (numberIsAnsi)
            row.DocNumber = AnsiFieldText(row.DocNumber);
        document->call(QStringLiteral("Close"));
        // Only a document read whole becomes a row.
        rows.append(row);
        pumpWhenDue(sincePump, ui);
        reg->call(QStringLiteral("Next"));
    }
}
