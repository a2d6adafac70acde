#pragma once

#include "core/AnswerEntry.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include <utility>

class Interaction;
struct LanguageTable;
struct TConnect;

// The period controls of the certificates tab: month mode (month index 0 = January and the
// year text) or a range of two "dd.mm.yyyy" texts.
struct AnswerPeriod
{
    bool monthMode = true;
    int monthIndex = 0;
    QString yearText;
    QString dateEdit1;
    QString dateEdit2;
};

// The first day of the date's month as "dd.mm.yyyy" ("01." ...); empty for an invalid date.
QString MonthStartText(const QDate &date);
// MonthStartText of the date one calendar month later.
QString NextMonthStartText(const QDate &date);

// A "dd.mm.yyyy" text (also "d.m.yyyy") as a date; throws TamblinError when it is no date.
QDate readDayMonthYear(const QString &text, const LanguageTable &lng);

// The period's bounds for the document list: whole months, from the first day of the first
// month to the first day of the month after (month mode) or of the last month (range mode).
// Throws TamblinError for a month index outside 0..11 or a text that is no date.
std::pair<QString, QString> answerPeriodTexts(const AnswerPeriod &p, const LanguageTable &lng);

// The document list's filter for the query form between two period dates, both included.
QString answerListFilter(const QString &from, const QString &to);

// Reads the firm's queries and answers of the period from M.E.Doc, in the order the document
// list delivers them, captioned lng.lngQueryCaption or lng.lngAnswerCaption and the creation date; in range mode only documents created within the range (both end days
// included). False when M.E.Doc cannot select the firm: answerList is left as it was. An
// error of M.E.Doc or a bad period is thrown as TamblinError, answerList again untouched.
bool ReadAnswerList(const TConnect &c, const AnswerPeriod &p, QList<AnswerEntry> &answerList,
                    const LanguageTable &lng, Interaction &ui);

// The rows of document `code` (the texts of its five columns); for an answer (parentCode
// neither empty nor "0") followed, for each row of the query whose EDRPOU none of the answer's
// rows has, by a row of that EDRPOU, "0" and lng.lngNoTaxAnswer. nullopt when M.E.Doc cannot
// select the firm. An error of M.E.Doc is thrown as TamblinError.
std::optional<QList<QStringList>> readCertificateRows(const TConnect &c, const QString &code,
                                                     const QString &parentCode, const LanguageTable &lng,
                                                     Interaction &ui);
