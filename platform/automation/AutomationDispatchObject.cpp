#include "platform/automation/AutomationDispatchObject.h"

#include "platform/automation/Automation.h"
#include "platform/base/TamblinError.h"

AutomationDispatchObject::AutomationDispatchObject(const QString &typeName)
    : m_typeName(typeName)
{
}

void AutomationDispatchObject::addMethod(const QString &name, int minArgs, int maxArgs, Method method)
{
    Member m;
    m.name = name;
    m.minArgs = minArgs;
    m.maxArgs = maxArgs;
    m.method = std::move(method);
    m_members.insert(name.toLower(), m);
}

void AutomationDispatchObject::addProperty(const QString &name, Getter getter, Setter setter)
{
    Member m;
    m.name = name;
    m.getter = std::move(getter);
    m.setter = std::move(setter);
    m_members.insert(name.toLower(), m);
}

void AutomationDispatchObject::checkUsable(const QString &)
{
}

const AutomationDispatchObject::Member &AutomationDispatchObject::find(const QString &name) const
{
    const auto it = m_members.constFind(name.toLower());
    if (it == m_members.constEnd())
        throw TamblinError(QStringLiteral("%1.%2: Unknown name.").arg(m_typeName, name));
    return it.value();
}

QVariant AutomationDispatchObject::call(const QString &member, const QVariantList &args)
{
    const Member &m = find(member);
    checkUsable(m.name);
    if (m.method) {
        if (args.size() < m.minArgs || args.size() > m.maxArgs)
            throw TamblinError(QStringLiteral("%1.%2: Invalid number of parameters (%3 given).")
                                   .arg(m_typeName, m.name).arg(args.size()));
        return m.method(args);
    }
    if (!args.isEmpty())
        throw TamblinError(QStringLiteral("%1.%2: Invalid number of parameters (%3 given).")
                               .arg(m_typeName, m.name).arg(args.size()));
    return m.getter();
}

QVariant AutomationDispatchObject::get(const QString &property)
{
    const Member &m = find(property);
    checkUsable(m.name);
    if (m.getter)
        return m.getter();
    if (m.minArgs > 0)
        throw TamblinError(QStringLiteral("%1.%2: Invalid number of parameters (0 given).").arg(m_typeName, m.name));
    return m.method({});
}

void AutomationDispatchObject::set(const QString &property, const QVariant &value)
{
    const Member &m = find(property);
    checkUsable(m.name);
    if (!m.setter)
        throw TamblinError(QStringLiteral("%1.%2: Member not found (the property cannot be written).")
                               .arg(m_typeName, m.name));
    m.setter(value);
}

namespace {
[[noreturn]] void mismatch(const QString &member, int index)
{
    throw TamblinError(QStringLiteral("%1: Type mismatch (argument %2).").arg(member).arg(index + 1));
}
}

QString AutomationDispatchObject::textArg(const QString &member, const QVariantList &args, int index)
{
    const QVariant &v = args.at(index);
    if (Automation::isOmitted(v) || Automation::toObject(v))
        mismatch(member, index);
    if (v.metaType().id() == QMetaType::QVariantList)
        mismatch(member, index);
    return Automation::toText(v);
}

int AutomationDispatchObject::intArg(const QString &member, const QVariantList &args, int index)
{
    const QVariant &v = args.at(index);
    if (Automation::isOmitted(v) || Automation::toObject(v) || !v.isValid())
        mismatch(member, index);
    if (v.metaType().id() == QMetaType::Double) {
        const double d = v.toDouble();
        if (d != double(int(d)))
            mismatch(member, index);
        return int(d);
    }
    bool ok = false;
    const int n = Automation::toText(v).trimmed().toInt(&ok);
    if (!ok)
        mismatch(member, index);
    return n;
}

QDateTime AutomationDispatchObject::dateArg(const QString &member, const QVariantList &args, int index)
{
    const QVariant &v = args.at(index);
    if (Automation::isOmitted(v) || Automation::toObject(v))
        mismatch(member, index);
    const QDateTime dt = Automation::toDateTime(v);
    if (!dt.isValid())
        mismatch(member, index);
    return dt;
}
