#include "platform/automation/AutomationChannel.h"

namespace AutomationChannel {

// Named pipes: the local server's user-access option gives the pipe an owner-only access list.
void checkPrivateFolder(const QString &) {}

QString privateFolder()
{
    return {};
}

bool peerIsThisUser(qintptr)
{
    return true;
}

}
