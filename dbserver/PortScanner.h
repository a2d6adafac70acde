#pragma once

#include <QAbstractSocket>
#include <QHostAddress>
#include <QString>

#include <functional>
#include <optional>

// How one connection attempt ended.
enum class PortProbeResult {
    Open,          // the port accepted the connection
    Closed,        // refused, timed out or otherwise not answering: try the next port
    NoIPv4,        // the system cannot make IPv4 stream sockets at all
    NoSocket       // the system would not give us a socket (descriptors or buffers exhausted)
};

// How a whole scan ended.
enum class PortScanOutcome {
    Finished,      // every port of the range was tried (also for an empty range)
    Stopped,       // the stop check asked to leave the loop
    BadServer,     // host is neither a dotted IPv4 address nor a name with an IPv4 address
    CreateError,   // sockets cannot be used at all
    InitError      // a socket could not be created for some port
};

// Tries a TCP connection to each port of a range on one IPv4 address, ascending, one socket at
// a time. Blocking: meant for a worker thread (or a test). No widgets.
class PortScanner
{
public:
    using Probe = std::function<PortProbeResult(const QHostAddress &, quint16, int timeoutMs)>;

    static constexpr int DefaultTimeoutMs = 300;
    static constexpr int MinPort = 0;
    static constexpr int MaxPort = 65535;

    // probe: the connection attempt; empty means a real TCP connection.
    explicit PortScanner(Probe probe = {});

    // stopCheck is asked before each port and ends the scan when it answers true; onPort is told
    // the port about to be tried, onFound each port that accepted. All three may be empty.
    PortScanOutcome scan(const QString &host, int firstPort, int lastPort, int timeoutMs,
                         const std::function<bool()> &stopCheck,
                         const std::function<void(int)> &onPort,
                         const std::function<void(int)> &onFound) const;

    // The dotted address itself, else the first IPv4 address the name resolves to.
    static std::optional<QHostAddress> resolveIPv4(const QString &host);

    // One real attempt; the socket is closed before it returns.
    static PortProbeResult tcpProbe(const QHostAddress &address, quint16 port, int timeoutMs);

    // Which socket failures end the scan and which only mean "this port is closed".
    static PortProbeResult classifySocketError(QAbstractSocket::SocketError error);

    // Key "PortTimeoutMs" of section "Form1" in SETTINGS.INI; missing or unusable values give
    // the default.
    static int timeoutFromSettings(const QString &programFolder);

    static int clampPort(int port);
    static int clampTimeout(int timeoutMs);

private:
    Probe m_probe;
};
