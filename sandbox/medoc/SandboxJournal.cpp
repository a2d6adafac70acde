#include "sandbox/medoc/SandboxJournal.h"

#include "platform/automation/Automation.h"

#include <QDate>
#include <QDateTime>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>

namespace {

// Every automation call leaves a record, thousands when a register is read; their lines are
// put together here, as a QJsonObject costs several times the call itself.
void appendText(QByteArray &out, QStringView text)
{
    out += '"';
    for (const char c : text.toUtf8()) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (uchar(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(uchar(c)));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void appendValue(QByteArray &out, const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        appendText(out, value.toString());
        return;
    case QJsonValue::Bool:
        out += value.toBool() ? "true" : "false";
        return;
    case QJsonValue::Array: {
        out += '[';
        bool first = true;
        for (const QJsonValue item : value.toArray()) {
            if (!first)
                out += ',';
            first = false;
            appendValue(out, item);
        }
        out += ']';
        return;
    }
    case QJsonValue::Object: {
        out += '{';
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it != object.begin())
                out += ',';
            appendText(out, it.key());
            out += ':';
            appendValue(out, it.value());
        }
        out += '}';
        return;
    }
    case QJsonValue::Double: {
        // Integers as integers, other numbers as QJsonDocument writes them.
        QByteArray number = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        out += number.mid(1, number.size() - 2);
        return;
    }
    default:
        out += "null";
    }
}

// As SandboxJournal::toJson writes it.
void appendVariant(QByteArray &out, const QVariant &value, quint64 handle = 0)
{
    if (const AutomationPtr object = Automation::isOmitted(value) ? nullptr : Automation::toObject(value)) {
        out += "{\"object\":";
        appendText(out, object->typeName());
        if (handle)
            out += ",\"handle\":" + QByteArray::number(handle);
        out += '}';
        return;
    }
    switch (value.metaType().id()) {
    case QMetaType::QString:
        appendText(out, value.toString());
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
        out += QByteArray::number(value.toLongLong());
        return;
    default:
        appendValue(out, SandboxJournal::toJson(value, handle));
    }
}

}

bool SandboxJournal::open(const QString &path)
{
    m_file.setFileName(path);
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append);
}

void SandboxJournal::write(const QJsonObject &entry)
{
    writeLine(QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n');
}

void SandboxJournal::writeLine(const QByteArray &line)
{
    if (!m_file.isOpen())
        return;
    m_file.write(line);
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
    QByteArray line;
    line.reserve(256);
    if (record.kind == QLatin1String("create") || record.kind == QLatin1String("release")) {
        line += "{\"event\":";
        appendText(line, record.kind);
        line += ",\"object\":";
        appendText(line, record.objectType);
        line += ",\"handle\":"
                + QByteArray::number(record.kind == QLatin1String("create") ? record.resultHandle : record.handle);
        if (record.failed) {
            line += ",\"error\":";
            appendText(line, record.error);
        }
    } else if (record.kind == QLatin1String("rejected")) {
        // A call refused while the server was busy; the caller makes it again.
        line += "{\"event\":\"rejected\",\"object\":";
        appendText(line, record.objectType);
        line += ",\"member\":";
        appendText(line, record.member);
    } else {
        line += "{\"event\":\"call\",\"kind\":";
        appendText(line, record.kind);
        line += ",\"object\":";
        appendText(line, record.objectType);
        line += ",\"handle\":" + QByteArray::number(record.handle) + ",\"member\":";
        appendText(line, record.member);
        line += ",\"args\":[";
        for (int i = 0; i < record.args.size(); ++i) {
            if (i)
                line += ',';
            appendVariant(line, record.args.at(i));
        }
        line += ']';
        if (record.failed) {
            line += ",\"error\":";
            appendText(line, record.error);
        } else {
            line += ",\"result\":";
            appendVariant(line, record.result, record.resultHandle);
        }
    }
    line += "}\n";
    writeLine(line);
}
