#include "support/RequireService.h"
#include "support/TestFiles.h"
#include "dbserver/PortScanner.h"
#include "support/FirebirdFixture.h"
#include "support/LoopbackPorts.h"

#include <QDir>
#include <QRandomGenerator>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>
#include <winternl.h>
#endif

// Every socket here talks to 127.0.0.1 only.
namespace {

// A host of ports that each answer after their own delay, or never, on a clock of its own: the
// scanner's waits move that clock, so a scan of a silent host runs at once and its time is exact.
class SimulatedHost : public ConnectAttempts
{
public:
    struct Port
    {
        int answerMs = -1;  // -1: never answers (dropped)
        bool accepts = false;
    };
    struct Record
    {
        qint64 clock = 0;
        int pending = 0;
        int mostPending = 0;
        int started = 0;
        QList<quint32> addresses;
    };

    SimulatedHost(std::function<Port(int)> ports, Record &record, int socketCap = 1 << 30,
                  int noIPv4At = -1)
        : m_ports(std::move(ports)), m_record(record), m_socketCap(socketCap), m_noIPv4At(noIPv4At)
    {
    }
    ~SimulatedHost() override { m_record.pending -= int(m_pending.size()); }

    Start start(quint16 port) override
    {
        if (m_record.started == m_noIPv4At)
            return Start::NoIPv4;
        if (m_record.pending >= m_socketCap)
            return Start::NoSocket;
        ++m_record.started;
        const Port p = m_ports(port);
        if (p.answerMs == 0)
            return p.accepts ? Start::Accepted : Start::Refused;
        m_pending[port] = {p.answerMs < 0 ? -1 : m_record.clock + p.answerMs, p.accepts};
        m_record.mostPending = std::max(m_record.mostPending, ++m_record.pending);
        return Start::Pending;
    }

    std::vector<Ended> wait(int waitMs) override
    {
        std::vector<Ended> ended;
        if (m_pending.empty())
            return ended;
        qint64 earliest = m_record.clock + waitMs;
        for (const auto &[port, answer] : m_pending)
            if (answer.first >= 0)
                earliest = std::min(earliest, answer.first);
        m_record.clock = std::max(m_record.clock, earliest);
        for (auto it = m_pending.begin(); it != m_pending.end();) {
            if (it->second.first >= 0 && it->second.first <= m_record.clock) {
                ended.push_back({it->first, it->second.second});
                it = m_pending.erase(it);
                --m_record.pending;
            } else {
                ++it;
            }
        }
        return ended;
    }

    void drop(quint16 port) override { m_record.pending -= int(m_pending.erase(port)); }

    static PortScanner scanner(std::function<Port(int)> ports, Record &record, int parallel = 256,
                               int socketCap = 1 << 30, int noIPv4At = -1)
    {
        PortScanner::Seams seams;
        seams.open = [=, &record](quint32 address) {
            record.addresses.append(address);
            return std::make_unique<SimulatedHost>(ports, record, socketCap, noIPv4At);
        };
        seams.clockMs = [&record] { return record.clock; };
        seams.parallel = parallel;
        return PortScanner(seams);
    }

private:
    std::function<Port(int)> m_ports;
    Record &m_record;
    const int m_socketCap;
    const int m_noIPv4At;
    std::map<quint16, std::pair<qint64, bool>> m_pending;  // deadline of the answer, accepts
};

bool portOpen(int port)
{
    return loopbackPortOpen(port);
}

struct Recorder
{
    QList<int> tried;
    QList<int> found;
    std::function<void(int)> onPort() { return [this](int p) { tried.append(p); }; }
    std::function<void(int)> onFound() { return [this](int p) { found.append(p); }; }
};

#ifdef Q_OS_WIN
// The handles this process holds (a socket is one), from the system's handle table: wine's
// GetProcessHandleCount always says 0, and /proc/self/fd there lists the emulator's own files.
int openDescriptors()
{
    struct Entry
    {
        ULONG processId;
        UCHAR objectType;
        UCHAR flags;
        USHORT handle;
        PVOID object;
        ACCESS_MASK access;
    };
    constexpr ULONG systemHandleInformation = 16;
    constexpr NTSTATUS lengthMismatch = NTSTATUS(0xC0000004L);
    using Query = NTSTATUS(NTAPI *)(ULONG, PVOID, ULONG, PULONG);
    static const auto query = reinterpret_cast<Query>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (!query)
        return -1;
    std::vector<char> buffer(1 << 16);
    NTSTATUS status;
    ULONG needed = 0;
    while ((status = query(systemHandleInformation, buffer.data(), ULONG(buffer.size()), &needed)) == lengthMismatch)
        buffer.resize(std::max<size_t>(buffer.size() * 2, needed));
    if (status != 0)
        return -1;
    const ULONG count = *reinterpret_cast<const ULONG *>(buffer.data());
    const auto *entries = reinterpret_cast<const Entry *>(buffer.data() + sizeof(ULONG_PTR));
    const ULONG self = GetCurrentProcessId();
    return int(std::count_if(entries, entries + count, [self](const Entry &e) { return e.processId == self; }));
}
#else
int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)
                   .size());
}
#endif

