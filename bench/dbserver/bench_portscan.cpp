// The port scanner beside nmap -sT on the same ports: 1,024 ports whose packets a firewall drops
// and 1,024 closed ports, in a network namespace of its own (loopback only, the drop made by
// nft), so no packet leaves this machine.
//
//   bench_portscan [--ports N] [--timeout MS] [--nmap-defaults]
//
// Needs unshare (util-linux), ip (iproute2), nft (nftables) and nmap. nmap runs with the same
// single try and time-out as the scanner (-T5 --max-retries 0 --max-rtt-timeout MS), its
// fastest setting; --nmap-defaults adds a run with its own defaults (minutes on dropped ports).

#include "bench/BenchFigure.h"
#include "dbserver/PortScanner.h"
#include "dbserver/forms/TNewThread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int DroppedBase = 20000;
constexpr int ClosedBase = 30000;

struct Options
{
    int ports = 1024;
    int timeoutMs = PortScanner::DefaultTimeoutMs;
    bool nmapDefaults = false;
    bool inside = false;
};

// Runs a program to its end within limitMs; false (with a word on stderr) otherwise.
bool run(const QString &program, const QStringList &args, int limitMs, QByteArray *out = nullptr,
         QProcess::ProcessChannelMode mode = QProcess::SeparateChannels)
{
    QProcess p;
    p.setProcessChannelMode(mode);
    p.start(program, args);
    if (!p.waitForStarted(10000)) {
        std::fprintf(stderr, "%s did not start: %s\n", qPrintable(program), qPrintable(p.errorString()));
        return false;
    }
    if (!p.waitForFinished(limitMs)) {
        std::fprintf(stderr, "%s %s did not end within %d s\n", qPrintable(program),
                     qPrintable(args.join(QLatin1Char(' '))), limitMs / 1000);
        p.kill();
        p.waitForFinished(5000);
        return false;
    }
    if (out)
        *out = p.readAllStandardOutput();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s %s failed: %s\n", qPrintable(program), qPrintable(args.join(QLatin1Char(' '))),
                     p.readAllStandardError().constData());
        return false;
    }
    return true;
}

QString portRange(int base, int ports)
{
    return QStringLiteral("%1-%2").arg(base).arg(base + ports - 1);
}

// The operation alone; -1 when it did not try every port or found one.
double scanSeconds(const Options &o, int base)
{
    int tried = 0;
    int found = 0;
    QElapsedTimer clock;
    clock.start();
    const PortScanOutcome outcome = PortScanner().scan(QStringLiteral("127.0.0.1"), base, base + o.ports - 1,
                                                       o.timeoutMs, {}, [&](int) { ++tried; },
                                                       [&](int) { ++found; });
    const double seconds = clock.nsecsElapsed() / 1e9;
    return outcome == PortScanOutcome::Finished && tried == o.ports && found == 0 ? seconds : -1;
}

