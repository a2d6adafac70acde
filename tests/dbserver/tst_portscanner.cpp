#include "support/RequireService.h"
#include "support/TestFiles.h"
#include "dbserver/PortScanner.h"
#include "support/FirebirdFixture.h"
#include "support/LoopbackPorts.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>
#include <vector>

// Every socket here talks to 127.0.0.1 only.
namespace {

bool portOpen(int port)
{
    return PortScanner::tcpProbe(Loopback, static_cast<quint16>(port), 300) == PortProbeResult::Open;
}

struct Recorder
{
    QList<int> tried;
    QList<int> found;
    std::function<void(int)> onPort() { return [this](int p) { tried.append(p); }; }
    std::function<void(int)> onFound() { return [this](int p) { found.append(p); }; }
};

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)
                   .size());
}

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
    void oneSocketAtATime();
    void fatalProbeResults_data();
    void fatalProbeResults();
    void classifySocketError_data();
    void classifySocketError();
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
    bool probed = false;
    PortScanner scanner([&](const QHostAddress &, quint16, int) {
        probed = true;
        return PortProbeResult::Closed;
    });
    QCOMPARE(scanner.scan(host, 3048, 3052, 300, {}, rec.onPort(), rec.onFound()), PortScanOutcome::BadServer);
    QVERIFY(rec.tried.isEmpty());
    QVERIFY(!probed);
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

void TestPortScanner::oneSocketAtATime()
{
#ifdef Q_OS_WIN
    // Under wine /proc/self/fd is reachable but lists the emulator's own descriptors, which come
    // and go on their own; Windows itself has no such list.
    QSKIP("counts descriptors through /proc/self/fd");
#endif
    const int before = openDescriptors();
    QVERIFY(before > 0);
    int most = before;
    int tried = 0;
    PortScanner scanner;
    auto onPort = [&](int) {
        ++tried;
        most = std::max(most, openDescriptors());
    };
    QCOMPARE(scanner.scan(QStringLiteral("127.0.0.1"), 42000, 42400, 300, {}, onPort, {}),
             PortScanOutcome::Finished);
    QCOMPARE(tried, 401);
    // Each attempt's socket is gone before the next port begins.
    QCOMPARE(most, before);
    QCOMPARE(openDescriptors(), before);
}

void TestPortScanner::fatalProbeResults_data()
{
    QTest::addColumn<int>("failAt");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("outcome");

    QTest::newRow("no IPv4 at first port") << 0 << int(PortProbeResult::NoIPv4) << int(PortScanOutcome::CreateError);
    QTest::newRow("no socket at third port") << 2 << int(PortProbeResult::NoSocket) << int(PortScanOutcome::InitError);
}

void TestPortScanner::fatalProbeResults()
{
    QFETCH(int, failAt);
    QFETCH(int, result);
    QFETCH(int, outcome);

    int calls = 0;
    QList<QHostAddress> addresses;
    QList<int> timeouts;
    PortScanner scanner([&](const QHostAddress &address, quint16, int timeout) {
        addresses.append(address);
        timeouts.append(timeout);
        return calls++ == failAt ? PortProbeResult(result) : PortProbeResult::Open;
    });
    Recorder rec;
    QCOMPARE(int(scanner.scan(QStringLiteral("127.0.0.1"), 100, 110, 700, {}, rec.onPort(), rec.onFound())),
             outcome);
    QCOMPARE(rec.tried, range(100, 100 + failAt));
    // Ports that answered before the failure are reported and stay reported.
    QCOMPARE(rec.found, range(100, 100 + failAt - 1));
    QCOMPARE(addresses.size(), failAt + 1);
    for (const QHostAddress &a : addresses)
        QCOMPARE(a, QHostAddress(QStringLiteral("127.0.0.1")));
    for (int t : timeouts)
        QCOMPARE(t, 700);
}

void TestPortScanner::classifySocketError_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("result");
    QTest::newRow("refused") << int(QAbstractSocket::ConnectionRefusedError) << int(PortProbeResult::Closed);
    QTest::newRow("time-out") << int(QAbstractSocket::SocketTimeoutError) << int(PortProbeResult::Closed);
    QTest::newRow("network") << int(QAbstractSocket::NetworkError) << int(PortProbeResult::Closed);
    QTest::newRow("access") << int(QAbstractSocket::SocketAccessError) << int(PortProbeResult::Closed);
    QTest::newRow("remote closed") << int(QAbstractSocket::RemoteHostClosedError) << int(PortProbeResult::Closed);
    QTest::newRow("unsupported") << int(QAbstractSocket::UnsupportedSocketOperationError) << int(PortProbeResult::NoIPv4);
    QTest::newRow("resources") << int(QAbstractSocket::SocketResourceError) << int(PortProbeResult::NoSocket);
}

void TestPortScanner::classifySocketError()
{
    QFETCH(int, error);
    QFETCH(int, result);
    QCOMPARE(int(PortScanner::classifySocketError(QAbstractSocket::SocketError(error))), result);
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
    PortScanner scanner([](const QHostAddress &, quint16, int) { return PortProbeResult::Closed; });
    scanner.scan(QStringLiteral("127.0.0.1"), 65533, 70000, 300, {}, [&](int p) { tried.append(p); }, {});
    QCOMPARE(tried, (QList<int>{65533, 65534, 65535}));
    tried.clear();
    scanner.scan(QStringLiteral("127.0.0.1"), -3, 1, 300, {}, [&](int p) { tried.append(p); }, {});
    QCOMPARE(tried, (QList<int>{0, 1}));
}

QTEST_GUILESS_MAIN(TestPortScanner)
#include "tst_portscanner.moc"
