#include "medoc/QueryTransfer.h"

#include "platform/desktop/Desktop.h"

#include "medoc/MedocDatabase.h"
#include "medoc/MedocFirm.h"
#include "medoc/MedocInstall.h"
#include "medoc/MedocLink.h"
#include "medoc/PendingQueries.h"
#include "medoc/StartMedoc.h"
#include "platform/automation/Automation.h"
#include "platform/automation/AutomationObject.h"
#include "platform/automation/AutomationRef.h"
#include "platform/base/TamblinError.h"
#include "settings/TConnect.h"
#include "ui/Interaction.h"
#include "ui/LanguageTable.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

namespace {
QSqlQuery run(MedocDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q = db.query();
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw TamblinError(db.scrubbed(q.lastError().text()));
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw TamblinError(db.scrubbed(q.lastError().text()));
    return q;
}
} // namespace

QString NewExchangeDocId()
{
    return Desktop::newGuid();
}

bool CreateQueryDocument(const QueryTable &table, const QString &exchangeDocId, const TConnect &c,
                         QString &medocOrgId, const LanguageTable &lng, Interaction &ui,
                         DocumentProgress *progress)
{
    const MedocFirm firm = selectMedocFirm(c, lng, ui);
    medocOrgId = firm.orgId;
    if (!firm.selected)
        return false;
    if (progress && progress->beforeDocument && !progress->beforeDocument()) {
        progress->stopped = true;
        return false;
    }
    const AutomationPtr &app = firm.app;

    AutomationRef exchangeId(exchangeDocId);
    const AutomationPtr document = app->callObject(
        QStringLiteral("OpenOrCreateByExDocID"),
        {QString::fromLatin1(kQueryFormCode), 0, QDateTime::currentDateTime(), Automation::omitted(),
         Automation::byRef(exchangeId), 1});
    const AutomationPtr rows = document->callObject(QStringLiteral("DataSets"), {1});
    for (qsizetype i = 0; i < table.size(); ++i) {
        ui.processEvents();
        rows->call(QStringLiteral("Edit"));
        const QueryRow &row = table.at(i);
        const QString texts[] = {row.edrpou, row.inn, row.certNumber, row.dateFrom, row.dateTo};
        for (int f = 0; f < 5; ++f) {
            if (texts[f].isEmpty())
                continue;
            rows->getObject(QStringLiteral("Fields"))
                ->callObject(QStringLiteral("Item"), {QString::fromLatin1(kQueryRowFields[f])})
                ->set(QStringLiteral("Value"), texts[f]);
        }
        if (i + 1 < table.size())
            rows->call(QStringLiteral("Append"));
    }
    rows->call(QStringLiteral("Post"));
    if (progress)
        progress->saveAsked = true;
    document->call(QStringLiteral("Save"), {1});
    if (progress)
        progress->saved = true;
    try {
        document->call(QStringLiteral("Close"));
    } catch (const TamblinError &) {
        // The document is saved, which is all the journal entry needs: the transfer goes on.
        // An M.E.Doc that failed here is closed by the wait for the database and started
        // again at the end.
    }
    return true;
}

namespace {

// The code of the document carrying the exchange id; null when there is none.
QVariant findCardCode(MedocDatabase &db, const QString &exchangeDocId, Interaction &ui)
{
    // Values from outside the program are bound, never pasted into the statement text.
    QSqlQuery card = run(db, QStringLiteral("select code from card where EXDOCID = ?"), {exchangeDocId});
    const QVariant code = card.next() ? card.value(0) : QVariant();
    card.finish();
    ui.processEvents();
    return code;
}

int insertJournalEntry(MedocDatabase &db, const QString &medocOrgId, const QVariant &cardCode, Interaction &ui)
{
    QSqlQuery max = run(db, QStringLiteral("select max(code) as NN from govqry"), {});
    // An empty journal has no maximum: the first entry gets code 1.
    const int newCode = (max.next() && !max.value(0).isNull() ? max.value(0).toInt() : 0) + 1;
    max.finish();
    ui.processEvents();

    run(db,
        QStringLiteral("insert into govqry (code, idorg, IDPART, TODATE, FORDATE, FILENAME, CARDCODE, formcode) "
                       "values (?, ?, 0, current_date, current_date, '', ?, %1)")
            .arg(kQueryJournalFormCode),
        {newCode, medocOrgId, cardCode});
    db.commit();
    ui.processEvents();

    // The generator takes the number computed here; it is not outside input.
    run(db, QStringLiteral("set generator gen_govqry_id to %1").arg(newCode), {});
    db.commit();
    ui.processEvents();
    return newCode;
}

// Runs work on a fresh connection and disconnects afterwards, whatever happens.
template<typename Work>
auto connected(MedocDatabase &db, const TConnect &c, Interaction &ui, Work work)
{
    db.setTarget(c.Medoc_baza, c.Medoc_server);
    db.connect();
    ui.processEvents();
    try {
        auto result = work();
        db.disconnect();
        return result;
    } catch (...) {
        db.disconnect();
        throw;
    }
}

} // namespace

