// The reader of M.E.Doc's "station.exe.config": the host of its RemoteServer setting.
#include "FuzzTarget.h"

#include "medoc/MedocInstall.h"

#include <QString>
#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzzBytes(data, size));
    const QString host = stationConfigHost(text.split(u'\n'));
    // The host is a part of the file's text, never more.
    FUZZ_CHECK(host.size() <= text.size());
    return 0;
}

QList<QByteArray> fuzzSeeds()
{
    return {
        "<?xml version=\"1.0\"?>\r\n<configuration>\r\n  <appSettings>\r\n"
        "    <add key=\"RemoteServer\" value=\"tcp://srv-buh:3050/ZvitService\" />\r\n"
        "  </appSettings>\r\n</configuration>\r\n",
        "<add key=\"RemoteServer\" value=\"srv\"/>",
        "<add value=\"tcp://10.0.0.5:9000\" key=\"RemoteServer\"/>",
        "<add key=\"RemoteServer\" value=\"\"/>",
        "key=\"RemoteServer\" value=\"tcp://",
        "",
    };
}
