#pragma once

#include "core/SelectDokum.h"
#include "onec/OneCScripts.h"

#include <QString>

class Interaction;
class ScriptHost;
struct LanguageTable;
struct TConnect;

// What the 1C operations need: the firm's settings, the work folder (TempFolder), the texts,
// the user and the script host.
struct OneCContext
{
    const TConnect &firm;
    QString workFolder;
    const LanguageTable &lng;
    Interaction &ui;
    ScriptHost &host;
};

// True once path exists and can be opened for reading and writing with no sharing (so not while
// another program holds it open), trying tries + 1 times 100 ms apart (one try when tries is 0).
bool WaitFileFree(const QString &path, unsigned tries, Interaction &ui);

// The running-1C rule: for a 7.7 kind, an open window titled "1С:Предприятие" stops the
// operation with a message. True when the operation may go on.
bool may1CRun(const OneCContext &c, bool hideMarquee);

// Appends the documents of kind kindText (a text of the selection window's kind list) in the
// period to rows. Failures are shown to the user here. The wait for the script ends after
// timeoutMs, or when the user cancels the busy indicator: the script is ended, the user told, and
// no rows are added.
void SelectDokum1C(const QString &kindText, const QString &startDate, const QString &endDate, TSelectDokum &rows,
                   const OneCContext &c, int timeoutMs = 600000);

// Outcome of an INN write, shown to the user by PostINN1C.
struct PostInnOutcome
{
    enum class Kind { Written, NotConnected, NoResult, TimedOut, Cancelled, Blocked, Unavailable };
    Kind kind = Kind::NoResult;
    int written = 0;
};

// Writes the INN of each row into 1C's counterparty directory and tells the user the outcome.
// The wait for the script ends after timeoutMs, or when the user cancels the busy indicator.
PostInnOutcome PostINN1C(const QList<OneC::InnRow> &rows, const OneCContext &c, int timeoutMs = 120000);