QList<int> range(int first, int last)
{
    QList<int> result;
    for (int p = first; p <= last; ++p)
        result.append(p);
    return result;
}

[[nodiscard]] bool writeSettings(const QString &folder, const QByteArray &text)
{
    return writeTestFile(folder + QStringLiteral("SETTINGS.INI"), text);
}

} // namespace

class TestPortScanner : public QObject
{
    Q_OBJECT

private slots:
    void findsListeningPorts_data();
    void findsListeningPorts();
    void closedListenerIsNotFoundOnRescan();
    void hostGivenAsName();
    void firebirdServerPort();
    void badServer_data();
    void badServer();
    void emptyRange();
    void stopFlagStopsBeforeNextPort_data();
    void stopFlagStopsBeforeNextPort();
    void neverMoreSocketsThanAllowed();
    void silentHostCostsTimeoutPerRound_data();
    void silentHostCostsTimeoutPerRound();
    void answersOutOfOrderReportedAscending_data();
    void answersOutOfOrderReportedAscending();
    void socketShortageLowersParallel();
    void droppingPortCountsClosed();
    void stopEndsSilentScanAtOnce();
    void fatalStartResults_data();
    void fatalStartResults();
    void clampTimeout_data();
    void clampTimeout();
    void timeoutFromSettings_data();
    void timeoutFromSettings();
    void portsAreClamped();
};

void TestPortScanner::findsListeningPorts_data()
{
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<QList<int>>("listening");

    QTest::newRow("one in the middle") << 5 << QList<int>{2};
    QTest::newRow("first and last") << 6 << QList<int>{0, 5};
    QTest::newRow("three scattered") << 9 << QList<int>{1, 4, 7};
    QTest::newRow("adjacent") << 4 << QList<int>{1, 2};
    QTest::newRow("none") << 4 << QList<int>{};
}

void TestPortScanner::findsListeningPorts()
{
    QFETCH(int, blockSize);
    QFETCH(QList<int>, listening);

    PortBlock block;
    QVERIFY2(block.open(blockSize, listening), "no free block of loopback ports");

    Recorder rec;
    PortScanner scanner;
    const auto outcome = scanner.scan(QStringLiteral("127.0.0.1"), block.base, block.base + blockSize - 1,
                                      300, {}, rec.onPort(), rec.onFound());
    QCOMPARE(outcome, PortScanOutcome::Finished);
    QCOMPARE(rec.tried, range(block.base, block.base + blockSize - 1));
    QList<int> expected;
    for (int offset : listening)
        expected.append(block.base + offset);
    QCOMPARE(rec.found, expected);
}

