#pragma once

#include "platform/automation/AutomationObject.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariantList>

#include <functional>

// An automation object whose members come from a table, for servers and test doubles. Names
// match whatever their letter case; a member without arguments can be read as a property and a
// property can be called, as IDispatch callers do with DISPATCH_METHOD | DISPATCH_PROPERTYGET.
// Errors carry the texts a COM server gives ("Unknown name.", "Invalid number of parameters.",
// "Type mismatch.") prefixed with the object and member, so the caller sees what went wrong.
class AutomationDispatchObject : public AutomationObject
{
public:
    using Method = std::function<QVariant(const QVariantList &args)>;
    using Getter = std::function<QVariant()>;
    using Setter = std::function<void(const QVariant &value)>;

    explicit AutomationDispatchObject(const QString &typeName);

    QVariant call(const QString &member, const QVariantList &args = {}) override;
    QVariant get(const QString &property) override;
    void set(const QString &property, const QVariant &value) override;
    QString typeName() const override { return m_typeName; }

    // Argument readers: throw a type mismatch naming the member and the argument's position.
    static QString textArg(const QString &member, const QVariantList &args, int index);
    static int intArg(const QString &member, const QVariantList &args, int index);
    static QDateTime dateArg(const QString &member, const QVariantList &args, int index);

protected:
    void addMethod(const QString &name, int minArgs, int maxArgs, Method method);
    void addProperty(const QString &name, Getter getter, Setter setter = {});

    // Runs before every member; servers use it to refuse work on a closed object.
    virtual void checkUsable(const QString &member);

private:
    struct Member
    {
        QString name;
        int minArgs = 0;
        int maxArgs = 0;
        Method method;
        Getter getter;
        Setter setter;
    };
    const Member &find(const QString &name) const;

    QString m_typeName;
    QHash<QString, Member> m_members;
};
