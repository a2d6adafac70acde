#pragma once

#include "core/CodeCheck.h"

#include <QColor>
#include <QList>
#include <QModelIndex>
#include <QString>
#include <QVariant>

// Codes of an EDRPOU column and how every grid that lists such codes marks them: the problem
// and the Ukrainian hint ("" for a right code, which stays unmarked).
struct EdrpouMarkCase
{
    const char *name;
    QString code;
    CodeProblem problem;
    QString hint;
};

inline QList<EdrpouMarkCase> edrpouMarkCases()
{
    const QString digit = QStringLiteral("Неправильна контрольна цифра: код набраний з помилкою.");
    const QString length = QStringLiteral("Неправильна довжина коду: код ЄДРПОУ має 8 цифр, РНОКПП - 10.");
    return {
        {"EDRPOU right", QStringLiteral("14360570"), CodeProblem::None, {}},
        {"EDRPOU right, leading zeros", QStringLiteral("00032129"), CodeProblem::None, {}},
        {"EDRPOU right with a dash", QStringLiteral("1436-0570"), CodeProblem::None, {}},
        {"EDRPOU check digit", QStringLiteral("14360571"), CodeProblem::WrongCheckDigit, digit},
        {"RNOKPP right", QStringLiteral("3555125757"), CodeProblem::None, {}},
        {"RNOKPP check digit", QStringLiteral("3555125750"), CodeProblem::WrongCheckDigit, digit},
        {"7 digits", QStringLiteral("1436057"), CodeProblem::WrongLength, length},
        {"VAT number", QStringLiteral("123456789012"), CodeProblem::WrongLength, length},
        {"empty", QString(), CodeProblem::None, {}},
    };
}

// What differs between the marks of a code cell and the hint expected; "" when they agree.
// No hint: no tool tip and no colours. A hint: it as the tool tip, red text on red paper.
inline QString codeMarkMismatch(const QModelIndex &at, const QString &hint)
{
    const QVariant tip = at.data(Qt::ToolTipRole);
    const QVariant fore = at.data(Qt::ForegroundRole);
    const QVariant back = at.data(Qt::BackgroundRole);
    if (hint.isEmpty()) {
        if (tip.isValid() || fore.isValid() || back.isValid())
            return QStringLiteral("a right code is marked (hint \"%1\")").arg(tip.toString());
        return {};
    }
    if (tip.toString() != hint)
        return QStringLiteral("hint \"%1\", expected \"%2\"").arg(tip.toString(), hint);
    const QColor text = fore.value<QColor>();
    const QColor paper = back.value<QColor>();
    if (!text.isValid() || !paper.isValid())
        return QStringLiteral("a code in error has no colours");
    if (!(text.red() > 2 * text.green() && paper.red() > paper.green()))
        return QStringLiteral("not red: text %1 on %2").arg(text.name(), paper.name());
    return {};
}
