#include "platform/automation/Automation.h"

#include "platform/automation/AutomationCom.h"
#include "platform/automation/AutomationLocal.h"
#include "platform/automation/AutomationUno.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <mutex>

namespace {

QMutex doublesMutex;
QHash<QString, std::function<AutomationPtr()>> &doubles()
{
    static QHash<QString, std::function<AutomationPtr()>> table;
    return table;
}

std::atomic<int> timeoutMs{30000};
std::mutex callWaitMutex;
Automation::CallWait callWaitHook;

}

namespace Automation {

AutomationPtr create(const QString &progId)
{
    std::function<AutomationPtr()> factory;
    {
        QMutexLocker lock(&doublesMutex);
        factory = doubles().value(progId.toLower());
    }
    if (factory)
        return factory();
    if (AutomationPtr object = AutomationCom::create(progId))
        return object;
    if (progId.compare(QLatin1String("com.sun.star.ServiceManager"), Qt::CaseInsensitive) == 0) {
        if (AutomationPtr office = AutomationUno::createServiceManager())
            return office;
    }
    return AutomationLocal::create(progId, callTimeout());
}

bool startInBackground(const QString &progId)
{
    {
        QMutexLocker lock(&doublesMutex);
        if (doubles().contains(progId.toLower()))
            return true;
    }
    if (AutomationCom::startInBackground(progId))
        return true;
    return progId.compare(QLatin1String("com.sun.star.ServiceManager"), Qt::CaseInsensitive) == 0
        && AutomationUno::startInBackground();
}

bool keptForSession(const AutomationPtr &object)
{
    return AutomationCom::isKept(object);
}

void registerDouble(const QString &progId, std::function<AutomationPtr()> factory)
{
    QMutexLocker lock(&doublesMutex);
    doubles().insert(progId.toLower(), std::move(factory));
}

void unregisterDouble(const QString &progId)
{
    QMutexLocker lock(&doublesMutex);
    doubles().remove(progId.toLower());
}

QVariant omitted()
{
    return QVariant::fromValue(AutomationOmitted{});
}

bool isOmitted(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<AutomationOmitted>();
}

QVariant byRef(const AutomationRef &ref)
{
    return QVariant::fromValue(ref);
}

bool isByRef(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<AutomationRef>();
}

QVariant grid(const QVariantList &rows)
{
    return QVariant::fromValue(AutomationGrid{rows});
}

bool isGrid(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<AutomationGrid>();
}

QVariantList gridRows(const QVariant &value)
{
    return isGrid(value) ? value.value<AutomationGrid>().rows : value.toList();
}

AutomationPtr toObject(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<AutomationPtr>())
        return value.value<AutomationPtr>();
    return nullptr;
}

QVariant fromObject(const AutomationPtr &object)
{
    return QVariant::fromValue(object);
}

QString toText(const QVariant &value)
{
    if (isByRef(value))
        return value.value<AutomationRef>().value();
    if (isOmitted(value) || !value.isValid() || value.isNull())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("dd.MM.yyyy"));
        return dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

QDateTime toDateTime(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate().startOfDay();
    const QString text = toText(value).trimmed();
    for (const char *format : {"dd.MM.yyyy hh:mm:ss", "dd.MM.yyyy hh:mm", "dd.MM.yyyy", "d.M.yyyy"}) {
        const QDateTime dt = QDateTime::fromString(text, QString::fromLatin1(format));
        if (dt.isValid())
            return dt;
    }
    return QDateTime::fromString(text, Qt::ISODate);
}

void setScratchFolder(const QString &folder)
{
    AutomationUno::setScratchFolder(folder);
}

void endApplications()
{
    AutomationCom::endKept();
    AutomationUno::endOffice();
}

void setCallTimeout(int ms)
{
    timeoutMs = ms > 0 ? ms : 30000;
}

int callTimeout()
{
    return timeoutMs;
}

void setCallWait(CallWait wait)
{
    std::lock_guard lock(callWaitMutex);
    callWaitHook = std::move(wait);
}

CallWait callWait()
{
    std::lock_guard lock(callWaitMutex);
    return callWaitHook;
}

namespace {
std::atomic<quint64> giveUpCount{0};
}

void giveUpCalls()
{
    ++giveUpCount;
}

quint64 givenUpCount()
{
    return giveUpCount.load();
}

}