int RegisterQueryInDatabase(MedocDatabase &db, const TConnect &c, const QString &medocOrgId,
                            const QString &exchangeDocId, const LanguageTable &lng, Interaction &ui)
{
    return connected(db, c, ui, [&] {
        const QVariant cardCode = findCardCode(db, exchangeDocId, ui);
        if (cardCode.isNull())
            throw TamblinError(lng.lngQueryDocumentNotFound.arg(exchangeDocId));
        return insertJournalEntry(db, medocOrgId, cardCode, ui);
    });
}

PendingRegistration RegisterPendingQuery(MedocDatabase &db, const TConnect &c, const PendingQuery &query,
                                         Interaction &ui)
{
    return connected(db, c, ui, [&] {
        const QVariant cardCode = findCardCode(db, query.exchangeDocId, ui);
        if (cardCode.isNull())
            return PendingRegistration::NoDocument;
        QSqlQuery entry = run(db, QStringLiteral("select first 1 code from govqry where CARDCODE = ?"), {cardCode});
        const bool journaled = entry.next();
        entry.finish();
        ui.processEvents();
        if (journaled)
            return PendingRegistration::AlreadyInJournal;
        insertJournalEntry(db, query.medocOrgId, cardCode, ui);
        return PendingRegistration::Entered;
    });
}

bool RegisterPendingQueries(MedocLink &link, int *entered)
{
    if (entered)
        *entered = 0;
    QList<PendingQuery> mine = ReadPendingQueries(link.programFolder);
    mine.removeIf([&](const PendingQuery &q) { return q.firm != link.firmName; });
    if (mine.isEmpty())
        return true;
    if (!WaitForDatabase(link))
        return false;
    for (const PendingQuery &query : std::as_const(mine)) {
        const PendingRegistration done = RegisterPendingQuery(link.database, link.connect, query, link.ui);
        // Dropped only now: should the program stop in between, the journal check above keeps
        // the next attempt from entering it twice.
        RemovePendingQuery(link.programFolder, query);
        if (done == PendingRegistration::Entered && entered)
            ++*entered;
        if (done == PendingRegistration::NoDocument)
            link.ui.showMyDialog(link.lng.lngWarning, link.lng.lngPendingQueryNotFound.arg(query.exchangeDocId),
                                 DialogKind::Warning, buttonBit(DialogButton::OK));
    }
    return true;
}

void RegisterPendingQueriesAtStart(MedocLink &link)
{
    try {
        int entered = 0;
        RegisterPendingQueries(link, &entered);
        // A query the last run could not finish (it was stopped, or the database was away)
        // is done now: the user learns that it is.
        if (entered > 0)
            link.ui.showMyDialog(link.lng.lngInformation, link.lng.lngPendingQueriesEntered.arg(entered),
                                 DialogKind::Information, buttonBit(DialogButton::OK));
    } catch (const TamblinError &e) {
        link.ui.showMyDialog(link.lng.lngError, e.message(), DialogKind::Error, buttonBit(DialogButton::OK));
    }
}

namespace {

void reachCheckpoint(MedocLink &link, const QString &point)
{
    if (link.checkpoint)
        link.checkpoint(point);
}

} // namespace

