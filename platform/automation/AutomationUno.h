#pragma once

#include "platform/automation/AutomationObject.h"

#include <QString>

// LibreOffice reached through UNO: the program starts one headless, invisible office of its
// own (private profile, a pipe only this process knows), reuses it for every object and ends
// it when the program ends. Objects are called late-bound through UNO's invocation service, so
// callers use the member names of the office's API exactly as over COM. The office works in
// the Ukrainian locale (uk-UA) whatever the environment's, so cells read as an accountant's
// office shows them.
namespace AutomationUno {

// The service manager of the office, started when none runs (or the last one died);
// nullptr when LibreOffice is not installed or does not come up. Throws TamblinError when the
// private profile cannot be written.
AutomationPtr createServiceManager();

// Starts the office on a thread of its own and returns at once, so that the office is up by the
// time it is asked for; nothing when one runs or is being started. createServiceManager() takes
// the office so started (waiting for a start still under way), or its failure. False where this
// build has no UNO.
bool startInBackground();

// Where the private profile of the office goes (a folder of its own is made inside).
// Takes effect at the next start.
void setScratchFolder(const QString &folder);

// Ends the office this process started, if any (also done when the program ends).
void endOffice();

// Process id of the running office, 0 when none runs.
qint64 officeProcessId();

}
