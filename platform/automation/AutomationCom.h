#pragma once

#include "platform/automation/AutomationObject.h"

#include <QString>

// The COM backend of Automation::create(): CLSIDFromProgID and CoCreateInstance, then late
// binding through IDispatch. COM is initialised once per thread that creates objects (the UI
// thread) as a single-threaded apartment; objects are used on the thread that made them.
// Where the system has no COM (Linux), create() answers nullptr for every ProgID.
namespace AutomationCom {

// A new object, or nullptr when the ProgID is unknown or its server cannot be started.
AutomationPtr create(const QString &progId);

// Starts creating the ProgID's object on its own thread and returns at once; true when the ProgID
// is registered (or its server is kept already). The next create() of the ProgID takes that
// object (waiting for it within the call time limit) or the start's failure; the object stays
// kept for later creations while its server answers, until endKept().
bool startInBackground(const QString &progId);

// Whether the object is a server kept for the session (its users do not end it).
bool isKept(const AutomationPtr &object);

// Lets go of the kept servers and waits, bounded, for the release to reach them (also done when
// the program ends).
void endKept();

// Whether this build has a COM backend at all.
bool available();

}
