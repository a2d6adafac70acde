#include "selection/SelectionOps.h"

#include "medoc/MedocRegister.h"
#include "medoc/StartMedoc.h"
#include "onec/OneCLink.h"
#include "settings/FirmSettings.h"
#include "settings/IniFile.h"
#include "settings/SettingsSave.h"
#include "settings/SettingsTable.h"
#include "settings/StateFields.h"
#include "settings/TConnect.h"
#include "ui/Interaction.h"
#include "ui/LanguageTable.h"

#include <QDate>
#include <QMap>
#include <QSet>

#include <span>

namespace {

const QString kBlankDate = QStringLiteral("__.__.____");

struct Kind
{
    QString LanguageTable::*text;
    QString LanguageTable::*word;
};

const Kind kOutgoing[] = {
    {&LanguageTable::lngTaxInvoice, &LanguageTable::lngTaxInvoicesOut},
    {&LanguageTable::lngActOfWork, &LanguageTable::lngActsOfWorkOut},
    {&LanguageTable::lngBill, &LanguageTable::lngBillsOut},
    {&LanguageTable::lngSalesInvoice, &LanguageTable::lngSalesInvoicesOut},
    {&LanguageTable::lngAnnex2, &LanguageTable::lngAnnexes2Out},
};
const Kind kIncoming[] = {
    {&LanguageTable::lngIncomingTaxInvoices, &LanguageTable::lngTaxInvoicesIn},
    {&LanguageTable::lngAnnex2Incoming, &LanguageTable::lngAnnexes2In},
    {&LanguageTable::lngBills, &LanguageTable::lngBillsIn},
    {&LanguageTable::lngReceiptInvoice, &LanguageTable::lngReceiptInvoicesIn},
    {&LanguageTable::lngActsOfWork, &LanguageTable::lngActsOfWorkIn},
};

bool blankDate(const QString &text)
{
    return text.isEmpty() || text == kBlankDate;
}

bool wholeDate(const QString &text)
{
    return QDate::fromString(text, QStringLiteral("dd.MM.yyyy")).isValid();
}

QString digits(const QString &text)
{
    QString out;
    for (QChar c : text) {
        if (c >= u'0' && c <= u'9')
            out.append(c);
    }
    return out;
}

}

QStringList DocumentKinds(bool outgoing, const LanguageTable &lng)
{
    QStringList kinds;
    for (const Kind &k : outgoing ? std::span<const Kind>(kOutgoing) : std::span<const Kind>(kIncoming))
        kinds.append(lng.*(k.text));
    return kinds;
}

QString KindLabelWord(const QString &kind, const LanguageTable &lng)
{
    for (const auto &table : {std::span<const Kind>(kOutgoing), std::span<const Kind>(kIncoming)}) {
        for (const Kind &k : table) {
            if (!kind.isEmpty() && lng.*(k.text) == kind)
                return lng.*(k.word);
        }
    }
    return {};
}

QString DirectionCaption(bool outgoing, const LanguageTable &lng)
{
    return outgoing ? lng.lngOutgoing : lng.lngIncoming;
}

QString SelectionLabel(const SelectionChoice &choice, const LanguageTable &lng)
{
    return lng.lngSelectPrefix + DirectionCaption(choice.outgoing, lng).toLower() + u' '
           + KindLabelWord(choice.kind, lng) + lng.lngFromInfix
           + (choice.medoc ? QStringLiteral("M.E.Doc IS") : QStringLiteral("1C")) + lng.lngForPeriodFrom
           + choice.dateFrom + QStringLiteral(" по ") + choice.dateTo + u'.';
}

bool OneCConfigured(const TConnect &c)
{
    return !c.Typ_1C.isEmpty() && c.Typ_1C != QStringLiteral("не использовать");
}

namespace {

const StateFields<SelectionWindowState> &selectionWindowFields()
{
    static const StateFields<SelectionWindowState> fields{
        bindList(&SelectionWindowState::sg1ColWidths, Keys::selectionColWidths),
        bindField(&SelectionWindowState::cb1Text, Keys::selectionCb1Text),
        bindField(&SelectionWindowState::cb1ItemIndex, Keys::selectionCb1ItemIndex),
        bindField(&SelectionWindowState::sbMedDown, Keys::selectionSbMedDown),
        bindField(&SelectionWindowState::sb1CDown, Keys::selectionSb1CDown),
        bindField(&SelectionWindowState::buttonModeDown, Keys::selectionButtonModeDown),
        bindField(&SelectionWindowState::startDate, Keys::selectionStartDate),
        bindField(&SelectionWindowState::finishDate, Keys::selectionFinishDate),
    };
    return fields;
}

} // namespace

