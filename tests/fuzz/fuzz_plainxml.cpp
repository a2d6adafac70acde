// The sheet readers' own XML reader: any document it takes, QXmlStreamReader reads without an
// error and reports the same; whether the bytes come whole or a few at a time.
#include "FuzzTarget.h"

#include "support/XmlTrace.h"

QList<QByteArray> fuzzSeeds()
{
    return {
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<r a=\"1\" b='x&amp;y&#x41;'><c/>t&lt;\r\nz</r>",
        "<r xmlns=\"u:m\" xmlns:p=\"u:p\"><p:a p:x=\"1\" x=\"2\" xml:space=\"preserve\"><b xmlns=\"\"/></p:a></r>",
        "<sst><si><t xml:space=\"preserve\">Київ 0</t></si><si><r><t>a</t></r><rPh><t>b</t></rPh></si></sst>",
        "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" s=\"1\" t=\"s\"><v>0</v></c><c r=\"B1\"><f>1+1</f><v>2</v></c></row>"
        "</sheetData></worksheet>",
        "<o:d xmlns:o=\"urn:o\" xmlns:t=\"urn:t\"><t:table-cell o:value-type=\"float\" o:value=\"1\"><t:p>1<t:s t:c=\"2\"/></t:p>"
        "</t:table-cell><skip><x/></skip></o:d>",
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray document = fuzzBytes(data, size);
    const std::optional<QStringList> whole = xmltrace::ofPlain(document);
    const std::optional<QStringList> arriving = xmltrace::ofPlain(document, 3);
    FUZZ_CHECK(bool(whole) == bool(arriving));
    if (!whole)
        return 0;
    FUZZ_CHECK(*whole == *arriving);
    FUZZ_CHECK(*whole == xmltrace::ofQt(document));
    return 0;
}
