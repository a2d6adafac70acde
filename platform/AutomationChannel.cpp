#include "platform/AutomationChannel.h"

#include "platform/AutomationProtocol.h"

namespace AutomationChannel {

QString socketPath(const QString &progId)
{
    const QString folder = privateFolder();
    const QString name = AutomationProtocol::socketName(progId);
    return folder.isEmpty() ? name : folder + u'/' + name;
}

}
