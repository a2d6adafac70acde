#pragma once

#include "platform/automation/AutomationGrid.h"
#include "platform/automation/AutomationObject.h"
#include "platform/automation/AutomationOmitted.h"
#include "platform/automation/AutomationRef.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>

// Creating automation server objects by ProgID.
//
// Backends, tried in this order:
//  - in-process doubles registered with registerDouble() (unit tests);
//  - on Windows, COM: a registered server of the ProgID (AutomationCom.h);
//  - LibreOffice through UNO for "com.sun.star.ServiceManager" (see AutomationUno.h): the
//    program starts its own headless office when first asked and ends it when it ends;
//  - elsewhere than Windows, the local-process backend: a server program on this machine that
//    publishes the ProgID with AutomationServer (see AutomationProtocol.h for the socket name and
//    the protocol, AutomationChannel.h for the private folder and the user check). Windows
//    reaches every server through COM only.
//
// Object results travel as QVariants holding an AutomationPtr (toObject() takes them out).
namespace Automation {

// A new server object, or nullptr when no server answers for the ProgID ("no server"); this
// never throws for a missing or silent server. It throws TamblinError when the socket folder is
// refused or another user's process answers on the socket (nothing is sent to it), and when
// the private profile of LibreOffice cannot be written.
AutomationPtr create(const QString &progId);

// Starts the server of the ProgID in the background so that a later create() finds it up, and
// keeps it for the session: a COM server registered for the ProgID, or the program's own
// LibreOffice for "com.sun.star.ServiceManager" where UNO is used. Returns at once, never throws;
// false when the ProgID has no server to start this way. A start that fails is the failure of
// the next create(), which returns nullptr for it.
bool startInBackground(const QString &progId);

// Whether the object is the root of a server kept for the session (see startInBackground): its
// users leave it running; the program ends it when it ends.
bool keptForSession(const AutomationPtr &object);

// In-process doubles for tests: create(progId) calls the factory instead of any server.
void registerDouble(const QString &progId, std::function<AutomationPtr()> factory);
void unregisterDouble(const QString &progId);

// An omitted argument, and whether a value is one.
QVariant omitted();
bool isOmitted(const QVariant &value);

// A by-reference text argument (see AutomationRef), and whether a value is one.
QVariant byRef(const AutomationRef &ref);
bool isByRef(const QVariant &value);

// A two-dimensional block of values (see AutomationGrid), whether a value is one, and its rows
// (for any other value: the value's own list).
QVariant grid(const QVariantList &rows);
bool isGrid(const QVariant &value);
QVariantList gridRows(const QVariant &value);

// The object a value holds, or nullptr when it holds none.
AutomationPtr toObject(const QVariant &value);
QVariant fromObject(const AutomationPtr &object);

// A value as text the way the Windows variant conversion gives it: dates as "dd.mm.yyyy"
// (with " hh:mm:ss" when the time is not midnight), booleans as "True"/"False", numbers in
// plain decimal, null and omitted as empty text, a by-reference text as its value.
QString toText(const QVariant &value);
// A value as a date-time: date values as they are, texts read as "dd.mm.yyyy[ hh:mm[:ss]]"
// or ISO 8601. Invalid when the value holds no date.
QDateTime toDateTime(const QVariant &value);

// The program's scratch folder: started applications keep their private profiles there.
void setScratchFolder(const QString &folder);
// Ends the applications this program started (also done when the program ends).
void endApplications();

// How long a call to a server of another process may take before it fails (default 30 s).
void setCallTimeout(int ms);
int callTimeout();

// What a caller does while it waits for a call of a COM server (made on a thread of that
// server's own): called every few milliseconds, it lets the windows through and answers true
// once the user gave the wait up. Unset, the caller blocks until the answer or the time limit.
using CallWait = std::function<bool()>;
void setCallWait(CallWait wait);
CallWait callWait();

// The user gave up while calls wait on threads other than the windows' (where the call wait
// cannot be asked): the COM calls waiting now, on any thread, end as given up. givenUpCount()
// tells a call that starts waiting which requests came before it.
void giveUpCalls();
quint64 givenUpCount();

}
