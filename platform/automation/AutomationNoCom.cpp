// Systems without COM: no ProgID is registered, so every creation falls through to the other
// backends of Automation::create().
#include "platform/automation/AutomationCom.h"

namespace AutomationCom {

AutomationPtr create(const QString &)
{
    return nullptr;
}

bool startInBackground(const QString &)
{
    return false;
}

bool isKept(const AutomationPtr &)
{
    return false;
}

void endKept() {}

bool available()
{
    return false;
}

}
