#include "ServerText.h"

QString ServerText::hostPart(const QString &server)
{
    const qsizetype slash = server.indexOf(QLatin1Char('/'));
    return slash < 0 ? server : server.left(slash);
}

QString ServerText::portPart(const QString &server)
{
    const qsizetype slash = server.indexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : server.mid(slash + 1, MaxPortChars);
}

int ServerText::portBoxValue(const QString &server)
{
    bool ok = false;
    const int port = portPart(server).trimmed().toInt(&ok);
    if (!ok || port < 1 || port > 65535)
        return DefaultPort;
    return port;
}

QString ServerText::withPort(const QString &server, const QString &port)
{
    const qsizetype slash = server.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return server + QLatin1Char('/') + port;
    return server.left(slash + 1) + port;
}

QString ServerText::afterPathWindow(const QString &server, int portBox)
{
    if (portBox == DefaultPort)
        return server;
    return withPort(server, QString::number(portBox));
}
