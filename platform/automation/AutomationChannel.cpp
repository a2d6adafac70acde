#include "platform/automation/AutomationChannel.h"

#include "platform/automation/AutomationProtocol.h"

#include <QElapsedTimer>
#include <QLocalSocket>

namespace AutomationChannel {

namespace {
// Long enough for a peer in a run of calls to answer, short enough to cost nothing when it is
// busy with something longer.
constexpr qint64 pollNs = 200000;
}

QString socketPath(const QString &progId)
{
    const QString folder = privateFolder();
    const QString name = AutomationProtocol::socketName(progId);
    return folder.isEmpty() ? name : folder + u'/' + name;
}

bool pollBriefly(QLocalSocket &socket)
{
    QElapsedTimer elapsed;
    elapsed.start();
    do {
        if (socket.bytesAvailable() > 0 || socket.waitForReadyRead(0))
            return true;
    } while (elapsed.nsecsElapsed() < pollNs && socket.state() == QLocalSocket::ConnectedState);
    return false;
}

}