void TestPortScanner::closedListenerIsNotFoundOnRescan()
{
    PortBlock block;
    QVERIFY(block.open(5, {1, 3}));
    PortScanner scanner;

    Recorder first;
    scanner.scan(QStringLiteral("127.0.0.1"), block.base, block.base + 4, 300, {}, {}, first.onFound());
    QCOMPARE(first.found, (QList<int>{block.base + 1, block.base + 3}));

    block.servers.front()->close();
    Recorder second;
    const auto outcome = scanner.scan(QStringLiteral("127.0.0.1"), block.base, block.base + 4, 300, {},
                                      second.onPort(), second.onFound());
    QCOMPARE(outcome, PortScanOutcome::Finished);
    QCOMPARE(second.tried.size(), 5);
    QCOMPARE(second.found, QList<int>{block.base + 3});
}

void TestPortScanner::hostGivenAsName()
{
    const auto address = PortScanner::resolveIPv4(QStringLiteral("localhost"));
    QVERIFY(address.has_value());
    QCOMPARE(address->protocol(), QAbstractSocket::IPv4Protocol);
    QVERIFY(address->isLoopback());

    PortBlock block;
    QVERIFY(block.open(3, {1}));
    Recorder rec;
    PortScanner scanner;
    QCOMPARE(scanner.scan(QStringLiteral("localhost"), block.base, block.base + 2, 300, {}, {}, rec.onFound()),
             PortScanOutcome::Finished);
    QCOMPARE(rec.found, QList<int>{block.base + 1});
}

void TestPortScanner::firebirdServerPort()
{
    const int port = FirebirdFixture::serverPort();
    TAMBLIN_REQUIRE_SERVICE(portOpen(port), FirebirdFixture::serverMissingMessage());
    Recorder rec;
    PortScanner scanner;
    QCOMPARE(scanner.scan(QStringLiteral("127.0.0.1"), port - 2, port + 2, 300, {}, rec.onPort(), rec.onFound()),
             PortScanOutcome::Finished);
    QCOMPARE(rec.tried, range(port - 2, port + 2));
    QVERIFY(rec.found.contains(port));
}

void TestPortScanner::badServer_data()
{
    QTest::addColumn<QString>("host");
    QTest::newRow("reserved name") << "no.such.host.invalid";
    QTest::newRow("reserved name upper case") << "NO.SUCH.HOST.INVALID";
    QTest::newRow("empty") << "";
    QTest::newRow("blanks") << "   ";
    QTest::newRow("IPv6 loopback") << "::1";
}

void TestPortScanner::badServer()
{
    QFETCH(QString, host);
    Recorder rec;
    SimulatedHost::Record record;
    const PortScanner scanner = SimulatedHost::scanner([](int) { return SimulatedHost::Port{0, true}; }, record);
    QCOMPARE(scanner.scan(host, 3048, 3052, 300, {}, rec.onPort(), rec.onFound()), PortScanOutcome::BadServer);
    QVERIFY(rec.tried.isEmpty());
    QVERIFY(record.addresses.isEmpty());
    QVERIFY(!PortScanner::resolveIPv4(host).has_value());
}

void TestPortScanner::emptyRange()
{
    Recorder rec;
    PortScanner scanner;
    QCOMPARE(scanner.scan(QStringLiteral("127.0.0.1"), 3052, 3048, 300, {}, rec.onPort(), rec.onFound()),
             PortScanOutcome::Finished);
    QVERIFY(rec.tried.isEmpty());
    QVERIFY(rec.found.isEmpty());
}

void TestPortScanner::stopFlagStopsBeforeNextPort_data()
{
    QTest::addColumn<int>("stopAfter");
    QTest::newRow("before the first port") << 0;
    QTest::newRow("after one port") << 1;
    QTest::newRow("after five ports") << 5;
}

