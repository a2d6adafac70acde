#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

class AutomationObject;
using AutomationPtr = std::shared_ptr<AutomationObject>;

// A late-bound object of an automation server: members are called by name with variant
// arguments, as IDispatch does, and names match whatever their letter case.
//
// Values are plain QVariants (text, numbers, booleans, dates). A member that answers with a
// further object returns a QVariant holding an AutomationPtr; Automation::toObject() takes it
// out. Arguments may also be Automation::omitted() and an AutomationRef (text by reference).
// A failure the server reports is thrown as TamblinError carrying the server's message.
class AutomationObject
{
public:
    virtual ~AutomationObject() = default;

    virtual QVariant call(const QString &member, const QVariantList &args = {}) = 0;
    virtual QVariant get(const QString &property) = 0;
    virtual void set(const QString &property, const QVariant &value) = 0;

    // The kind of object, for journals and messages ("Document", "DataSet", ...).
    virtual QString typeName() const;

    // call() for members that must answer with an object; throws TamblinError otherwise.
    AutomationPtr callObject(const QString &member, const QVariantList &args = {});
    // get() for properties that must hold an object; throws TamblinError otherwise.
    AutomationPtr getObject(const QString &property);
};

Q_DECLARE_METATYPE(AutomationPtr)
