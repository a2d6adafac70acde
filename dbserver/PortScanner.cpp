#include "PortScanner.h"

#include "settings/FirmSettings.h"
#include "settings/IniFile.h"
#include "settings/SettingsTable.h"

#include "platform/base/ConnectAttempts.h"

#include <QElapsedTimer>
#include <QHostInfo>

#include <algorithm>
#include <deque>
#include <vector>

namespace {
constexpr int MaxHostNameLength = 100;
constexpr int MaxTimeoutMs = 60000;
// Longest wait for answers before the stop check is asked again.
constexpr qint64 StopPollMs = 50;
}

PortScanner::PortScanner() = default;

PortScanner::PortScanner(Seams seams)
    : m_seams(std::move(seams))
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
    if (first > last)
        return PortScanOutcome::Finished;

    const std::unique_ptr<ConnectAttempts> attempts =
        m_seams.open ? m_seams.open(address->toIPv4Address()) : systemConnectAttempts(address->toIPv4Address());
    if (!attempts)
        return PortScanOutcome::CreateError;
    QElapsedTimer elapsed;
    elapsed.start();
    const auto now = [&] { return m_seams.clockMs ? m_seams.clockMs() : elapsed.elapsed(); };

    enum State : quint8 { Untried, Pending, Closed, Open };
    const int count = last - first + 1;
    std::vector<quint8> state(size_t(count), Untried);
    // All attempts share one time-out and start in order, so their deadlines come in order too.
    // Entries of attempts that already ended are skipped when they reach the front.
    std::deque<std::pair<int, qint64>> deadlines;
    int limit = std::max(1, std::min(m_seams.parallel, connectAttemptLimit()));
    int next = 0;      // offset of the next port to start
    int reported = 0;  // ports below this offset were handed to the caller
    int pending = 0;

    // Hands the settled ports above the last reported one to the caller, in order; false when
    // the stop check ends the scan.
    const auto report = [&] {
        while (reported < next && state[size_t(reported)] >= Closed) {
            if (stopCheck && stopCheck())
                return false;
            const int port = first + reported;
            if (onPort)
                onPort(port);
            if (state[size_t(reported)] == Open && onFound)
                onFound(port);
            ++reported;
        }
        return true;
    };

    for (;;) {
        if (stopCheck && stopCheck())
            return PortScanOutcome::Stopped;

        while (next < count && pending < limit) {
            const ConnectAttempts::Start started = attempts->start(static_cast<quint16>(first + next));
            if (started == ConnectAttempts::Start::NoIPv4) {
                return report() ? PortScanOutcome::CreateError : PortScanOutcome::Stopped;
            }
            if (started == ConnectAttempts::Start::NoSocket) {
                if (pending == 0)
                    return report() ? PortScanOutcome::InitError : PortScanOutcome::Stopped;
                // The system is out of sockets for now: go on with as many as are open.
                limit = pending;
                break;
            }
            if (started == ConnectAttempts::Start::Pending) {
                state[size_t(next)] = Pending;
                deadlines.emplace_back(next, now() + timeout);
                ++pending;
            } else {
                state[size_t(next)] = started == ConnectAttempts::Start::Accepted ? Open : Closed;
            }
            ++next;
        }

        if (!report())
            return PortScanOutcome::Stopped;
        if (reported == count)
            return PortScanOutcome::Finished;
        // A stop asked for while ports were reported ends the scan before the next wait.
        if (stopCheck && stopCheck())
            return PortScanOutcome::Stopped;

        while (!deadlines.empty() && state[size_t(deadlines.front().first)] != Pending)
            deadlines.pop_front();
        const qint64 untilDeadline = deadlines.empty() ? 0 : std::max<qint64>(0, deadlines.front().second - now());
        for (const ConnectAttempts::Ended &ended : attempts->wait(int(std::min<qint64>(untilDeadline, StopPollMs)))) {
            const int offset = ended.port - first;
            if (offset < 0 || offset >= count || state[size_t(offset)] != Pending)
                continue;
            state[size_t(offset)] = ended.accepted ? Open : Closed;
            --pending;
        }
        const qint64 t = now();
        while (!deadlines.empty()) {
            const auto [offset, deadline] = deadlines.front();
            if (state[size_t(offset)] == Pending) {
                if (deadline > t)
                    break;
                attempts->drop(static_cast<quint16>(first + offset));
                state[size_t(offset)] = Closed;
                --pending;
            }
            deadlines.pop_front();
        }
    }
}
