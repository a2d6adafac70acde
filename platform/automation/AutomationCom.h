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

// Whether this build has a COM backend at all.
bool available();

}
