#include "platform/automation/AutomationRemoteObject.h"

#include "platform/automation/AutomationConnection.h"

AutomationRemoteObject::AutomationRemoteObject(std::shared_ptr<AutomationConnection> connection,
                                               quint64 handle, const QString &typeName)
    : m_connection(std::move(connection)), m_handle(handle), m_typeName(typeName)
{
}

AutomationRemoteObject::~AutomationRemoteObject()
{
    m_connection->release(m_handle);
}

QVariant AutomationRemoteObject::call(const QString &member, const QVariantList &args)
{
    return m_connection->call(m_handle, AutomationProtocol::Op::Call, member, args);
}

QVariant AutomationRemoteObject::get(const QString &property)
{
    return m_connection->call(m_handle, AutomationProtocol::Op::Get, property, {});
}

void AutomationRemoteObject::set(const QString &property, const QVariant &value)
{
    m_connection->call(m_handle, AutomationProtocol::Op::Set, property, {value});
}

QString AutomationRemoteObject::typeName() const
{
    return m_typeName;
}
