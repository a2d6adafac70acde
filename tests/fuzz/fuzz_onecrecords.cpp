// The decoder of the records a 1C script hands back: lines of fields joined by "#Delim#NL".
// Properties: no more records than lines, and records written the way the script writes them
// (each field followed by the delimiter, each record by a line end) decode to themselves.
#include "FuzzTarget.h"

#include "onec/OneCScripts.h"

namespace {

const QString delimiter = QStringLiteral("#Delim#NL");

// A field as the script can deliver it: no line breaks and no delimiter inside.
QString fieldText(QString text)
{
    text.remove(u'\r');
    text.remove(u'\n');
    while (text.contains(delimiter))
        text.remove(delimiter);
    return text;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzzBytes(data, size));
    FUZZ_CHECK(OneC::decodeRecords(text).size() <= text.count(u'\n') + text.count(u'\r') + 1);

    // Four fields per record, taken from the input's "|"-separated pieces; the line end after
    // each record is picked by the first byte.
    const QStringList pieces = text.split(u'|');
    const QString lineEnds[] = {QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("\r")};
    const QString lineEnd = lineEnds[size > 0 ? data[0] % 3 : 0];
    TSelectDokum written;
    QString result;
    for (qsizetype i = 0; i + 4 <= pieces.size(); i += 4) {
        const QString edrpou = fieldText(pieces.at(i));
        const QString name = fieldText(pieces.at(i + 1));
        const QString date = fieldText(pieces.at(i + 2));
        const QString number = fieldText(pieces.at(i + 3));
        result += edrpou + delimiter + name + delimiter + date + delimiter + number + delimiter + lineEnd;
        written.append({edrpou, name, number, date.left(10)});
    }
    FUZZ_CHECK(OneC::decodeRecords(result) == written);
    return 0;
}

QList<QByteArray> fuzzSeeds()
{
    return {"12345678#Delim#NLТОВ Ромашка#Delim#NL15#Delim#NL01.03.2016\r\n87654321#Delim#NLФОП#Delim#NL7#Delim#NL02.03.2016",
            "#Delim#NL#Delim#NL#Delim#NL", "a#Delim#NLb", "#Delim#N", "\n\n\r\n", "",
            "\x01" "12345678|ТОВ \"Ромашка\"|01.03.2016 0:00:00|15|87654321||02.03.2016|",
            "\x02|||||#Delim#N|#Delim#NL#Delim#NLL|x\ry|"};
}
