#include "platform/automation/AutomationProtocol.h"

#include "platform/automation/Automation.h"
#include "platform/base/TamblinError.h"

#include <QIODevice>
#include <QtEndian>

namespace AutomationProtocol {

namespace {

QString sanitized(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const bool ok = (c.unicode() < 128 && c.isLetterOrNumber()) || c == u'.' || c == u'-' || c == u'_';
        if (!ok)
            c = u'_';
    }
    return out;
}

bool isPlainType(int id)
{
    switch (id) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::QString:
    case QMetaType::QChar:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
    case QMetaType::QByteArray:
        return true;
    default:
        return false;
    }
}

void checkStream(const QDataStream &in)
{
    if (in.status() != QDataStream::Ok)
        throw TamblinError(QStringLiteral("Automation: malformed message."));
}

// Qt allocates up to a megabyte of a declared text or byte length before it finds the message
// too short; a length beyond what is left is refused first, so a peer's lie costs nothing.
void checkDeclaredLength(const QDataStream &in, qint64 offset)
{
    QIODevice *device = in.device();
    const QByteArray head = device ? device->peek(offset + 4) : QByteArray();
    if (head.size() < offset + 4)
        throw TamblinError(QStringLiteral("Automation: malformed message."));
    const quint32 length = qFromBigEndian<quint32>(head.constData() + offset);
    if (length != 0xffffffffu && qint64(length) > device->bytesAvailable() - offset - 4)
        throw TamblinError(QStringLiteral("Automation: malformed message."));
}

QString readText(QDataStream &in)
{
    checkDeclaredLength(in, 0);
    QString text;
    in >> text;
    checkStream(in);
    return text;
}

}

QString socketName(const QString &progId)
{
    QString scope = qEnvironmentVariable("TAMBLIN_AUTOMATION_SCOPE");
    if (scope.isEmpty())
        scope = qEnvironmentVariable("USER");
    if (scope.isEmpty())
        scope = qEnvironmentVariable("USERNAME");
    if (scope.isEmpty())
        scope = QStringLiteral("user");
    return QStringLiteral("tamblin-automation-") + sanitized(progId) + u'-' + sanitized(scope);
}

QByteArray frame(const QByteArray &payload)
{
    QByteArray out(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), out.data());
    out += payload;
    return out;
}

bool takeFrame(QByteArray &buffer, QByteArray &payload)
{
    if (buffer.size() < 4)
        return false;
    const quint32 size = qFromBigEndian<quint32>(buffer.constData());
    if (size > maxFrameSize)
        throw TamblinError(QStringLiteral("Automation: message of %1 bytes is too large.").arg(size));
    if (quint32(buffer.size()) < 4 + size)
        return false;
    payload = buffer.mid(4, size);
    buffer.remove(0, 4 + size);
    return true;
}

void writeValue(QDataStream &out, const QVariant &value, const ObjectToHandle &objectToHandle)
{
    if (!value.isValid()) {
        out << quint8(Tag::Null);
        return;
    }
    if (Automation::isOmitted(value)) {
        out << quint8(Tag::Omitted);
        return;
    }
    if (Automation::isByRef(value)) {
        out << quint8(Tag::ByRef) << value.value<AutomationRef>().value();
        return;
    }
    if (value.metaType() == QMetaType::fromType<AutomationPtr>()) {
        const AutomationPtr object = value.value<AutomationPtr>();
        if (!object) {
            out << quint8(Tag::Null);
            return;
        }
        if (!objectToHandle)
            throw TamblinError(QStringLiteral("Automation: an object cannot be passed here."));
        out << quint8(Tag::Object) << objectToHandle(object) << object->typeName();
        return;
    }
    // The socket's servers take a block of cells as its list of rows.
    if (value.metaType().id() == QMetaType::QVariantList || value.metaType().id() == QMetaType::QStringList
        || Automation::isGrid(value)) {
        const QVariantList list = Automation::gridRows(value);
        out << quint8(Tag::List) << quint32(list.size());
        for (const QVariant &item : list)
            writeValue(out, item, objectToHandle);
        return;
    }
    if (!isPlainType(value.metaType().id()))
        throw TamblinError(QStringLiteral("Automation: a value of type %1 cannot be passed.")
                               .arg(QString::fromLatin1(value.metaType().name())));
    out << quint8(Tag::Plain) << value;
}

namespace {

// Reads values within the limits of one message.
class ValueReader
{
public:
    ValueReader(QDataStream &in, const HandleToObject &handleToObject)
        : m_in(in), m_handleToObject(handleToObject)
    {
    }

