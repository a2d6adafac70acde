// The stand-in's parser of the documentsdataset filter text.
#include "FuzzTarget.h"

#include "platform/base/TamblinError.h"
#include "sandbox/medoc/DocumentFilter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        const DocumentFilter::Condition condition = DocumentFilter::parse(QString::fromUtf8(fuzzBytes(data, size)));
        // Values travel as parameters only: one placeholder for each.
        FUZZ_CHECK(condition.sql.count(u'?') == condition.parameters.size());
        FUZZ_CHECK(!condition.sql.contains(u'\''));
    } catch (const TamblinError &) {
    }
    return 0;
}

QList<QByteArray> fuzzSeeds()
{
    return {"((PerDate >= '01.03.2016') and (PerDate <= '01.04.2016'))  and (CharCode = 'P2000201')",
            "(IdParent = 101) or (code=5)", "EXDOCID = 'ab''cd'", "CrtDate<>'31.02.2016'",
            "((((code = 1))))", "code = 1 and", "FormCode = 7435 or (FormCode = -1)", "", "'"};
}
