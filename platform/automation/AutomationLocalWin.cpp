#include "platform/automation/AutomationLocal.h"

namespace AutomationLocal {

// No second road beside COM: a named pipe's name is machine-wide, and on a terminal server
// another user's process could create it first.
AutomationPtr create(const QString &, int)
{
    return nullptr;
}

}