void TestPortScanner::stopFlagStopsBeforeNextPort()
{
    QFETCH(int, stopAfter);
    std::atomic<bool> stop{stopAfter == 0};
    Recorder rec;
    PortScanner scanner;
    const int first = 41000;
    auto onPort = [&](int p) {
        rec.tried.append(p);
        if (rec.tried.size() == stopAfter)
            stop = true;
    };
    const auto outcome = scanner.scan(QStringLiteral("127.0.0.1"), first, first + 5000, 300,
                                      [&] { return stop.load(); }, onPort, rec.onFound());
    QCOMPARE(outcome, PortScanOutcome::Stopped);
    QCOMPARE(rec.tried, range(first, first + stopAfter - 1));
}

void TestPortScanner::neverMoreSocketsThanAllowed()
{
    const int before = openDescriptors();
    QVERIFY(before > 0);
    int most = before;
    int tried = 0;
    PortScanner::Seams seams;
    seams.parallel = 8;
    const PortScanner scanner(seams);
    auto onPort = [&](int) {
        ++tried;
        most = std::max(most, openDescriptors());
    };
    QCOMPARE(scanner.scan(QStringLiteral("127.0.0.1"), 42000, 42400, 300, {}, onPort, {}),
             PortScanOutcome::Finished);
    QCOMPARE(tried, 401);
    QVERIFY2(most <= before + 8, qPrintable(QStringLiteral("%1 descriptors open, %2 before").arg(most).arg(before)));
    // Every attempt's socket is closed when the scan returns.
    QCOMPARE(openDescriptors(), before);
    QVERIFY(connectAttemptLimit() >= 1);
}

void TestPortScanner::silentHostCostsTimeoutPerRound_data()
{
    QTest::addColumn<int>("ports");
    QTest::addColumn<int>("parallel");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<qint64>("rounds");

    QTest::newRow("1024 ports, 256 at once") << 1024 << 256 << 300 << qint64(4);
    QTest::newRow("1025 ports need a fifth round") << 1025 << 256 << 300 << qint64(5);
    QTest::newRow("one at a time") << 5 << 1 << 700 << qint64(5);
    QTest::newRow("fewer ports than attempts") << 10 << 256 << 1500 << qint64(1);
}

void TestPortScanner::silentHostCostsTimeoutPerRound()
{
    QFETCH(int, ports);
    QFETCH(int, parallel);
    QFETCH(int, timeout);
    QFETCH(qint64, rounds);

    SimulatedHost::Record record;
    const PortScanner scanner = SimulatedHost::scanner([](int) { return SimulatedHost::Port{}; }, record, parallel);
    Recorder rec;
    QCOMPARE(scanner.scan(QStringLiteral("127.0.0.1"), 1000, 1000 + ports - 1, timeout, {}, rec.onPort(),
                          rec.onFound()),
             PortScanOutcome::Finished);
    QCOMPARE(rec.tried, range(1000, 1000 + ports - 1));
    QVERIFY(rec.found.isEmpty());
    QCOMPARE(record.clock, rounds * timeout);
    QCOMPARE(record.mostPending, std::min(ports, parallel));
    QCOMPARE(record.pending, 0);
    QCOMPARE(record.addresses, QList<quint32>{0x7f000001});
}

void TestPortScanner::answersOutOfOrderReportedAscending_data()
{
    // Per port of 10..17: how long it takes to answer (-1 never, 0 at once) and whether it accepts.
    QTest::addColumn<QList<int>>("answerMs");
    QTest::addColumn<QList<bool>>("accepts");
    QTest::addColumn<int>("parallel");
    QTest::addColumn<QList<int>>("found");

    const QList<bool> all(8, true);
    QTest::newRow("later ports answer first") << QList<int>{250, 200, 150, 100, 50, 40, 30, 1} << all << 8
                                              << QList<int>{10, 11, 12, 13, 14, 15, 16, 17};
    QTest::newRow("answers after the time-out count closed") << QList<int>{299, 300, 301, -1, 0, 5, 1000, 1} << all
                                                             << 3 << QList<int>{10, 11, 14, 15, 17};
    QTest::newRow("refusals mixed in") << QList<int>{5, 0, 7, 1, -1, 0, 2, 9}
                                       << QList<bool>{false, true, true, false, true, false, false, true} << 2
                                       << QList<int>{11, 12, 17};
}

