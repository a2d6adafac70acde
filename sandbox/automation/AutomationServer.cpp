#include "sandbox/automation/AutomationServer.h"

#include "platform/automation/Automation.h"
#include "platform/automation/AutomationChannel.h"
#include "platform/base/TamblinError.h"

#include <QLocalServer>
#include <QLocalSocket>

using namespace AutomationProtocol;

AutomationServer::AutomationServer(const QString &progId, Factory rootFactory, QObject *parent)
    : QObject(parent), m_progId(progId), m_factory(std::move(rootFactory))
{
}

AutomationServer::~AutomationServer()
{
    close();
}

QString AutomationServer::serverName() const
{
    try {
        return AutomationChannel::socketPath(m_progId);
    } catch (const TamblinError &) {
        return {};
    }
}

bool AutomationServer::isListening() const
{
    return m_server && m_server->isListening();
}

bool AutomationServer::listen()
{
    if (isListening())
        return true;
    QString name;
    try {
        name = AutomationChannel::socketPath(m_progId);
    } catch (const TamblinError &e) {
        m_error = e.message();
        return false;
    }
    {
        QLocalSocket probe;
        probe.connectToServer(name);
        // A socket of another user in our own folder is a squatter's: its name is taken over.
        if (probe.waitForConnected(500) && AutomationChannel::peerIsThisUser(probe.socketDescriptor())) {
            probe.abort();
            m_error = QStringLiteral("Another automation server already answers for %1.").arg(m_progId);
            return false;
        }
        probe.abort();
    }
    QLocalServer::removeServer(name);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name)) {
        m_error = m_server->errorString();
        m_server.reset();
        return false;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, &AutomationServer::onNewConnection);
    return true;
}

void AutomationServer::close()
{
    if (m_server) {
        m_server->close();
        m_server.reset();
    }
    const auto sockets = m_clients.keys();
    for (QLocalSocket *socket : sockets) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    const bool had = !m_clients.isEmpty();
    m_clients.clear();
    if (had)
        emit handlesChanged();
}

int AutomationServer::handleCount() const
{
    int n = 0;
    for (const auto &client : m_clients)
        n += int(client->objects.size());
    return n;
}

void AutomationServer::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (!AutomationChannel::peerIsThisUser(socket->socketDescriptor())
            || m_clients.size() >= maxConnections) {
            ++m_refused;
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto client = std::make_shared<Client>();
        client->socket = socket;
        m_clients.insert(socket, client);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { onDisconnected(socket); });
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void AutomationServer::onReadyRead(QLocalSocket *socket)
{
    const auto client = m_clients.value(socket);
    if (!client)
        return;
    client->buffer += socket->readAll();
    // A member that pumps events must not start a second request of the same client; the
    // loop in serve() picks the rest up in order.
    if (client->busy)
        return;
    serve(*client);
    if (client->closed)
        drop(socket);
}

void AutomationServer::serve(Client &client)
{
    client.busy = true;
    try {
        QByteArray payload;
        for (;;) {
            while (!client.closed && takeFrame(client.buffer, payload)) {
                const QByteArray reply = answer(client, payload);
                if (!reply.isEmpty() && !client.closed)
                    client.socket->write(frame(reply));
            }
            if (client.closed)
                break;
            client.socket->flush();
            // A client in a run of calls sends the next one within microseconds: taking it here
            // saves the wake-up from the event loop's sleep. Others connected are not kept waiting.
            if (m_clients.size() > 1 || !AutomationChannel::pollBriefly(*client.socket))
                break;
            client.buffer += client.socket->readAll();
        }
    } catch (const TamblinError &) {
        // Garbage on the wire: this client cannot be understood any more.
        client.closed = true;
    }
    client.busy = false;
}