SelectionWindowState ReadSelectionWindowState(const IniFile &ini, int columns)
{
    SelectionWindowState s;
    s.sg1ColWidths = QList<int>(columns, Keys::selectionColWidths.def);
    const std::optional<QRect> geometry = readWindowGeometry(ini, Keys::formLoadFromIS);
    if (!geometry)
        return s;
    s.geometrySaved = true;
    s.geometry = *geometry;
    readFields(ini, s, selectionWindowFields());
    return s;
}

void WriteSelectionWindowState(IniFile &ini, const SelectionWindowState &s)
{
    writeWindowGeometry(ini, Keys::formLoadFromIS, s.geometry);
    writeFields(ini, s, selectionWindowFields());
}

void SaveSelectionWindowState(const QString &programFolder, const SelectionWindowState &state,
                              const LanguageTable &lng, Interaction &ui)
{
    IniFile ini(settingsPath(programFolder));
    WriteSelectionWindowState(ini, state);
    saveOrReport(ini, ui, lng);
}

ListOutcome ListDocuments(const SelectionChoice &choice, const TConnect &c, int medocStartPollMs,
                          const LanguageTable &lng, Interaction &ui, TSelectDokum &rows, QObject *owner,
                          ScriptHost *host, const QString &workFolder)
{
    if (blankDate(choice.dateFrom) || blankDate(choice.dateTo))
        return ListOutcome::NotAsked;
    const auto warn = [&](const QString &text) {
        ui.showMyDialog(lng.lngWarning, text, DialogKind::Warning, buttonBit(DialogButton::OK), owner);
        return ListOutcome::NotAsked;
    };
    // A date left partly empty (or no date at all) is refused before anything is started.
    for (const QString &date : {choice.dateFrom, choice.dateTo}) {
        if (!wholeDate(date))
            return warn(lng.lngPeriodIncomplete.arg(date));
    }
    if (choice.medoc && DocumentTypeCode(choice.kind, lng) == 0)
        return warn(lng.lngUnknownDocumentKind.arg(choice.kind));
    if (choice.onec && !choice.medoc && (!host || !OneCConfigured(c)))
        return warn(lng.lngOneCNotSetUp);

    ui.showMarquee(lng.lngSelectingData);
    ui.processEvents();
    if (choice.medoc) {
        if (!StartMedoc(c, medocStartPollMs, lng, ui)) {
            ui.hideMarquee();
            ui.showMyDialog(lng.lngWarning, lng.lngMedocStartFailed, DialogKind::Confirmation,
                            buttonBit(DialogButton::OK), owner);
            return ListOutcome::MedocNotStarted;
        }
        // Starting M.E.Doc may have put its own text on the busy indicator and closed it.
        ui.showMarquee(lng.lngSelectingData);
        try {
            ReadMedocRegister(c, choice.outgoing, choice.kind, choice.dateFrom, choice.dateTo, rows, lng, ui);
        } catch (...) {
            ui.hideMarquee();
            throw;
        }
    } else if (choice.onec) {
        SelectDokum1C(choice.kind, choice.dateFrom, choice.dateTo, rows, {c, workFolder, lng, ui, *host});
    }
    ui.hideMarquee();
    ui.processEvents();
    return ListOutcome::Listed;
}

HandOver TickedCounterparties(const QList<TickedCell> &cells)
{
    HandOver result;
    QSet<QString> seen;             // the digits of the codes kept
    QMap<QString, QString> byText;  // the kept code texts, in ascending order
    for (const TickedCell &cell : cells) {
        if (cell.tick != QLatin1String("1"))
            continue;
        const QString key = digits(cell.edrpou);
        // A code without digits is only the same as the identical text.
        const QString identity = key.isEmpty() ? QStringLiteral("text:") + cell.edrpou : key;
        if (seen.contains(identity)) {
            ++result.duplicates;
            continue;
        }
        seen.insert(identity);
        byText.insert(cell.edrpou, cell.edrpou);
    }
    for (const QString &code : std::as_const(byText))
        result.rows.append(QueryRow{code, {}, {}, {}, {}});
    return result;
}

void HandOverTicked(const QList<TickedCell> &cells, QList<QueryRow> &loadedRows, const LanguageTable &lng,
                    Interaction &ui, QObject *owner)
{
    const HandOver handOver = TickedCounterparties(cells);
    loadedRows = handOver.rows;
    if (handOver.duplicates > 0)
        ui.showMyDialog(lng.lngInformation, lng.lngDuplicatesDropped.arg(handOver.duplicates),
                        DialogKind::Information, buttonBit(DialogButton::OK), owner);
}
