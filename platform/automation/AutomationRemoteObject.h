#pragma once

#include "platform/automation/AutomationObject.h"

#include <memory>

class AutomationConnection;

// An object that lives in a local-process automation server, reached by its handle.
// Destroying it releases the handle on the server.
class AutomationRemoteObject : public AutomationObject
{
public:
    AutomationRemoteObject(std::shared_ptr<AutomationConnection> connection, quint64 handle,
                           const QString &typeName);
    ~AutomationRemoteObject() override;

    QVariant call(const QString &member, const QVariantList &args = {}) override;
    QVariant get(const QString &property) override;
    void set(const QString &property, const QVariant &value) override;
    QString typeName() const override;

    quint64 handle() const { return m_handle; }
    const AutomationConnection *connection() const { return m_connection.get(); }

private:
    std::shared_ptr<AutomationConnection> m_connection;
    quint64 m_handle;
    QString m_typeName;
};
