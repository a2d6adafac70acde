#include "platform/automation/AutomationObject.h"

#include "platform/automation/Automation.h"
#include "platform/base/TamblinError.h"

QString AutomationObject::typeName() const
{
    return QStringLiteral("Object");
}

AutomationPtr AutomationObject::callObject(const QString &member, const QVariantList &args)
{
    AutomationPtr object = Automation::toObject(call(member, args));
    if (!object)
        throw TamblinError(QStringLiteral("%1.%2 did not return an object.").arg(typeName(), member));
    return object;
}

AutomationPtr AutomationObject::getObject(const QString &property)
{
    AutomationPtr object = Automation::toObject(get(property));
    if (!object)
        throw TamblinError(QStringLiteral("%1.%2 does not hold an object.").arg(typeName(), property));
    return object;
}