void TestPortScanner::answersOutOfOrderReportedAscending()
{
    QFETCH(QList<int>, answerMs);
    QFETCH(QList<bool>, accepts);
    QFETCH(int, parallel);
    QFETCH(QList<int>, found);

    SimulatedHost::Record record;
    const PortScanner scanner = SimulatedHost::scanner(
        [&](int port) { return SimulatedHost::Port{answerMs[port - 10], accepts[port - 10]}; }, record, parallel);
    Recorder rec;
    QCOMPARE(scanner.scan(QStringLiteral("127.0.0.1"), 10, 17, 300, {}, rec.onPort(), rec.onFound()),
             PortScanOutcome::Finished);
    QCOMPARE(rec.tried, range(10, 17));
    QCOMPARE(rec.found, found);
    QVERIFY(record.mostPending <= parallel);
    QCOMPARE(record.pending, 0);
}

void TestPortScanner::socketShortageLowersParallel()
{
    // The system gives 10 sockets though 256 were wanted: the scan goes on with 10.
    SimulatedHost::Record record;
    const PortScanner scanner = SimulatedHost::scanner(
        [](int port) { return port % 7 == 0 ? SimulatedHost::Port{20, true} : SimulatedHost::Port{}; }, record,
        256, 10);
    Recorder rec;
    QCOMPARE(scanner.scan(QStringLiteral("127.0.0.1"), 1, 100, 300, {}, rec.onPort(), rec.onFound()),
             PortScanOutcome::Finished);
    QCOMPARE(rec.tried, range(1, 100));
    QList<int> sevens;
    for (int p = 7; p <= 100; p += 7)
        sevens.append(p);
    QCOMPARE(rec.found, sevens);
    QCOMPARE(record.mostPending, 10);
}

void TestPortScanner::droppingPortCountsClosed()
{
    // A listener whose one-place backlog is taken drops further connection requests unanswered,
    // as a firewall does; beside it one port refuses and one accepts.
    PortBlock block;
    QVERIFY2(block.open(3, {0, 2}), "no free block of loopback ports");
    QTcpServer &dropping = *block.servers.front();
    dropping.close();
    dropping.setListenBacklogSize(0);
    QVERIFY(dropping.listen(Loopback, quint16(block.base)));
    QTcpSocket filler;
    filler.connectToHost(Loopback, quint16(block.base));
    QVERIFY2(filler.waitForConnected(2000), "the filler did not connect within 2 s");

    Recorder rec;
    QElapsedTimer clock;
    clock.start();
    const PortScanner scanner;
    QCOMPARE(scanner.scan(QStringLiteral("127.0.0.1"), block.base, block.base + 2, 300, {}, rec.onPort(),
                          rec.onFound()),
             PortScanOutcome::Finished);
    QCOMPARE(rec.tried, range(block.base, block.base + 2));
    QCOMPARE(rec.found, QList<int>{block.base + 2});
    // It was given up after the time-out, not answered.
    QVERIFY2(clock.elapsed() >= 300, qPrintable(QString::number(clock.elapsed())));
}

void TestPortScanner::stopEndsSilentScanAtOnce()
{
    // Stop after the first round of a silent host: the attempts still pending are dropped, no
    // time-out is waited for again.
    SimulatedHost::Record record;
    const PortScanner scanner = SimulatedHost::scanner([](int) { return SimulatedHost::Port{}; }, record, 16);
    Recorder rec;
    bool stop = false;
    auto onPort = [&](int p) {
        rec.tried.append(p);
        stop = rec.tried.size() == 16;
    };
    QCOMPARE(scanner.scan(QStringLiteral("127.0.0.1"), 100, 1000, 300, [&] { return stop; }, onPort, {}),
             PortScanOutcome::Stopped);
    QCOMPARE(rec.tried, range(100, 115));
    QCOMPARE(record.clock, 300);
    QCOMPARE(record.pending, 0);
}

