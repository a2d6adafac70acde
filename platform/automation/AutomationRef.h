#pragma once

#include <QMetaType>
#include <QString>

#include <memory>

// A text argument passed by reference: the server may write a new value into it. Copies share
// the one value, so the caller keeps its AutomationRef and reads value() after the call.
class AutomationRef
{
public:
    explicit AutomationRef(const QString &value = {});

    QString value() const;
    void setValue(const QString &value);

private:
    std::shared_ptr<QString> m_value;
};

Q_DECLARE_METATYPE(AutomationRef)
