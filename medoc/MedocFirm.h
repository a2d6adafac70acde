#pragma once

#include "platform/automation/AutomationObject.h"

#include <QString>
#include <QVariant>

class Interaction;
struct LanguageTable;
struct TConnect;

// The table fields of a query document row: EDRPOU, INN, certificate number, date from, date to.
inline constexpr const char *kQueryRowFields[] = {"TAB1_A1", "TAB1_A2", "TAB1_A3", "TAB1_A4", "TAB1_A5"};

// A server's answer "taken as boolean", as a variant conversion does it.
bool automationBool(const QVariant &value);

// Every document operation begins the same way: its own server object, the firm selected by
// EDRPOU and branch, and the firm's organisation id. Throws, with lng's text, when no server
// answers.
struct MedocFirm
{
    AutomationPtr app;
    bool selected = false;  // selectfirm's answer: false means M.E.Doc does not know the firm
    QString orgId;          // SeekOrg's answer
};
MedocFirm selectMedocFirm(const TConnect &c, const LanguageTable &lng, Interaction &ui);