void TestPortScanner::fatalStartResults_data()
{
    QTest::addColumn<int>("failAt");
    QTest::addColumn<bool>("noIPv4");
    QTest::addColumn<int>("outcome");

    QTest::newRow("no IPv4 at first port") << 0 << true << int(PortScanOutcome::CreateError);
    QTest::newRow("no IPv4 at third port") << 2 << true << int(PortScanOutcome::CreateError);
    QTest::newRow("no socket at all") << 0 << false << int(PortScanOutcome::InitError);
}

void TestPortScanner::fatalStartResults()
{
    QFETCH(int, failAt);
    QFETCH(bool, noIPv4);
    QFETCH(int, outcome);

    // Ports accept at once; the failure comes at the start of port 100 + failAt.
    SimulatedHost::Record record;
    const PortScanner scanner = SimulatedHost::scanner([](int) { return SimulatedHost::Port{0, true}; }, record,
                                                       256, noIPv4 ? 1 << 30 : 0, noIPv4 ? failAt : -1);
    Recorder rec;
    QCOMPARE(int(scanner.scan(QStringLiteral("127.0.0.1"), 100, 110, 700, {}, rec.onPort(), rec.onFound())),
             outcome);
    // Ports that answered before the failure are reported and stay reported.
    QCOMPARE(rec.tried, range(100, 100 + failAt - 1));
    QCOMPARE(rec.found, range(100, 100 + failAt - 1));
}

void TestPortScanner::clampTimeout_data()
{
    QTest::addColumn<int>("given");
    QTest::addColumn<int>("used");
    QTest::newRow("default for zero") << 0 << PortScanner::DefaultTimeoutMs;
    QTest::newRow("default for negative") << -5 << PortScanner::DefaultTimeoutMs;
    QTest::newRow("kept") << 1500 << 1500;
    QTest::newRow("capped") << 10000000 << 60000;
}

void TestPortScanner::clampTimeout()
{
    QFETCH(int, given);
    QFETCH(int, used);
    QCOMPARE(PortScanner::clampTimeout(given), used);
}

void TestPortScanner::timeoutFromSettings_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("used");
    QTest::newRow("no file") << QByteArray() << PortScanner::DefaultTimeoutMs;
    QTest::newRow("set") << QByteArray("[Form1]\r\nLanguage=uk\r\nPortTimeoutMs=1500\r\n") << 1500;
    QTest::newRow("key case") << QByteArray("[form1]\r\nporttimeoutms=800\r\n") << 800;
    QTest::newRow("not a number") << QByteArray("[Form1]\r\nPortTimeoutMs=abc\r\n") << PortScanner::DefaultTimeoutMs;
    QTest::newRow("zero") << QByteArray("[Form1]\r\nPortTimeoutMs=0\r\n") << PortScanner::DefaultTimeoutMs;
    QTest::newRow("other section") << QByteArray("[FormSetting]\r\nPortTimeoutMs=900\r\n") << PortScanner::DefaultTimeoutMs;
}

void TestPortScanner::timeoutFromSettings()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, used);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.path() + QLatin1Char('/');
    if (!ini.isNull())
        QVERIFY(writeSettings(folder, ini));
    QCOMPARE(PortScanner::timeoutFromSettings(folder), used);
}

void TestPortScanner::portsAreClamped()
{
    QList<int> tried;
    SimulatedHost::Record record;
    const PortScanner scanner = SimulatedHost::scanner([](int) { return SimulatedHost::Port{0, false}; }, record);
    scanner.scan(QStringLiteral("127.0.0.1"), 65533, 70000, 300, {}, [&](int p) { tried.append(p); }, {});
    QCOMPARE(tried, (QList<int>{65533, 65534, 65535}));
    tried.clear();
    scanner.scan(QStringLiteral("127.0.0.1"), -3, 1, 300, {}, [&](int p) { tried.append(p); }, {});
    QCOMPARE(tried, (QList<int>{0, 1}));
}

QTEST_GUILESS_MAIN(TestPortScanner)
#include "tst_portscanner.moc"