    QVariant read(int depth = 0)
    {
        if (depth > maxDepth)
            throw TamblinError(QStringLiteral("Automation: values nested too deeply."));
        if (++m_values > maxValues)
            throw TamblinError(QStringLiteral("Automation: too many values in one message."));
        quint8 tag = 0;
        m_in >> tag;
        checkStream(m_in);
        switch (Tag(tag)) {
        case Tag::Null:
            return {};
        case Tag::Plain:
            return readPlain();
        case Tag::Omitted:
            return Automation::omitted();
        case Tag::ByRef:
            return Automation::byRef(AutomationRef(readText(m_in)));
        case Tag::Object: {
            quint64 handle = 0;
            m_in >> handle;
            checkStream(m_in);
            const QString typeName = readText(m_in);
            return m_handleToObject(handle, typeName);
        }
        case Tag::List: {
            quint32 n = 0;
            m_in >> n;
            checkStream(m_in);
            // Every item takes at least its tag byte.
            if (n > maxValues || n > quint32(remaining()))
                throw TamblinError(QStringLiteral("Automation: malformed message."));
            QVariantList list;
            list.reserve(qsizetype(n));
            for (quint32 i = 0; i < n; ++i)
                list.append(read(depth + 1));
            return list;
        }
        }
        throw TamblinError(QStringLiteral("Automation: malformed message."));
    }

private:
    qint64 remaining() const { return m_in.device() ? m_in.device()->bytesAvailable() : 0; }

    QVariant readPlain()
    {
        // The type comes first; anything but a plain type is refused before Qt builds it, so a
        // container nested without end never reaches the stream operators.
        QIODevice *device = m_in.device();
        const QByteArray head = device ? device->peek(4) : QByteArray();
        if (head.size() < 4 || !isPlainType(int(qFromBigEndian<quint32>(head.constData()))))
            throw TamblinError(QStringLiteral("Automation: malformed message."));
        // After the type come the null flag and, for texts and bytes, their length.
        const int type = int(qFromBigEndian<quint32>(head.constData()));
        if (type == QMetaType::QString || type == QMetaType::QByteArray)
            checkDeclaredLength(m_in, 5);
        QVariant v;
        m_in >> v;
        checkStream(m_in);
        if (!isPlainType(v.metaType().id()))
            throw TamblinError(QStringLiteral("Automation: malformed message."));
        return v;
    }

    QDataStream &m_in;
    const HandleToObject &m_handleToObject;
    quint32 m_values = 0;
};

}

QByteArray encodeRequest(const Request &request, const ObjectToHandle &objectToHandle)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(streamVersion);
    out << quint8(request.op) << request.id << request.handle << request.member
        << quint32(request.args.size());
    for (const QVariant &arg : request.args)
        writeValue(out, arg, objectToHandle);
    return payload;
}

Request decodeRequest(const QByteArray &payload, const HandleToObject &handleToObject)
{
    QDataStream in(payload);
    in.setVersion(streamVersion);
    Request request;
    quint8 op = 0;
    quint32 n = 0;
    in >> op >> request.id >> request.handle;
    checkStream(in);
    request.member = readText(in);
    in >> n;
    checkStream(in);
    if (op < quint8(Op::Create) || op > quint8(Op::Release) || n > maxArguments)
        throw TamblinError(QStringLiteral("Automation: malformed message."));
    request.op = Op(op);
    ValueReader reader(in, handleToObject);
    for (quint32 i = 0; i < n; ++i)
        request.args.append(reader.read());
    if (!in.atEnd())
        throw TamblinError(QStringLiteral("Automation: malformed message."));
    return request;
}

QByteArray encodeResponse(const Response &response, const ObjectToHandle &objectToHandle)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(streamVersion);
    out << quint8(response.status) << response.id << response.error;
    writeValue(out, response.result, objectToHandle);
    out << quint32(response.refs.size());
    for (const auto &ref : response.refs)
        out << ref.first << ref.second;
    return payload;
}

Response decodeResponse(const QByteArray &payload, const HandleToObject &handleToObject)
{
    QDataStream in(payload);
    in.setVersion(streamVersion);
    Response response;
    quint8 status = 0;
    in >> status >> response.id;
    checkStream(in);
    response.error = readText(in);
    response.status = status == 0 ? Status::Done : Status::Failed;
    ValueReader reader(in, handleToObject);
    response.result = reader.read();
    quint32 n = 0;
    in >> n;
    checkStream(in);
    if (n > maxArguments)
        throw TamblinError(QStringLiteral("Automation: malformed message."));
    for (quint32 i = 0; i < n; ++i) {
        quint32 index = 0;
        in >> index;
        checkStream(in);
        response.refs.append({index, readText(in)});
    }
    if (!in.atEnd())
        throw TamblinError(QStringLiteral("Automation: malformed message."));
    return response;
}

}
