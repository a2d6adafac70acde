// The decoder of the records a 1C script hands back: lines of fields joined by "#Delim#NL".
#include "FuzzTarget.h"

#include "onec/OneCScripts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzzBytes(data, size));
    const TSelectDokum records = OneC::decodeRecords(text);
    FUZZ_CHECK(records.size() <= text.count(u'\n') + text.count(u'\r') + 1);
    return 0;
}

QList<QByteArray> fuzzSeeds()
{
    return {"12345678#Delim#NLТОВ Ромашка#Delim#NL15#Delim#NL01.03.2016\r\n87654321#Delim#NLФОП#Delim#NL7#Delim#NL02.03.2016",
            "#Delim#NL#Delim#NL#Delim#NL", "a#Delim#NLb", "#Delim#N", "\n\n\r\n", ""};
}