QByteArray AutomationServer::answer(Client &client, const QByteArray &payload)
{
    quint64 unknownHandle = 0;
    const Request request = decodeRequest(payload, [&client, &unknownHandle](quint64 handle, const QString &) {
        const AutomationPtr object = client.objects.value(handle);
        if (!object)
            unknownHandle = handle;
        return Automation::fromObject(object);
    });

    Record record;
    record.member = request.member;
    record.handle = request.handle;

    if (request.op == Op::Release) {
        record.kind = QStringLiteral("release");
        const AutomationPtr object = client.objects.take(request.handle);
        if (object) {
            record.objectType = object->typeName();
            notify(record);
            emit handlesChanged();
        }
        return {};
    }

    Response response;
    response.id = request.id;
    try {
        if (unknownHandle)
            throw TamblinError(QStringLiteral("Automation: unknown object handle %1.").arg(unknownHandle));
        response.result = invoke(client, request, record);
    } catch (const TamblinError &e) {
        response.status = Status::Failed;
        response.error = e.message();
    } catch (const std::exception &e) {
        response.status = Status::Failed;
        response.error = QString::fromLocal8Bit(e.what());
    } catch (...) {
        response.status = Status::Failed;
        response.error = QStringLiteral("Unexpected error in the automation server.");
    }
    record.args = request.args;
    for (int i = 0; i < request.args.size(); ++i) {
        if (Automation::isByRef(request.args.at(i)))
            response.refs.append({quint32(i), request.args.at(i).value<AutomationRef>().value()});
    }

    bool added = false;
    QByteArray reply;
    try {
        reply = encodeResponse(response, [&client, &record, &added](const AutomationPtr &object) {
            if (client.objects.size() >= maxHandles)
                throw TamblinError(QStringLiteral("Automation: too many objects held by one client."));
            const quint64 handle = client.nextHandle++;
            client.objects.insert(handle, object);
            record.resultHandle = handle;
            added = true;
            return handle;
        });
    } catch (const TamblinError &e) {
        // The member answered with something that cannot travel: report that instead.
        response.status = Status::Failed;
        response.error = e.message();
        response.result = QVariant();
        reply = encodeResponse(response, {});
    }
    record.failed = response.status == Status::Failed;
    record.error = response.error;
    record.result = response.result;
    notify(record);
    if (added)
        emit handlesChanged();
    return reply;
}

QVariant AutomationServer::invoke(Client &client, const Request &request, Record &record)
{
    if (request.op == Op::Create) {
        record.kind = QStringLiteral("create");
        if (request.member.compare(m_progId, Qt::CaseInsensitive) != 0)
            throw TamblinError(QStringLiteral("Invalid class string %1.").arg(request.member));
        AutomationPtr root = m_factory();
        if (!root)
            throw TamblinError(QStringLiteral("Server %1 cannot create its object.").arg(m_progId));
        record.objectType = root->typeName();
        return Automation::fromObject(root);
    }
    switch (request.op) {
    case Op::Call: record.kind = QStringLiteral("call"); break;
    case Op::Get: record.kind = QStringLiteral("get"); break;
    default: record.kind = QStringLiteral("set"); break;
    }
    const AutomationPtr object = client.objects.value(request.handle);
    if (!object)
        throw TamblinError(QStringLiteral("Automation: unknown object handle %1.").arg(request.handle));
    record.objectType = object->typeName();
    switch (request.op) {
    case Op::Call:
        return object->call(request.member, request.args);
    case Op::Get:
        if (!request.args.isEmpty())
            throw TamblinError(QStringLiteral("Invalid number of parameters."));
        return object->get(request.member);
    default:
        if (request.args.size() != 1)
            throw TamblinError(QStringLiteral("Invalid number of parameters."));
        object->set(request.member, request.args.first());
        return {};
    }
}

void AutomationServer::onDisconnected(QLocalSocket *socket)
{
    const auto client = m_clients.value(socket);
    if (!client)
        return;
    if (client->busy) {
        client->closed = true;
        return;
    }
    drop(socket);
}

void AutomationServer::drop(QLocalSocket *socket)
{
    const auto client = m_clients.take(socket);
    if (!client)
        return;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    if (!client->objects.isEmpty()) {
        client->objects.clear();
        emit handlesChanged();
    }
}

void AutomationServer::notify(const Record &record)
{
    if (m_observer)
        m_observer(record);
}