void transferQueryTable(MedocLink &link, const QueryTable &table, QString &medocOrgId,
                        QString &exchangeDocId)
{
    const LanguageTable &l = link.lng;
    const auto tell = [&](const QString &caption, const QString &text, DialogKind kind) {
        link.ui.hideMarquee();
        link.ui.showMyDialog(caption, text, kind, buttonBit(DialogButton::OK));
    };
    // Queries left over from a stopped transfer go into the journal before anything else; when
    // the wait for the database is cancelled they stay for the next time.
    RegisterPendingQueries(link);
    if (!StartMedoc(link.connect, link.medocStartPollMs, l, link.ui)) {
        link.ui.showMyDialog(l.lngWarning, l.lngMedocStartFailed, DialogKind::Confirmation, buttonBit(DialogButton::OK));
        return;
    }
    link.ui.showMarquee(l.lngCreatingQuery);
    exchangeDocId = NewExchangeDocId();
    PendingQuery pending{exchangeDocId, QString(), link.firmName};
    DocumentProgress progress;
    QString keepError;
    // Kept before the document is begun: whatever stops the transfer from here on leaves the
    // next transfer or start what it needs to enter the query, and the journal check there
    // keeps it from being entered twice.
    progress.beforeDocument = [&] {
        pending.medocOrgId = medocOrgId;
        try {
            AddPendingQuery(link.programFolder, pending);
        } catch (const TamblinError &e) {
            keepError = e.message();
            return false;
        }
        return true;
    };
    bool made = false;
    try {
        made = CreateQueryDocument(table, exchangeDocId, link.connect, medocOrgId, l, link.ui, &progress);
    } catch (const TamblinError &e) {
        if (progress.saveAsked) {
            // M.E.Doc may have saved it before it failed: the kept entry decides next time.
            tell(l.lngError, l.lngQuerySaveUncertain.arg(e.message()), DialogKind::Error);
            return;
        }
        // Failed before Save was asked: there is no document, so there is nothing to keep.
        QString text = l.lngQueryDocumentFailed.arg(e.message());
        try {
            RemovePendingQuery(link.programFolder, pending);
        } catch (const TamblinError &removal) {
            // Left in the file, it is dropped next time with its own message.
            text += QLatin1Char('\n') + removal.message();
        }
        tell(l.lngError, text, DialogKind::Error);
        return;
    }
    if (!made) {
        if (progress.stopped) {
            tell(l.lngError, l.lngPendingKeepFailed.arg(keepError), DialogKind::Error);
            return;
        }
        // Nothing was saved, so there is nothing to enter into the journal.
        tell(l.lngWarning,
             l.lngUnknownFirm.arg(link.connect.EDRPOU, link.connect.Filiya_Medoc),
             DialogKind::Warning);
        return;
    }
    reachCheckpoint(link, QStringLiteral("document"));
    if (!WaitForDatabase(link)) {
        // The document is saved in M.E.Doc and its entry is kept for later.
        tell(l.lngInformation, l.lngQueryPending, DialogKind::Information);
        return;
    }
    reachCheckpoint(link, QStringLiteral("journal"));
    try {
        RegisterQueryInDatabase(link.database, link.connect, medocOrgId, exchangeDocId, l, link.ui);
    } catch (const TamblinError &e) {
        // The database went away after the wait: the kept entry finishes it next time.
        tell(l.lngError, l.lngJournalEntryFailed.arg(e.message()), DialogKind::Error);
        return;
    }
    // The query exists from here on, whatever happens to the kept file: should it not be
    // rewritten, the entry stays, and the next attempt finds it in the journal and drops it.
    QString keptFileError;
    try {
        RemovePendingQuery(link.programFolder, pending);
    } catch (const TamblinError &e) {
        keptFileError = e.message();
    }
    const bool restarted = StartMedoc(link.connect, link.medocStartPollMs, l, link.ui);
    link.ui.processEvents();
    link.ui.hideMarquee();
    link.ui.showMyDialog(l.lngInformation, l.lngQueryCreated, DialogKind::Confirmation, buttonBit(DialogButton::OK));
    if (!keptFileError.isEmpty())
        showErrorReport(link.ui, l, keptFileError);
    // The query is made either way; that M.E.Doc did not come back is said after it, unless
    // the user gave up the wait.
    if (!restarted && !link.ui.cancelRequested())
        link.ui.showMyDialog(l.lngWarning, l.lngMedocStartFailed, DialogKind::Confirmation, buttonBit(DialogButton::OK));
}
