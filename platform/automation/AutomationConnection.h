#pragma once

#include "platform/automation/AutomationObject.h"
#include "platform/automation/AutomationProtocol.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QLocalSocket;

// The client end of one connection to a local-process automation server. Every object that
// came over it (AutomationRemoteObject) shares the connection; when the last of them is gone
// the connection closes and the server drops whatever the client still held.
// Calls are synchronous and wait without an event loop, at most the call time-out.
class AutomationConnection : public std::enable_shared_from_this<AutomationConnection>
{
public:
    // Connects and asks for the ProgID's root object; nullptr when no server answers.
    static AutomationPtr createRoot(const QString &progId, int timeoutMs);

    ~AutomationConnection();

    QVariant call(quint64 handle, AutomationProtocol::Op op, const QString &member,
                  const QVariantList &args);
    // One-way: the server answers nothing, so this never waits.
    void release(quint64 handle);

    QString progId() const { return m_progId; }

private:
    AutomationConnection(const QString &progId, int timeoutMs);

    AutomationProtocol::Response roundTrip(const AutomationProtocol::Request &request);
    [[noreturn]] void fail(const QString &what);

    QString m_progId;
    int m_timeoutMs;
    std::unique_ptr<QLocalSocket> m_socket;
    QByteArray m_buffer;
    quint32 m_nextId = 1;
    bool m_broken = false;
};
