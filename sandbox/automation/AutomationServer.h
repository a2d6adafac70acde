#pragma once

#include "platform/automation/AutomationObject.h"
#include "platform/automation/AutomationProtocol.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

// Publishes a ProgID for the local-process automation backend: clients of the same user that
// call Automation::create(progId) on this machine (same TAMBLIN_AUTOMATION_SCOPE) get a
// fresh root object from the factory. Objects the members answer with become handles owned by the
// server, kept until the client releases them or disconnects. Runs in the thread it lives in,
// driven by that thread's event loop. Protocol: AutomationProtocol.h.
class AutomationServer : public QObject
{
    Q_OBJECT

public:
    using Factory = std::function<AutomationPtr()>;

    // What the server did for one request, for journals: kind is "create", "call", "get",
    // "set" or "release"; args hold by-reference texts as the member left them.
    struct Record
    {
        QString kind;
        QString objectType;
        quint64 handle = 0;
        QString member;
        QVariantList args;
        QVariant result;
        quint64 resultHandle = 0;
        bool failed = false;
        QString error;
    };
    using Observer = std::function<void(const Record &)>;

    AutomationServer(const QString &progId, Factory rootFactory, QObject *parent = nullptr);
    ~AutomationServer() override;

    // Limits a peer of our own user can still reach.
    static constexpr int maxConnections = 64;
    static constexpr int maxHandles = 65536;

    // Starts answering on a socket in the user's private folder (AutomationChannel). False (see
    // errorString()) when that folder is refused, another server of this user already answers
    // under the name or the socket cannot be made; a stale socket file left by a dead server, or
    // one that another user's process listens on, is replaced.
    bool listen();
    void close();
    bool isListening() const;
    QString errorString() const { return m_error; }
    QString serverName() const;

    void setObserver(Observer observer) { m_observer = std::move(observer); }

    // Objects held for clients, over all connections.
    int handleCount() const;
    int connectionCount() const { return int(m_clients.size()); }
    // Connections closed unheard: peers of another user, or beyond maxConnections.
    int refusedCount() const { return m_refused; }

signals:
    void handlesChanged();

private:
    struct Client
    {
        QLocalSocket *socket = nullptr;
        QByteArray buffer;
        QHash<quint64, AutomationPtr> objects;
        quint64 nextHandle = 1;
        bool busy = false;
        bool closed = false;
    };

    void onNewConnection();
    void onReadyRead(QLocalSocket *socket);
    void onDisconnected(QLocalSocket *socket);
    void serve(Client &client);
    QByteArray answer(Client &client, const QByteArray &payload);
    QVariant invoke(Client &client, const AutomationProtocol::Request &request, Record &record);
    void drop(QLocalSocket *socket);
    void notify(const Record &record);

    QString m_progId;
    Factory m_factory;
    std::unique_ptr<QLocalServer> m_server;
    QHash<QLocalSocket *, std::shared_ptr<Client>> m_clients;
    Observer m_observer;
    QString m_error;
    int m_refused = 0;
};
