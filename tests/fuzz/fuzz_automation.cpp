// The automation protocol decoder, fed what a hostile peer may send: frames, requests and
// responses. Whatever decodes encodes again, and decoding that encoding gives a message that
// encodes to the very same bytes: no field, argument or value is lost or changed on the way.
#include "FuzzTarget.h"

#include "platform/automation/Automation.h"
#include "platform/automation/AutomationProtocol.h"
#include "platform/base/TamblinError.h"

#include <optional>

using namespace AutomationProtocol;

namespace {

QVariant noObject(quint64, const QString &)
{
    return QVariant();
}

template <typename Message, typename Encode>
QByteArray encodedAgain(const Message &message, Encode encode)
{
    try {
        return encode(message, {});
    } catch (const TamblinError &) {
        // What the decoder accepted, the encoder must be able to send.
        FUZZ_CHECK(!"a decoded message encodes again");
    }
    return {};
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    try {
        QByteArray buffer = bytes;
        QByteArray payload;
        while (takeFrame(buffer, payload))
            FUZZ_CHECK(quint32(payload.size()) <= maxFrameSize);
    } catch (const TamblinError &) {
    }
    std::optional<Request> request;
    try {
        request = decodeRequest(bytes, noObject);
    } catch (const TamblinError &) {
    }
    if (request) {
        FUZZ_CHECK(quint32(request->args.size()) <= maxArguments);
        const QByteArray once = encodedAgain(*request, encodeRequest);
        const Request again = decodeRequest(once, noObject);
        FUZZ_CHECK(again.op == request->op && again.id == request->id && again.handle == request->handle
                   && again.member == request->member && again.args.size() == request->args.size());
        FUZZ_CHECK(encodedAgain(again, encodeRequest) == once);
    }
    std::optional<Response> response;
    try {
        response = decodeResponse(bytes, noObject);
    } catch (const TamblinError &) {
    }
    if (response) {
        FUZZ_CHECK(quint32(response->refs.size()) <= maxArguments);
        const QByteArray once = encodedAgain(*response, encodeResponse);
        const Response again = decodeResponse(once, noObject);
        FUZZ_CHECK(again.status == response->status && again.id == response->id && again.error == response->error
                   && again.refs == response->refs);
        FUZZ_CHECK(encodedAgain(again, encodeResponse) == once);
    }
    return 0;
}

QList<QByteArray> fuzzSeeds()
{
    Request call;
    call.op = Op::Call;
    call.id = 3;
    call.handle = 1;
    call.member = QStringLiteral("OpenOrCreateByExDocID");
    call.args = {QStringLiteral("P2000201"), 0, QDateTime(QDate(2016, 3, 1), QTime(10, 0)), Automation::omitted(),
                 Automation::byRef(AutomationRef(QStringLiteral("ex-id"))), 1,
                 QVariantList{1, QStringLiteral("two"), QVariantList{QVariant()}}, QByteArray("\x00\x01", 2)};
    Request create;
    create.op = Op::Create;
    create.id = 1;
    create.member = QStringLiteral("medoc.ZApplication");
    Response done;
    done.id = 3;
    done.result = QStringLiteral("Запит");
    done.refs = {{4, QStringLiteral("new-id")}};
    Response failed;
    failed.status = Status::Failed;
    failed.id = 9;
    failed.error = QStringLiteral("Unknown name.");
    failed.result = 2.5;
    const QByteArray callBytes = encodeRequest(call, {});
    return {callBytes, frame(callBytes), encodeRequest(create, {}), frame(encodeRequest(create, {})),
            encodeResponse(done, {}), encodeResponse(failed, {}), frame(encodeResponse(done, {})),
            QByteArray("\xff\xff\xff\xff", 4)};
}
