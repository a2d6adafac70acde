#include "sandbox/medoc/SandboxJournal.h"

#include "platform/Automation.h"

#include <QDate>
#include <QDateTime>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

bool SandboxJournal::open(const QString &path)
{
    m_file.setFileName(path);
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append);
}

void SandboxJournal::write(const QJsonObject &entry)
{
    if (!m_file.isOpen())
        return;
    m_file.write(QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n');
    m_file.flush();
}

void SandboxJournal::start(const QStringList &arguments)
{
    // The process id lets a test end a copy that another program started.
    write({{QStringLiteral("event"), QStringLiteral("start")},
           {QStringLiteral("pid"), QCoreApplication::applicationPid()},
           {QStringLiteral("args"), QJsonArray::fromStringList(arguments)}});
}

void SandboxJournal::exit()
{
    write({{QStringLiteral("event"), QStringLiteral("exit")}});
}

QJsonValue SandboxJournal::toJson(const QVariant &value, quint64 handle)
{
    if (Automation::isOmitted(value))
        return QJsonObject{{QStringLiteral("omitted"), true}};
    if (Automation::isByRef(value))
        return QJsonObject{{QStringLiteral("byref"), value.value<AutomationRef>().value()}};
    if (const AutomationPtr object = Automation::toObject(value)) {
        QJsonObject o{{QStringLiteral("object"), object->typeName()}};
        if (handle)
            o.insert(QStringLiteral("handle"), qint64(handle));
        return o;
    }
    if (!value.isValid() || value.isNull())
        return QJsonValue::Null;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(Qt::ISODate);
    case QMetaType::QVariantList: {
        QJsonArray list;
        for (const QVariant &item : value.toList())
            list.append(toJson(item));
        return list;
    }
    default:
        return value.toString();
    }
}

void SandboxJournal::record(const AutomationServer::Record &record)
{
    QJsonObject entry;
    if (record.kind == QLatin1String("create") || record.kind == QLatin1String("release")) {
        entry.insert(QStringLiteral("event"), record.kind);
        entry.insert(QStringLiteral("object"), record.objectType);
        entry.insert(QStringLiteral("handle"), qint64(record.kind == QLatin1String("create") ? record.resultHandle
                                                                                             : record.handle));
        if (record.failed)
            entry.insert(QStringLiteral("error"), record.error);
        write(entry);
        return;
    }
    entry.insert(QStringLiteral("event"), QStringLiteral("call"));
    entry.insert(QStringLiteral("kind"), record.kind);
    entry.insert(QStringLiteral("object"), record.objectType);
    entry.insert(QStringLiteral("handle"), qint64(record.handle));
    entry.insert(QStringLiteral("member"), record.member);
    QJsonArray args;
    for (const QVariant &arg : record.args)
        args.append(toJson(arg));
    entry.insert(QStringLiteral("args"), args);
    if (record.failed)
        entry.insert(QStringLiteral("error"), record.error);
    else
        entry.insert(QStringLiteral("result"), toJson(record.result, record.resultHandle));
    write(entry);
}
