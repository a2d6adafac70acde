#include "platform/automation/AutomationRef.h"

AutomationRef::AutomationRef(const QString &value)
    : m_value(std::make_shared<QString>(value))
{
}

QString AutomationRef::value() const
{
    return *m_value;
}

void AutomationRef::setValue(const QString &value)
{
    *m_value = value;
}
