#pragma once

#include "platform/automation/AutomationObject.h"

#include <QByteArray>
#include <QDataStream>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>

// The wire protocol of the local-process automation backend, shared by the client
// (AutomationConnection) and the server (AutomationServer).
//
// Transport: a QLocalSocket named socketName(progId). Each message is a frame: a 32-bit
// big-endian length, then that many bytes of QDataStream (Qt 6.0 format) payload.
//
// Request:  quint8 op, quint32 id, quint64 handle, QString member, quint32 n, n values
//   Create  member = ProgID, handle 0; answers with the root object
//   Call    member called on the object `handle` with the values as arguments
//   Get     property `member` read; no values
//   Set     property `member` written; one value
//   Release the object `handle` is given up; NO response is sent
// Response: quint8 status, quint32 id (of the request), QString error,
//           value result, quint32 m, m times (quint32 argument index, QString new text)
//   status 0 = done, 1 = failed with the server's message in `error`. The list carries the new
//   texts of by-reference arguments.
// Value: quint8 tag, then
//   0 null | 1 QVariant of a plain type (bool, numbers, text, date, time, date-time, bytes)
//   2 omitted | 3 by-reference text: QString | 4 object: quint64 handle, QString type name
//   5 list: quint32 n, n values
//
// Object handles are numbers the server gives per connection; the server keeps the object
// until the client releases the handle or the connection ends.
namespace AutomationProtocol {

enum class Op : quint8 { Create = 1, Call = 2, Get = 3, Set = 4, Release = 5 };
enum class Status : quint8 { Done = 0, Failed = 1 };
enum class Tag : quint8 { Null = 0, Plain = 1, Omitted = 2, ByRef = 3, Object = 4, List = 5 };

// What one frame may cost the receiver, so that a hostile peer spends our memory and time only
// within these bounds. Real traffic is a few kilobytes: rows of a query, one field at a time.
constexpr quint32 maxFrameSize = 8u * 1024u * 1024u;
constexpr int maxDepth = 8;              // lists inside lists
constexpr quint32 maxValues = 65536;     // values of every level in one message
constexpr quint32 maxArguments = 256;    // arguments of a request, by-reference texts of a response
constexpr QDataStream::Version streamVersion = QDataStream::Qt_6_0;

// "tamblin-automation-" + ProgID + "-" + scope, where scope is $TAMBLIN_AUTOMATION_SCOPE when set
// (tests give each run its own) and otherwise the user name ($USER, else $USERNAME). Characters
// other than ASCII letters, digits, '.', '-' and '_' become '_'.
QString socketName(const QString &progId);

QByteArray frame(const QByteArray &payload);
// Moves the payload of the first complete frame out of `buffer`; false while none is complete.
// Throws TamblinError for a frame larger than maxFrameSize.
bool takeFrame(QByteArray &buffer, QByteArray &payload);

using ObjectToHandle = std::function<quint64(const AutomationPtr &)>;
using HandleToObject = std::function<QVariant(quint64, const QString &typeName)>;

// Throw TamblinError for values that cannot travel (unknown types, objects of another server)
// and for malformed input or input beyond the limits above.
void writeValue(QDataStream &out, const QVariant &value, const ObjectToHandle &objectToHandle);

struct Request
{
    Op op = Op::Call;
    quint32 id = 0;
    quint64 handle = 0;
    QString member;
    QVariantList args;
};

struct Response
{
    Status status = Status::Done;
    quint32 id = 0;
    QString error;
    QVariant result;
    QList<QPair<quint32, QString>> refs;
};

QByteArray encodeRequest(const Request &request, const ObjectToHandle &objectToHandle);
// The decoders throw TamblinError for malformed input and for input beyond the limits above;
// they never read past the payload.
Request decodeRequest(const QByteArray &payload, const HandleToObject &handleToObject);
QByteArray encodeResponse(const Response &response, const ObjectToHandle &objectToHandle);
Response decodeResponse(const QByteArray &payload, const HandleToObject &handleToObject);

}
