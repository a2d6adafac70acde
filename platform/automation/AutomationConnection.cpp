#include "platform/automation/AutomationConnection.h"

#include "platform/automation/Automation.h"
#include "platform/automation/AutomationChannel.h"
#include "platform/automation/AutomationLocal.h"
#include "platform/automation/AutomationRemoteObject.h"
#include "platform/base/TamblinError.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>

using namespace AutomationProtocol;

namespace {
constexpr int connectTimeoutMs = 2000;
}

AutomationPtr AutomationConnection::createRoot(const QString &progId, int timeoutMs)
{
    // A refused folder throws: the user must learn why M.E.Doc cannot be reached.
    const QString path = AutomationChannel::socketPath(progId);
    std::shared_ptr<AutomationConnection> connection(new AutomationConnection(progId, timeoutMs));
    connection->m_socket->connectToServer(path);
    if (!connection->m_socket->waitForConnected(qMin(timeoutMs, connectTimeoutMs)))
        return nullptr;
    // Whoever else listens there would receive our documents and could answer anything.
    if (!AutomationChannel::peerIsThisUser(connection->m_socket->socketDescriptor())) {
        connection->m_socket->abort();
        throw TamblinError(QStringLiteral("Automation server \"%1\": the socket %2 belongs to another user; "
                                          "it is not used.").arg(progId, QDir::toNativeSeparators(path)));
    }
    try {
        return Automation::toObject(connection->call(0, Op::Create, progId, {}));
    } catch (const TamblinError &) {
        // A server that cannot give its object is, for the caller, no server at all.
        return nullptr;
    }
}

AutomationConnection::AutomationConnection(const QString &progId, int timeoutMs)
    : m_progId(progId), m_timeoutMs(timeoutMs), m_socket(std::make_unique<QLocalSocket>())
{
}

AutomationConnection::~AutomationConnection()
{
    // Closing the connection makes the server drop every handle this client still held.
    m_socket->abort();
}

void AutomationConnection::fail(const QString &what)
{
    // After a lost or late answer the two ends no longer agree on what comes next.
    m_broken = true;
    m_socket->abort();
    throw TamblinError(QStringLiteral("Automation server \"%1\": %2").arg(m_progId, what));
}

Response AutomationConnection::roundTrip(const Request &request)
{
    if (m_broken || m_socket->state() != QLocalSocket::ConnectedState)
        throw TamblinError(QStringLiteral("Automation server \"%1\": the connection is closed.").arg(m_progId));

    const QByteArray payload = encodeRequest(request, [this](const AutomationPtr &object) -> quint64 {
        auto *remote = dynamic_cast<AutomationRemoteObject *>(object.get());
        if (!remote || remote->connection() != this)
            throw TamblinError(QStringLiteral("Automation: an object of another server cannot be passed."));
        return remote->handle();
    });

    // Read at every call, so a changed time-out applies to objects made before.
    const int timeoutMs = Automation::callTimeout();
    QDeadlineTimer deadline(timeoutMs);
    m_socket->write(frame(payload));
    m_socket->flush();
    while (m_socket->bytesToWrite() > 0) {
        if (!m_socket->waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime()))))
            fail(m_socket->state() == QLocalSocket::ConnectedState
                     ? QStringLiteral("did not take the call of %1 in time.").arg(request.member)
                     : QStringLiteral("closed the connection."));
    }

    // Most answers come within microseconds: wait for them awake first, since a processor that
    // went to sleep in the blocking wait takes longer to wake than the answer took.
    AutomationChannel::pollBriefly(*m_socket);
    QByteArray reply;
    while (!takeFrame(m_buffer, reply)) {
        if (m_socket->bytesAvailable() > 0) {
            m_buffer += m_socket->readAll();
            continue;
        }
        if (m_socket->state() != QLocalSocket::ConnectedState)
            fail(QStringLiteral("closed the connection during the call of %1.").arg(request.member));
        if (deadline.hasExpired())
            fail(QStringLiteral("did not answer the call of %1 within %2 ms.").arg(request.member).arg(timeoutMs));
        m_socket->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }

    auto self = shared_from_this();
    Response response = decodeResponse(reply, [self](quint64 handle, const QString &typeName) {
        return Automation::fromObject(std::make_shared<AutomationRemoteObject>(self, handle, typeName));
    });
    if (response.id != request.id)
        fail(QStringLiteral("answered out of turn."));
    return response;
}

QVariant AutomationConnection::call(quint64 handle, Op op, const QString &member, const QVariantList &args)
{
    Request request;
    request.op = op;
    request.id = m_nextId++;
    request.handle = handle;
    request.member = member;
    request.args = args;
    const Response response = roundTrip(request);
    for (const auto &ref : response.refs) {
        if (ref.first < quint32(args.size()) && Automation::isByRef(args.at(int(ref.first))))
            args.at(int(ref.first)).value<AutomationRef>().setValue(ref.second);
    }
    if (response.status == Status::Failed)
        throw TamblinError(response.error);
    return response.result;
}

void AutomationConnection::release(quint64 handle)
{
    if (m_broken || m_socket->state() != QLocalSocket::ConnectedState)
        return;
    try {
        Request request;
        request.op = Op::Release;
        request.id = m_nextId++;
        request.handle = handle;
        m_socket->write(frame(encodeRequest(request, {})));
        m_socket->flush();
    } catch (...) {
        // Releasing is best effort: the server drops everything when the connection ends.
    }
}

namespace AutomationLocal {

AutomationPtr create(const QString &progId, int timeoutMs)
{
    return AutomationConnection::createRoot(progId, timeoutMs);
}

}