// What the window waits for: the worker thread, each port handed to this thread and answered.
double workerSeconds(const Options &o, int base)
{
    int tried = 0;
    int found = 0;
    bool finished = false;
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    auto *worker = new TNewThread(QStringLiteral("127.0.0.1"), base, base + o.ports - 1, o.timeoutMs, {});
    QObject::connect(worker, &TNewThread::portTried, &loop, [&, worker] {
        ++tried;
        worker->windowDone();
    });
    QObject::connect(worker, &TNewThread::portFound, &loop, [&, worker] {
        ++found;
        worker->windowDone();
    });
    QObject::connect(worker, &TNewThread::scanFinished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QObject::connect(worker, &TNewThread::scanFailed, &loop, [&] { loop.quit(); });
    worker->start();
    loop.exec();
    const double seconds = clock.nsecsElapsed() / 1e9;
    worker->wait();
    return finished && tried == o.ports && found == 0 ? seconds : -1;
}

double nmapSeconds(const Options &o, int base, bool defaults)
{
    QStringList args{QStringLiteral("-sT"), QStringLiteral("-Pn"), QStringLiteral("-n")};
    if (!defaults)
        args << QStringLiteral("-T5") << QStringLiteral("--max-retries") << QStringLiteral("0")
             << QStringLiteral("--max-rtt-timeout") << QStringLiteral("%1ms").arg(o.timeoutMs);
    args << QStringLiteral("-p") << portRange(base, o.ports) << QStringLiteral("127.0.0.1");
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    if (!run(QStringLiteral("nmap"), args, 900000, &out))
        return -1;
    const double seconds = clock.nsecsElapsed() / 1e9;
    return out.contains("open ") ? -1 : seconds;
}

void line(const char *what, double ours, double peer, const char *peerName)
{
    if (ours < 0 || peer < 0) {
        std::printf("%-26s scanner %s  %s %s\n", what, ours < 0 ? "FAILED" : qPrintable(QString::number(ours, 'f', 3)),
                    peerName, peer < 0 ? "FAILED" : qPrintable(QString::number(peer, 'f', 3)));
        return;
    }
    std::printf("%-26s scanner %8.3f s  %-22s %8.3f s  ratio %.2f\n", what, ours, peerName, peer, ours / peer);
}

int inside(const Options &o)
{
    const QString nft = QStringLiteral("nft");
    if (!run(QStringLiteral("ip"), {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")}, 10000)
        || !run(nft, {QStringLiteral("add"), QStringLiteral("table"), QStringLiteral("inet"), QStringLiteral("bench")}, 10000)
        || !run(nft, {QStringLiteral("add"), QStringLiteral("chain"), QStringLiteral("inet"), QStringLiteral("bench"),
                      QStringLiteral("input"), QStringLiteral("{ type filter hook input priority 0; }")}, 10000)
        || !run(nft, {QStringLiteral("add"), QStringLiteral("rule"), QStringLiteral("inet"), QStringLiteral("bench"),
                      QStringLiteral("input"), QStringLiteral("tcp"), QStringLiteral("dport"),
                      portRange(DroppedBase, o.ports), QStringLiteral("drop")}, 10000))
        return 1;

    std::printf("%d ports on 127.0.0.1 in a private network namespace, time-out %d ms, up to %d attempts at once\n",
                o.ports, o.timeoutMs, std::min(PortScanner::DefaultParallel, connectAttemptLimit()));
    const double droppedScan = scanSeconds(o, DroppedBase);
    const double droppedWorker = workerSeconds(o, DroppedBase);
    const double droppedNmap = nmapSeconds(o, DroppedBase, false);
    const double closedScan = scanSeconds(o, ClosedBase);
    const double closedWorker = workerSeconds(o, ClosedBase);
    const double closedNmap = nmapSeconds(o, ClosedBase, false);
    const double closedNmapDefaults = nmapSeconds(o, ClosedBase, true);

    const char *nmapName = "nmap -sT -T5 (1 try)";
    line("dropped, scan", droppedScan, droppedNmap, nmapName);
    line("dropped, worker+window", droppedWorker, droppedNmap, nmapName);
    line("closed, scan", closedScan, closedNmap, nmapName);
    line("closed, worker+window", closedWorker, closedNmap, nmapName);
    line("closed, worker+window", closedWorker, closedNmapDefaults, "nmap -sT (defaults)");
    if (o.nmapDefaults)
        line("dropped, worker+window", droppedWorker, nmapSeconds(o, DroppedBase, true), "nmap -sT (defaults)");

    const bool droppedMet = droppedWorker >= 0 && droppedWorker <= 2.0 * o.ports / 1024;
    const bool closedMet = closedWorker >= 0 && closedNmapDefaults > 0 && closedWorker <= 2 * closedNmapDefaults;
    const std::string ports = std::to_string(o.ports);
    bench::printFigure({ports + " dropped ports, worker and window", "<= " + std::to_string(2 * o.ports / 1024) + " s",
                        droppedWorker, "s", nmapName, droppedNmap});
    bench::printFigure({ports + " closed ports, worker and window", "<= 2x peer", closedWorker, "s",
                        "nmap -sT (defaults)", closedNmapDefaults});
    std::printf("goal dropped <= 2 s per 1,024 ports: %s; closed <= 2x nmap: %s\n", droppedMet ? "met" : "NOT met",
                closedMet ? "met" : "NOT met");
    return droppedMet && closedMet ? 0 : 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Options o;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--ports") && i + 1 < args.size())
            o.ports = std::clamp(args[++i].toInt(), 1, 10000);
        else if (args[i] == QLatin1String("--timeout") && i + 1 < args.size())
            o.timeoutMs = PortScanner::clampTimeout(args[++i].toInt());
        else if (args[i] == QLatin1String("--nmap-defaults"))
            o.nmapDefaults = true;
        else if (args[i] == QLatin1String("--inside"))
            o.inside = true;
    }
    if (o.inside)
        return inside(o);

    for (const char *tool : {"unshare", "ip", "nft", "nmap"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::fprintf(stderr, "%s is missing (scripts/setup-debian.sh installs it)\n", tool);
            return 1;
        }
    }
    // A user and network namespace of our own: the firewall rule and every packet stay in it.
    QStringList inner{QStringLiteral("-rn"), app.applicationFilePath(), QStringLiteral("--inside")};
    inner << args.mid(1);
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral("unshare"), inner);
    if (!p.waitForStarted(10000) || !p.waitForFinished(o.nmapDefaults ? 1800000 : 900000)) {
        std::fprintf(stderr, "the benchmark in its namespace (unshare -rn) did not start or end in time\n");
        p.kill();
        p.waitForFinished(5000);
        return 1;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : 1;
}
