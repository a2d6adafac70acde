#pragma once

#include "platform/base/ConnectAttempts.h"

#include <QHostAddress>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// How a whole scan ended.
enum class PortScanOutcome {
    Finished,      // every port of the range was tried (also for an empty range)
    Stopped,       // the stop check asked to leave the loop
    BadServer,     // host is neither a dotted IPv4 address nor a name with an IPv4 address
    CreateError,   // sockets cannot be used at all
    InitError      // no socket could be had while none of the scan's own were open
};

// Tries a TCP connection to each port of a range on one IPv4 address. Many attempts run at once
// (never more than the system allows), each for the time-out, so a silent host costs about
// time-out × ports ÷ attempts at once; the caller still hears of the ports one by one in
// ascending order. Blocking: meant for a worker thread (or a test). No widgets.
class PortScanner
{
public:
    static constexpr int DefaultTimeoutMs = 300;
    static constexpr int MinPort = 0;
    static constexpr int MaxPort = 65535;
    // Attempts at once: enough that a silent host of a thousand ports takes about a second,
    // few enough for a small descriptor limit and for the server's own backlog.
    static constexpr int DefaultParallel = 256;

    struct Seams
    {
        // The connection attempts to an IPv4 address (host byte order); empty: the system's.
        std::function<std::unique_ptr<ConnectAttempts>(quint32)> open;
        // A monotonic clock in milliseconds; empty: the system's.
        std::function<qint64()> clockMs;
        // Attempts at once; the system's limit lowers it further.
        int parallel = DefaultParallel;
    };

    PortScanner();
    explicit PortScanner(Seams seams);

    // stopCheck is asked between steps of the scan and ends it, dropping the attempts still
    // pending, when it answers true. onPort hears of each port once, ascending, when the ports
    // below it are settled; onFound follows it for a port that accepted. All three may be empty.
    PortScanOutcome scan(const QString &host, int firstPort, int lastPort, int timeoutMs,
                         const std::function<bool()> &stopCheck,
                         const std::function<void(int)> &onPort,
                         const std::function<void(int)> &onFound) const;

    // The dotted address itself, else the first IPv4 address the name resolves to.
    static std::optional<QHostAddress> resolveIPv4(const QString &host);

    // Key "PortTimeoutMs" of section "Form1" in SETTINGS.INI; missing or unusable values give
    // the default.
    static int timeoutFromSettings(const QString &programFolder);

    static int clampPort(int port);
    static int clampTimeout(int timeoutMs);

private:
    Seams m_seams;
};
