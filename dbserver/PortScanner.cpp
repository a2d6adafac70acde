#include "PortScanner.h"

#include "settings/FirmSettings.h"
#include "settings/IniFile.h"
#include "settings/SettingsTable.h"

#include <QHostInfo>
#include <QTcpSocket>

#include <algorithm>

namespace {
constexpr int MaxHostNameLength = 100;
constexpr int MaxTimeoutMs = 60000;
}

PortScanner::PortScanner(Probe probe)
    : m_probe(probe ? std::move(probe) : Probe(&PortScanner::tcpProbe))
{
}

int PortScanner::clampPort(int port)
{
    return std::clamp(port, MinPort, MaxPort);
}

int PortScanner::clampTimeout(int timeoutMs)
{
    if (timeoutMs <= 0)
        return DefaultTimeoutMs;
    return std::min(timeoutMs, MaxTimeoutMs);
}

int PortScanner::timeoutFromSettings(const QString &programFolder)
{
    const IniFile ini(settingsPath(programFolder));
    return clampTimeout(readSetting(ini, Keys::portTimeoutMs));
}

std::optional<QHostAddress> PortScanner::resolveIPv4(const QString &host)
{
    const QString text = host.trimmed();
    if (text.isEmpty())
        return std::nullopt;

    QHostAddress direct;
    if (direct.setAddress(text)) {
        if (direct.protocol() == QAbstractSocket::IPv4Protocol)
            return direct;
        return std::nullopt;  // an IPv6 literal: only IPv4 is scanned
    }

    // Names under the reserved "invalid" domain never resolve; answering at once keeps the
    // lookup off the network.
    const QString lower = text.toLower();
    if (lower == QLatin1String("invalid") || lower.endsWith(QLatin1String(".invalid")))
        return std::nullopt;

    const QHostInfo info = QHostInfo::fromName(text.left(MaxHostNameLength));
    if (info.error() != QHostInfo::NoError)
        return std::nullopt;
    for (const QHostAddress &address : info.addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address;
    }
    return std::nullopt;
}

PortProbeResult PortScanner::classifySocketError(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::UnsupportedSocketOperationError:
        return PortProbeResult::NoIPv4;
    case QAbstractSocket::SocketResourceError:
        return PortProbeResult::NoSocket;
    default:
        return PortProbeResult::Closed;
    }
}

PortProbeResult PortScanner::tcpProbe(const QHostAddress &address, quint16 port, int timeoutMs)
{
    QTcpSocket socket;
    socket.connectToHost(address, port);
    const bool connected = socket.waitForConnected(clampTimeout(timeoutMs));
    const QAbstractSocket::SocketError error = socket.error();
    socket.abort();
    if (connected)
        return PortProbeResult::Open;
    return classifySocketError(error);
}

PortScanOutcome PortScanner::scan(const QString &host, int firstPort, int lastPort, int timeoutMs,
                                  const std::function<bool()> &stopCheck,
                                  const std::function<void(int)> &onPort,
                                  const std::function<void(int)> &onFound) const
{
    const std::optional<QHostAddress> address = resolveIPv4(host);
    if (!address)
        return PortScanOutcome::BadServer;

    const int first = clampPort(firstPort);
    const int last = clampPort(lastPort);
    const int timeout = clampTimeout(timeoutMs);
    for (int port = first; port <= last; ++port) {
        if (stopCheck && stopCheck())
            return PortScanOutcome::Stopped;
        if (onPort)
            onPort(port);
        switch (m_probe(*address, static_cast<quint16>(port), timeout)) {
        case PortProbeResult::Open:
            if (onFound)
                onFound(port);
            break;
        case PortProbeResult::Closed:
            break;
        case PortProbeResult::NoIPv4:
            return PortScanOutcome::CreateError;
        case PortProbeResult::NoSocket:
            return PortScanOutcome::InitError;
        }
    }
    return PortScanOutcome::Finished;
}
