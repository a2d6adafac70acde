// The reader of M.E.Doc's "station.exe.config": the host of its RemoteServer setting.
// Properties: the lines reader agrees with a second reading of the whole text, and a host put
// into a config file of the installed form (CR LF lines) reads back from the file.
#include "FuzzTarget.h"

#include "medoc/MedocInstall.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace {

const QString marker = QStringLiteral("<setting name=\"RemoteServer\" serializeAs=\"String\">");

// The same rule read off the whole text by positions: the line after the first line holding
// the marker, from after its first ">" up to its first ":".
QString hostByPositions(const QString &text)
{
    const qsizetype at = text.indexOf(marker);
    if (at < 0)
        return {};
    const qsizetype lineEnd = text.indexOf(u'\n', at);
    if (lineEnd < 0)
        return {};
    qsizetype nextEnd = text.indexOf(u'\n', lineEnd + 1);
    if (nextEnd < 0)
        nextEnd = text.size();
    const QString next = text.mid(lineEnd + 1, nextEnd - lineEnd - 1);
    const QString value = next.mid(next.indexOf(u'>') + 1);
    const qsizetype colon = value.indexOf(u':');
    return colon < 0 ? QString() : value.left(colon);
}

QByteArray configWithHost(const QString &host)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<configuration>\r\n"
                          "  <applicationSettings>\r\n    <station.Properties.Settings>\r\n      %1\r\n"
                          "        <value>%2:3050/ZvitService</value>\r\n      </setting>\r\n"
                          "    </station.Properties.Settings>\r\n  </applicationSettings>\r\n</configuration>\r\n")
        .arg(marker, host)
        .toUtf8();
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzzBytes(data, size));
    FUZZ_CHECK(stationConfigHost(text.split(u'\n')) == hostByPositions(text));

    // Any text without line breaks, ">" or ":" can be a host name as far as the reader goes.
    QString host = text;
    host.removeIf([](QChar c) { return c == u'\n' || c == u'\r' || c == u'>' || c == u':'; });
    const QString path = fuzzScratchPath(QStringLiteral("station.exe.config"));
    const QByteArray config = configWithHost(host);
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(config) != config.size())
            std::abort();
    }
    FUZZ_CHECK(readStationConfigHost(QFileInfo(path).absolutePath() + u'/') == host);
    return 0;
}

QList<QByteArray> fuzzSeeds()
{
    return {
        "<?xml version=\"1.0\"?>\r\n<configuration>\r\n"
        "<setting name=\"RemoteServer\" serializeAs=\"String\">\r\n"
        "<value>srv-buh:3050/ZvitService</value>\r\n</setting>\r\n</configuration>\r\n",
        "<setting name=\"RemoteServer\" serializeAs=\"String\">\n<value>10.0.0.5</value>\n",
        "<setting name=\"RemoteServer\" serializeAs=\"String\">",
        "<setting name=\"RemoteServer\" serializeAs=\"String\"><value>a:1</value>\nb>c:2\n"
        "<setting name=\"RemoteServer\" serializeAs=\"String\">\nd:3",
        "x\n<setting name=\"RemoteServer\" serializeAs=\"String\">\nno angle: here\n",
        "сервер-бух",
        "",
    };
}
