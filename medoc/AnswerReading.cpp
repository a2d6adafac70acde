#include "medoc/AnswerReading.h"

#include "medoc/QueryTransfer.h"
#include "medoc/StartMedoc.h"
#include "platform/automation/Automation.h"
#include "platform/automation/AutomationObject.h"
#include "platform/base/TamblinError.h"
#include "settings/TConnect.h"
#include "medoc/MedocFirm.h"
#include "ui/Interaction.h"
#include "ui/LanguageTable.h"

#include <QElapsedTimer>
#include <QSet>

namespace {

// The server object of one operation, the firm selected; nullptr when M.E.Doc does not know it.
AutomationPtr medocForFirm(const TConnect &c, const LanguageTable &lng, Interaction &ui)
{
    const MedocFirm firm = selectMedocFirm(c, lng, ui);
    return firm.selected ? firm.app : nullptr;
}

// Field objects follow their cursor, so each is fetched once and read on every row.
QList<AutomationPtr> fieldsOf(const AutomationPtr &cursor, std::initializer_list<const char *> names)
{
    const AutomationPtr fields = cursor->getObject(QStringLiteral("Fields"));
    QList<AutomationPtr> result;
    for (const char *name : names)
        result.append(fields->callObject(QStringLiteral("Item"), {QString::fromLatin1(name)}));
    return result;
}

QString valueText(const AutomationPtr &field)
{
    return Automation::toText(field->get(QStringLiteral("Value")));
}

bool atEnd(const AutomationPtr &cursor, const QString &member)
{
    return automationBool(cursor->get(member));
}

bool isQueryParent(const QString &parentCode)
{
    return parentCode.isEmpty() || parentCode == QLatin1String("0");
}

// The texts of TAB1_A1 ... TAB1_A5 of every table row of a document.
QList<QStringList> documentRows(const AutomationPtr &app, const QString &code, Interaction &ui,
                                QElapsedTimer &sincePump)
{
    const AutomationPtr document = app->callObject(QStringLiteral("opendocumentbycode"), {code, 0});
    const AutomationPtr rows = document->callObject(QStringLiteral("DataSets"), {1});
    const QList<AutomationPtr> fields = fieldsOf(rows, {kQueryRowFields[0], kQueryRowFields[1], kQueryRowFields[2],
                                                        kQueryRowFields[3], kQueryRowFields[4]});
    QList<QStringList> result;
    while (!atEnd(rows, QStringLiteral("EOF"))) {
        QStringList row;
        for (const AutomationPtr &field : fields)
            row.append(valueText(field));
        result.append(row);
        pumpWhenDue(sincePump, ui);
        rows->call(QStringLiteral("Next"));
    }
    document->call(QStringLiteral("Close"));
    return result;
}

}

QString MonthStartText(const QDate &date)
{
    if (!date.isValid())
        return {};
    QString text = date.toString(QStringLiteral("dd.MM.yyyy"));
    return text.replace(0, 2, QStringLiteral("01"));
}

QString NextMonthStartText(const QDate &date)
{
    if (!date.isValid())
        return {};
    return MonthStartText(date.addMonths(1));
}

QDate readDayMonthYear(const QString &text, const LanguageTable &lng)
{
    QDate date = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    if (!date.isValid())
        date = QDate::fromString(text, QStringLiteral("d.M.yyyy"));
    if (!date.isValid())
        throw TamblinError(lng.lngNotADate.arg(text));
    return date;
}

std::pair<QString, QString> answerPeriodTexts(const AnswerPeriod &p, const LanguageTable &lng)
{
    if (p.monthMode) {
        if (p.monthIndex < 0 || p.monthIndex > 11)
            throw TamblinError(lng.lngNoSuchMonth.arg(p.monthIndex));
        const QString from = QStringLiteral("01.%1.").arg(p.monthIndex + 1, 2, 10, QLatin1Char('0')) + p.yearText;
        return {from, NextMonthStartText(readDayMonthYear(from, lng))};
    }
    return {MonthStartText(readDayMonthYear(p.dateEdit1, lng)), MonthStartText(readDayMonthYear(p.dateEdit2, lng))};
}

QString answerListFilter(const QString &from, const QString &to)
{
    return QStringLiteral("((PerDate >= '") + from + QStringLiteral("') and (PerDate <= '") + to
           + QStringLiteral("'))  and (CharCode = '") + QString::fromLatin1(kQueryFormCode) + QStringLiteral("') ");
}

bool ReadAnswerList(const TConnect &c, const AnswerPeriod &p, QList<AnswerEntry> &answerList,
                    const LanguageTable &lng, Interaction &ui)
{
    // A bad period fails before M.E.Doc is asked anything.
    const auto [from, to] = answerPeriodTexts(p, lng);
    QDate first;
    QDate last;
    if (!p.monthMode) {
        first = readDayMonthYear(p.dateEdit1, lng);
        last = readDayMonthYear(p.dateEdit2, lng);
    }

    const AutomationPtr app = medocForFirm(c, lng, ui);
    if (!app)
        return false;

    // Built aside and handed over at the end, so an error half-way leaves the list whole.
    QList<AnswerEntry> entries;
    const AutomationPtr list = app->callObject(QStringLiteral("documentsdataset"), {answerListFilter(from, to)});
    const QList<AutomationPtr> fields = fieldsOf(list, {"CODE", "IDPARENT", "CRTDATE"});
    QElapsedTimer sincePump;
    list->call(QStringLiteral("first"));
    while (!atEnd(list, QStringLiteral("eof"))) {
        const QString created = valueText(fields.at(2)).left(10);
        bool inRange = true;
        if (!p.monthMode) {
            const QDate day = QDate::fromString(created, QStringLiteral("dd.MM.yyyy"));
            if (!day.isValid())
                throw TamblinError(lng.lngBadCreationDate.arg(valueText(fields.at(0)), created));
            inRange = day >= first && day <= last;
        }
        if (inRange) {
            AnswerEntry entry;
            entry.Code = valueText(fields.at(0));
            entry.ParentCode = valueText(fields.at(1));
            entry.kind = isQueryParent(entry.ParentCode) ? AnswerEntry::Kind::Query : AnswerEntry::Kind::Answer;
            entry.Caption = (entry.kind == AnswerEntry::Kind::Query ? lng.lngQueryCaption : lng.lngAnswerCaption)
                            + created;
            entries.append(entry);
        }
        pumpWhenDue(sincePump, ui);
        list->call(QStringLiteral("next"));
    }
    answerList = entries;
    return true;
}

std::optional<QList<QStringList>> readCertificateRows(const TConnect &c, const QString &code,
                                                     const QString &parentCode, const LanguageTable &lng,
                                                     Interaction &ui)
{
    const AutomationPtr app = medocForFirm(c, lng, ui);
    if (!app)
        return std::nullopt;

    // Read everything first: an error of M.E.Doc half-way gives no rows at all.
    QElapsedTimer sincePump;
    QList<QStringList> rows = documentRows(app, code, ui, sincePump);
    if (!isQueryParent(parentCode)) {
        QSet<QString> answered;
        for (const QStringList &row : std::as_const(rows))
            answered.insert(row.at(0));
        // Only the answer's own rows are looked at, so a query that names an EDRPOU twice
        // gets a missing-answer row for each time.
        const QList<QStringList> queryRows = documentRows(app, parentCode, ui, sincePump);
        for (const QStringList &row : queryRows) {
            if (!answered.contains(row.at(0)))
                rows.append({row.at(0), QStringLiteral("0"), lng.lngNoTaxAnswer, QString(), QString()});
        }
    }
    return rows;
}
